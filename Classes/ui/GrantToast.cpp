/*
 * Builds a short-lived note of granted coins and gems and lets an action sequence drop, hold, fade
 * and remove it. show passes the running scene to showIn, which gets the words from textFor and
 * stops early when they are empty or there is no parent. The note is found again by its node name,
 * which is how a new one replaces the old under the same parent.
 */
#include "Classes/ui/GrantToast.h"

#include <cmath>
#include <cstdio>

#include "Classes/ui/DialogKeys.h"
#include "Classes/ui/ShadowLabelTTF.h"
#include "engine/core/Log.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr const char* kName = "grantToast";
constexpr const char* kFont = "AardvarkBold";
constexpr float kFontSize = 30;
constexpr float kPadding = 28;
constexpr float kIconHeight = 38;
constexpr float kHeight = 54;
constexpr float kTopBar = 90;  // the lobby's top bar; the machine's is lower
constexpr float kFromEdge = 2;
constexpr float kDropSeconds = 0.3f;
constexpr float kFadeSeconds = 0.4f;
constexpr engine::Color3B kGold{255, 222, 60};

std::string amount(double value, const char* one, const char* many) {
    char text[64];
    // The singular goes with what rounds to 1: 1.4 gives "+1 coin", 1.6 gives "+2 coins".
    std::snprintf(text, sizeof text, "+%0.0f %s", value, std::fabs(value - 1) < 0.5 ? one : many);
    return text;
}

}  // namespace

std::string GrantToast::textFor(double coins, long long gems) {
    std::string text;
    // Smaller amounts would print as "+0", so they count as nothing granted.
    if (coins >= 0.5) text = amount(coins, "coin", "coins");
    if (gems > 0) text += (text.empty() ? "" : "  ") + amount(static_cast<double>(gems), "gem", "gems");
    return text;
}

GrantToast* GrantToast::show(double coins, long long gems) {
    return showIn(engine::Director::shared().getRunningScene(), coins, gems);
}

GrantToast* GrantToast::showIn(engine::Node* parent, double coins, long long gems) {
    const std::string text = textFor(coins, gems);
    if (text.empty()) return nullptr;
    if (!parent) {
        engine::log("GrantToast::show no screen to show \"%s\" on", text.c_str());
        return nullptr;
    }
    // Removed before the new note is added, so the name stays unique under this parent.
    if (engine::Node* old = parent->getChildByName(kName)) old->removeFromParent(true);

    auto* toast = engine::makeAutoreleased<GrantToast>();
    toast->setName(kName);
    ShadowLabelTTF* label = ShadowLabelTTF::create(text, kFont, kFontSize, kGold, {2, -2}, engine::Color3B::black());
    label->setName("grantToastText");
    // The coin when coins came, else the gem.
    engine::Sprite* icon = engine::Sprite::createFromFrameOrFile(coins >= 0.5 ? "GoldenCoin.png" : "GreenJewel.png");
    // Without an icon its space is dropped too, and the text sits centred between the paddings.
    const float iconWidth = icon ? kIconHeight + 12 : 0;
    const engine::Size textSize = label->getContentSize();
    // A text 200 wide with an icon gives 200 + 50 + 56 = 306; the label's centre then falls at 28
    // + 50 + 100 = 178, leaving 28 free on the right.
    const engine::Size size(textSize.width + iconWidth + 2 * kPadding, std::max(textSize.height + 10, kHeight));
    toast->setContentSize(size);
    toast->setAnchorPoint({0.5f, 0.5f});
    if (engine::NineSliceSprite* back = engine::NineSliceSprite::create("ToastBg.png")) {
        back->setContentSize(size);
        back->setAnchorPoint({0, 0});
        toast->addChild(back, 0);
    }
    if (icon) {
        icon->setScale(kIconHeight / icon->getContentSize().height);
        icon->setPosition(kPadding + kIconHeight / 2, size.height / 2);
        toast->addChild(icon, 1);
    }
    label->setPosition(kPadding + iconWidth + textSize.width / 2, size.height / 2);
    toast->addChild(label, 1);

    const engine::Size win = engine::Director::shared().getWinSize();
    // Looked up under parent, so only visible pop-ups inside it count.
    const bool popUp = !DialogKeys::handlersOnScreen(parent).empty();
    const float top = popUp ? kFromEdge : kTopBar + kFromEdge;
    // The anchor is the note's centre, hence the half height: in a window 640 high a note 54 high
    // rests at 640 - 92 - 27 = 521, or at 611 over a pop-up.
    const engine::Vec2 shown(win.width / 2, win.height - top - size.height / 2);
    // Starts with its lower edge half a height above the window, so it is out of sight before the
    // drop.
    toast->setPosition(shown.x, win.height + size.height);
    parent->addChild(toast, kZOrder);
    // Removal must stay last, as it ends the note and the actions running on it.
    toast->runAction(engine::Sequence::create({
        engine::EaseBackOut::create(engine::MoveTo::create(kDropSeconds, shown)),
        engine::DelayTime::create(kShowSeconds),
        engine::FadeOut::create(kFadeSeconds),
        engine::RemoveSelf::create(),
    }));
    return toast;
}
