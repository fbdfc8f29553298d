/*
 * Builds the autoplay dialog and turns its presses into changes of the PlayPace it was given. A
 * spin button takes the panel off the screen and then starts the run. A rule button changes one
 * setting, saves it and has refresh rewrite the labels from the settings, so the panel keeps no
 * copy of the rules. The labels read OFF when built, so refresh has to run before they show the
 * stored rules.
 */
#include "Classes/slotscreen/AutoplayPanel.h"

#include <cmath>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/slot/AutoplayRun.h"
#include "Classes/slotscreen/PlayPace.h"
#include "Classes/ui/DialogMenu.h"
#include "Classes/ui/ShadowLabelTTF.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;

constexpr const char* kFont = "AardvarkBold";
const Color3B kGold{255, 214, 92};

void pressSound() {
    AudioEngine::shared().playEffect("button.wav");
}

// Whole coins with a comma every three digits: 1,234,567.
std::string coins(double amount) {
    // Fractions are dropped, then commas go in from the right so that the positions still to come
    // do not shift: 1234567 becomes 1234,567 and then 1,234,567.
    std::string digits = std::to_string(static_cast<long long>(std::floor(amount)));
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

}  // namespace

// The pace is held by reference and must outlive the panel. The background is black at 180 of 255,
// so the screen behind stays faintly visible.
AutoplayPanel::AutoplayPanel(PlayPace& pace) : NoTouchLayer({0, 0, 0, 180}), pace_(pace) {}

AutoplayPanel* AutoplayPanel::make(PlayPace& pace) {
    auto* panel = autoreleased(new AutoplayPanel(pace));
    // The panel is already autoreleased, so a failed build needs no delete here.
    return panel->buildUI() ? panel : nullptr;
}

bool AutoplayPanel::buildUI() {
    setName("autoplayPanel");
    setBackKeyAction([this] { actionClose(); });
    panel_ = Sprite::createFromFrameOrFile("DialogBg.png");
    if (!panel_) {
        log("AutoplayPanel::buildUI no picture DialogBg.png");
        return false;
    }
    const Size win = Director::shared().getWinSize();
    panel_->setPosition(win.width / 2, win.height / 2);
    addChild(panel_, 1);
    const Size size = panel_->getContentSize();

    // The panel still works without this button, since the back key runs the same action. A
    // missing spin or rule button makes the whole build fail.
    if (DialogMenu* close = UtilityTools::createDialogButton("Close.png", [this](MenuItem*) { actionClose(); })) {
        close->getChildren().front()->setName("autoplayClose");
        close->setPosition(size.width - 20, size.height - 20);
        panel_->addChild(close, 3);
    }
    ShadowLabelTTF* title =
        ShadowLabelTTF::create("AUTOPLAY", kFont, 44, Color3B(255, 255, 0), Vec2(-2, 2), Color3B(0, 0, 0));
    title->setPosition(size.width / 2, 0.91f * size.height);
    panel_->addChild(title, 1);
    Label* how = Label::create("Spins to play for you", kFont, 26);
    how->setColor(kGold);
    how->setPosition(size.width / 2, 0.79f * size.height);
    panel_->addChild(how, 1);

    int i = 0;
    for (const int spins : AutoplayRun::kSpinChoices) {
        const std::string name = "autoplay" + std::to_string(spins);
        // The lambda keeps its own copy of spins, so each button starts the run it was made for.
        DialogMenu* button = UtilityTools::createDialogButton("Autoplay" + std::to_string(spins) + ".png",
                                                              [this, spins](MenuItem*) { actionStart(spins); });
        if (!button) return false;
        button->getChildren().front()->setName(name);
        // The centres run from 0.17 of the width in steps of 0.22: 0.17, 0.39, 0.61 and 0.83 for
        // four choices. A fifth would land at 1.05, outside the picture.
        button->setPosition(size.width * (0.17f + 0.22f * static_cast<float>(i++)), 0.665f * size.height);
        panel_->addChild(button, 2);
    }

    Label* stops = Label::create("Stop autoplay", kFont, 26);
    stops->setColor(kGold);
    stops->setPosition(size.width / 2, 0.53f * size.height);
    panel_->addChild(stops, 1);
    featureValue_ = addRule("On any feature or win", "autoplayStopFeature", 0.42f, &AutoplayPanel::actionStopOnFeature);
    winValue_ = addRule("On a single win over", "autoplayStopWin", 0.28f, &AutoplayPanel::actionStopOnWin);
    balanceValue_ =
        addRule("If the balance falls below", "autoplayStopBalance", 0.14f, &AutoplayPanel::actionStopBelowBalance);
    // refresh writes to all three labels unchecked, so a panel lacking one is never handed out.
    return featureValue_ && winValue_ && balanceValue_;
}

