/*
 * Turns an advert type into an offer dialog and passes the player's answer to callbacks supplied
 * from outside. lookFor is the single table of offers: make asks it whether the type has one, and
 * buildUI asks it again for the pictures. A layer leaves make only after buildUI has succeeded, so
 * a caller gets a complete dialog or nullptr. Both buttons, the back key and Enter meet in
 * runButton, which has to survive a handler that removes the dialog or clears its callbacks.
 */
#include "Classes/store/WatchADTipsLayer.h"

#include "Classes/store/RewardAD.h"
#include "Classes/ui/DialogMenu.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {
constexpr const char* kSheet = "RewardADTipsLayer.plist";
}  // namespace

WatchADTipsLayer::WatchADTipsLayer(RewardADType type) : NoTouchLayer({0, 0, 0, 0}), type_(type) {
    setTouchPriority(kTouchPriority);
}

WatchADTipsLayer::~WatchADTipsLayer() {
    // This also runs when make releases a layer whose buildUI failed, so forgetOffer is called for
    // dialogs that were never shown.
    RewardAD::forgetOffer(this);
}

// Types without a case of their own, such as RewardADNone and RewardADOpenChest, get a Look with
// empty names. make takes an empty rightButton as "no offer", so a new case must fill that name.
WatchADTipsLayer::Look WatchADTipsLayer::lookFor(RewardADType type) {
    switch (type) {
        case RewardADDoubleGame:
            return {"rewardadtipswatch.png", "ONE MORE CHANCE.png", "get one more chance to double again.png", false};
        case RewardADPuzzleGame:
        case RewardADCollectDiamond:
        case RewardADLuckyWheel:
            return {"rewardadtipscollect2x.png", "DOUBLE REWARDS.png", "to get double rewards.png", true};
        case RewardADLevelUp:
            return {"rewardadtipscollect2x.png", "DOUBLE REWARDS.png", "to get double level up rewards!.png", true};
        case RewardADBonusGame:
            return {"rewardadtipswatch.png", "ROLL FOR FREE.png", "to roll again for FREE!.png", false};
        case RewardADNoCoinSpin:
            return {"rewardadtipswatch.png", "FREE SPIN.png", "get one more FREE SPIN!.png", false};
        default:
            return {};
    }
}

WatchADTipsLayer* WatchADTipsLayer::make(RewardADType type) {
    // Tested before anything is allocated: RewardADOpenChest (6) has no case in lookFor, so it is
    // logged and gives nullptr.
    if (lookFor(type).rightButton.empty()) {
        engine::log("WatchADTipsLayer::make no advert offer for type %d", type);
        return nullptr;
    }
    auto* layer = new WatchADTipsLayer(type);
    if (!layer->buildUI()) {
        // Gives up the reference that came with new, which destroys the half-built layer; on
        // success autoreleased takes that reference over instead.
        layer->release();
        return nullptr;
    }
    return engine::autoreleased(layer);
}

bool WatchADTipsLayer::buildUI() {
    engine::SpriteFrameCache::shared().addSpriteFramesWithFile(kSheet);  // harmless when loaded
    const Look look = lookFor(type_);
    engine::Sprite* background = engine::Sprite::createFromFrameOrFile("rewardadtipsbg.png");
    engine::Sprite* title = engine::Sprite::createWithSpriteFrameName(look.title);
    engine::Sprite* text = engine::Sprite::createWithSpriteFrameName(look.text);
    DialogMenu* cancel = UtilityTools::createDialogButton("rewardadtipscancel.png", this, &WatchADTipsLayer::actionLBt);
    DialogMenu* watch = UtilityTools::createDialogButton(look.rightButton, this, &WatchADTipsLayer::actionRBt);
    // The five required pictures are checked together before the first one is attached. The badge
    // further down is optional: without it the offer still opens.
    if (!background || !title || !text || !cancel || !watch) {
        engine::log("WatchADTipsLayer::buildUI pictures of the offer for type %d are missing", type_);
        return false;
    }
    const engine::Size win = engine::Director::shared().getWinSize();
    background->setName("adBackground");
    background->setPosition(win.width / 2, win.height / 2);
    addChild(background);
    const float w = background->getContentSize().width, h = background->getContentSize().height;

    if (look.doubleIcon) {
        if (engine::Sprite* icon = engine::Sprite::createFromFrameOrFile("collect2xicon.png")) {
            icon->setName("adDoubleIcon");
            // A badge on the top left corner, clear of the title and the full-width text.
            icon->setPosition(0.07f * w, 0.9f * h);
            icon->setRotation(-12);
            background->addChild(icon, 1);
        }
    }
    cancel->setPosition(0.2f * w, 0.15f * h);
    // The name goes on the button inside the menu, not on the menu, so a search for "adCancel"
    // finds the button itself.
    cancel->getChildren().front()->setName("adCancel");
    background->addChild(cancel, 2);
    watch->setPosition(0.8f * w, 0.15f * h);
    watch->getChildren().front()->setName("adWatch");
    background->addChild(watch, 2);
    title->setName("adTitle");
    title->setPosition(0.5f * w, 0.85f * h);
    background->addChild(title, 1);
    text->setName("adText");
    text->setPosition(0.5f * w, 0.5f * h);
    background->addChild(text, 1);
    return true;
}

// The label is made on the first call and found by name on later ones, so repeated calls change
// the text instead of stacking labels.
void WatchADTipsLayer::setPrizeText(const std::string& text) {
    engine::Node* background = getChildByName("adBackground");
    if (!background) return;
    auto* prize = dynamic_cast<engine::Label*>(background->getChildByName("adPrize"));
    if (!prize) {
        prize = engine::Label::create("", "AardvarkBold", 36);
        prize->setName("adPrize");
        prize->setColor({255, 222, 60});
        prize->enableOutline({40, 12, 60, 255}, 3);
        const engine::Size size = background->getContentSize();
        // 0.68 of the height lies between the title at 0.85 and the text at 0.5.
        prize->setPosition(0.5f * size.width, 0.68f * size.height);
        background->addChild(prize, 2);
    }
    prize->setString(text);
}

bool WatchADTipsLayer::closeByBackKey() {
    actionLBt(nullptr);
    return true;
}

bool WatchADTipsLayer::pressByEnterKey() {
    actionRBt(nullptr);
    return true;
}

// Afterwards the buttons still click, but runButton finds no callback to execute.
void WatchADTipsLayer::setAllCallbackNULL() {
    setLBtCallback(nullptr);
    setRBtCallback(nullptr);
}

void WatchADTipsLayer::shutOff() {
    // The parent test makes a second call, or a call before the dialog is shown, do nothing.
    if (getParent()) removeFromParent(true);
}

void WatchADTipsLayer::runButton(const engine::RefPtr<ButtonCallback>& callback) {
    engine::AudioEngine::shared().playEffect("button.wav");
    engine::RefPtr<WatchADTipsLayer> keep(this);  // the handler usually removes the dialog
    // The parameter refers to the member itself, so a handler that calls setAllCallbackNULL would
    // free the callback while it executes; the local copy holds it until execute returns.
    if (engine::RefPtr<ButtonCallback> run = callback) run->execute();
}

void WatchADTipsLayer::actionLBt(engine::Ref*) {
    runButton(lBtCallback_);
}

void WatchADTipsLayer::actionRBt(engine::Ref*) {
    runButton(rBtCallback_);
}
