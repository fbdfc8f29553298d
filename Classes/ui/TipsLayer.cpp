/*
 * Builds a dialog panel once and then moves it on and off the screen. make runs buildUI, which
 * creates the panel first because the buttons and both labels are its children and are placed by
 * its size. A press, by touch or key, reaches one of the three action methods, and runButton plays
 * the sound and executes the callback stored for that place. showIn and showOut animate the panel
 * alone, while the layer itself is attached to the parent and taken off by shutOff.
 */
#include "Classes/ui/TipsLayer.h"

#include "Classes/ui/DialogMenu.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"

namespace {

constexpr float kSlideSeconds = 0.5f;
constexpr const char* kFont = "AardvarkBold";
constexpr engine::Color3B kTitleColor{252, 246, 0};
const engine::Vec2 kShadowOffset{4, -4};

engine::Vec2 screenCentre() {
    engine::Size win = engine::Director::shared().getWinSize();
    return {win.width / 2, win.height / 2};
}

// Half a window height over the top edge: in a 1136 by 640 window this is (568, 960), where the
// centre is (568, 320). Slides start and end here.
engine::Vec2 aboveTheScreen() {
    engine::Size win = engine::Director::shared().getWinSize();
    return {win.width / 2, win.height * 1.5f};
}

}  // namespace

TipsLayer::TipsLayer(TipsType left, TipsType centre, TipsType right)
    : NoTouchLayer({0, 0, 0, 0}), leftKind_(left), centreKind_(centre), rightKind_(right) {
    setTouchPriority(kTouchPriority);
}

TipsLayer* TipsLayer::make(TipsType left, TipsType centre, TipsType right) {
    auto* layer = new TipsLayer(left, centre, right);
    if (!layer->buildUI()) {
        // A dialog without its panel is given up here, so callers get either nullptr or one whose
        // panel and labels exist. setTitle, setTips and the slides use those without a check.
        layer->release();
        return nullptr;
    }
    return engine::autoreleased(layer);
}

std::string TipsLayer::buttonImage(TipsType kind) {
    switch (kind) {
        case TipsOK:
            return "OK.png";
        case TipsNO:
            return "NO.png";
        case TipsCancel:
            return "Cancel.png";
        case TipsQuit:
            return "Quit.png";
        case TipsOpen:
            return "Open.png";
        case TipsBuy:
            return "Buy.png";
        default:
            return {};
    }
}

bool TipsLayer::buildUI() {
    background_ = engine::NineSliceSprite::create("DialogBg.png");
    if (!background_) {
        engine::log("TipsLayer::buildUI no DialogBg.png; the dialog cannot be shown");
        return false;
    }
    background_->setName("tipsBackground");
    background_->setPosition(screenCentre());
    addChild(background_);
    const engine::Size size = background_->getContentSize();
    const float w = size.width, h = size.height;

    // The shine is decoration: without its picture the dialog is still built, unlike without the
    // panel.
    if (engine::NineSliceSprite* shine = engine::NineSliceSprite::create("DialogBgShine.png")) {
        shine->setPosition(0.5f * w, 0.5f * h);
        background_->addChild(shine);
    }
    // The three places are fractions of the panel's width: on a panel 600 wide they are x = 120,
    // 300 and 480. A place without a button leaves its pointer null, which the key handlers test.
    left_ = addButton(leftKind_, 0.2f * w, &TipsLayer::actionLBt, "tipsLeft");
    centre_ = addButton(centreKind_, 0.5f * w, &TipsLayer::actionCBt, "tipsCentre");
    right_ = addButton(rightKind_, 0.8f * w, &TipsLayer::actionRbt, "tipsRight");

    tips_ = ShadowLabelTTF::create("", kFont, 30, {0.6f * w, 0.5f * h}, engine::TextHAlignment::Center,
                                   engine::TextVAlignment::Center, engine::Color3B::white(), kShadowOffset,
                                   engine::Color3B::black());
    tips_->setName("tipsText");
    // A dark ring keeps the white words readable over the panel's light.
    tips_->getTextLabel()->enableOutline({40, 12, 60, 255}, 2);
    tips_->setPosition(0.5f * w, 0.5f * h);
    background_->addChild(tips_.get());

    title_ = ShadowLabelTTF::create("", kFont, 60, kTitleColor, kShadowOffset, engine::Color3B::black());
    title_->setName("tipsTitle");
    title_->setPosition(0.5f * w, 0.84f * h);
    background_->addChild(title_.get());
    return true;
}