Label* AutoplayPanel::addRule(const std::string& caption, const std::string& name, float y,
                              void (AutoplayPanel::*action)()) {
    const Size size = panel_->getContentSize();
    Label* text = Label::create(caption, kFont, 28);
    text->setAnchorPoint({0, 0.5f});
    text->enableShadow(Color4B(0, 0, 0, 160), Vec2(2, -2));
    text->setPosition(0.07f * size.width, y * size.height);
    panel_->addChild(text, 1);
    // One handler serves all the rules: it calls the member function passed in, and refresh comes
    // last so that the label shows the new setting. The action methods do not refresh by
    // themselves.
    DialogMenu* button = UtilityTools::createDialogButton("AutoplayRule.png", [this, action](MenuItem*) {
        pressSound();
        (this->*action)();
        refresh();
    });
    if (!button) return nullptr;
    MenuItem* item = dynamic_cast<MenuItem*>(button->getChildren().front().get());
    item->setName(name);
    button->setPosition(0.8f * size.width, y * size.height);
    panel_->addChild(button, 2);
    Label* value = Label::create("OFF", kFont, 26);
    value->setName(name + "Value");
    value->enableShadow(Color4B(0, 0, 0, 200), Vec2(1, -1));
    // The value is a child of the button's item, so its position is measured in the item, not in
    // the panel.
    value->setPosition(item->getContentSize().width / 2, item->getContentSize().height * 0.53f);
    item->addChild(value, 1);
    return value;
}

void AutoplayPanel::refresh() {
    const PaceSettings& rules = pace_.settings();
    featureValue_->setString(rules.stopOnFeature ? "ON" : "OFF");
    // Zero means that the rule is off; a multiple of 20 would read "x20 BET".
    winValue_->setString(rules.stopOnWinTimes > 0 ? "x" + std::to_string(rules.stopOnWinTimes) + " BET" : "OFF");
    const User* player = Game::sharedGame()->getUser();
    if (rules.stopBelowPercent > 0 && player) {
        // The share is shown in coins of the present balance: 20 percent of 12345 coins reads
        // 2,469. Without a user there is no balance to work from, and the label reads OFF.
        balanceValue_->setString(coins(player->getUserCoins() * rules.stopBelowPercent / 100.0));
    } else {
        balanceValue_->setString("OFF");
    }
}

void AutoplayPanel::actionStart(int spins) {
    pressSound();
    // Leaving the parent may release the last reference to the panel, and pace_ is still read
    // after that, so this one holds it until the method returns.
    RefPtr<AutoplayPanel> self(this);
    removeFromParent();
    pace_.startAutoplay(spins);
}

void AutoplayPanel::actionStopOnFeature() {
    PaceSettings& rules = pace_.settings();
    rules.stopOnFeature = !rules.stopOnFeature;
    rules.save();
}

void AutoplayPanel::actionStopOnWin() {
    PaceSettings& rules = pace_.settings();
    // Each press moves on to the next choice in the list, and the result is saved at once, so
    // closing the panel has nothing left to store.
    rules.stopOnWinTimes = PaceSettings::nextChoice(PaceSettings::winTimesChoices(), rules.stopOnWinTimes);
    rules.save();
}

void AutoplayPanel::actionStopBelowBalance() {
    PaceSettings& rules = pace_.settings();
    rules.stopBelowPercent = PaceSettings::nextChoice(PaceSettings::balancePercentChoices(), rules.stopBelowPercent);
    rules.save();
}

void AutoplayPanel::actionClose() {
    pressSound();
    // Holds the panel until the method returns, since the press that led here comes from one of
    // its own children or its back key.
    RefPtr<AutoplayPanel> self(this);
    removeFromParent();
}