// Makes the button for one place, or returns nullptr when the kind has no picture name or the
// picture cannot be loaded. It reads the panel's height, so background_ must be set before the
// call.
DialogMenu* TipsLayer::addButton(TipsType kind, float x, void (TipsLayer::*action)(engine::Ref*), const char* name) {
    const std::string image = buttonImage(kind);
    if (image.empty()) return nullptr;
    DialogMenu* button = UtilityTools::createDialogButton(image, this, action);
    if (!button) return nullptr;
    // The name goes to the menu's single item, not to the menu around it, so a search by name
    // finds the item while getLeftButton and its siblings return the menu.
    button->getChildren().front()->setName(name);
    button->setPosition(x, 0.15f * background_->getContentSize().height);
    background_->addChild(button);
    return button;
}

void TipsLayer::setTitle(const std::string& text) {
    title_->setString(text);
}

void TipsLayer::setTips(const std::string& text) {
    tips_->setString(text);
}

void TipsLayer::setAllCallbackNULL() {
    setLBtCallback(nullptr);
    setCBtCallback(nullptr);
    setRBtCallback(nullptr);
}

// The dialog owns these callbacks, so they must not own the dialog in turn.
void TipsLayer::setDefaultLBt(bool slideOut) {
    setLBtCallback(ButtonCallback::createUnretained([this, slideOut] { slideOut ? showOut() : shutOff(); }));
}

void TipsLayer::setDefaultCBt(bool slideOut) {
    setCBtCallback(ButtonCallback::createUnretained([this, slideOut] { slideOut ? showOut() : shutOff(); }));
}

void TipsLayer::showIn(engine::Node* parent, int z) {
    if (!parent) {
        engine::log("TipsLayer::showIn no parent to show \"%s\" in", title_->getString().c_str());
        return;
    }
    // The dialog can have one parent at a time, so one that is still shown is detached before it
    // is added again.
    if (getParent()) removeFromParent(true);
    parent->addChild(this, z);
    // A slide-out left running would end in shutOff and take the dialog away again, so the panel's
    // actions are stopped before the new slide starts.
    background_->stopAllActions();
    background_->setPosition(aboveTheScreen());
    background_->runAction(engine::EaseBackOut::create(engine::MoveTo::create(kSlideSeconds, screenCentre())));
}

void TipsLayer::showOut() {
    // A second call during the slide replaces the running one instead of adding to it, and starts
    // from where the panel stands. Calling this during a slide-in turns the panel back in the same
    // way.
    background_->stopAllActions();
    background_->runAction(engine::Sequence::create({
        engine::EaseBackIn::create(engine::MoveTo::create(kSlideSeconds, aboveTheScreen())),
        engine::CallFunc::create([this] { shutOff(); }),
    }));
}

// Does nothing when the dialog has no parent, so a callback may call it for a dialog that is
// already closed.
void TipsLayer::shutOff() {
    if (getParent()) removeFromParent(true);
}

void TipsLayer::runButton(const engine::RefPtr<ButtonCallback>& callback) {
    engine::AudioEngine::shared().playEffect("button.wav");
    engine::RefPtr<TipsLayer> keep(this);  // a callback may take the last reference away
    // The parameter refers to the member that holds the callback, and the callback may clear or
    // replace that member while it runs. The local reference keeps it alive until execute returns.
    if (engine::RefPtr<ButtonCallback> run = callback) run->execute();
}

// The choice depends on which buttons were built, not on which callbacks are set. The centre
// button answers whenever there is no left one, even beside a right one; the action methods ignore
// their sender, so nullptr will do.
bool TipsLayer::closeByBackKey() {
    if (left_) {
        actionLBt(nullptr);
    } else if (centre_) {
        actionCBt(nullptr);
    }
    return true;
}

// Mirrors closeByBackKey with the right button first: a dialog with only a left button does
// nothing on Enter but still returns true.
bool TipsLayer::pressByEnterKey() {
    if (right_) {
        actionRbt(nullptr);
    } else if (centre_) {
        actionCBt(nullptr);
    }
    return true;
}

void TipsLayer::actionLBt(engine::Ref*) {
    runButton(lBtCallback_);
}

void TipsLayer::actionCBt(engine::Ref*) {
    runButton(cBtCallback_);
}

void TipsLayer::actionRbt(engine::Ref*) {
    runButton(rBtCallback_);
}
