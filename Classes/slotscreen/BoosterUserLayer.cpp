/*
 * Runs the booster dialog, in which at most one of four boosters is in use. The object is not the
 * dialog's node itself: it owns the logic, while layer_ carries the pictures and calls back into
 * it. A press goes through choose, which writes the booster to the Slot and tells the SlotLayer to
 * update its icon and notice; updateUI goes the other way and sets the buttons from the Slot.
 * After detach both pointers are null, and presses then only clear the buttons.
 */
#include "Classes/slotscreen/BoosterUserLayer.h"

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/slot/Slot.h"
#include "Classes/slotscreen/NotifactionBox.h"
#include "Classes/slotscreen/SlotLayer.h"
#include "Classes/ui/BubbleLabel.h"
#include "Classes/ui/DialogMenu.h"
#include "Classes/ui/ShadowLabelTTF.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemImage.h"

namespace {

// One index runs through these tables, kMultiples, buttons_ and chosen_, so a change of order in
// one has to be made in all of them.
constexpr BoosterType kTypes[BoosterUserLayer::kBoosters] = {BoosterX2, BoosterX3, BoosterX5, BoosterX10};
constexpr const char* kNames[BoosterUserLayer::kBoosters] = {"boosterX2", "boosterX3", "boosterX5", "boosterX10"};
// Centres of the four buttons on "BoosterBg.png", as fractions of its width.
constexpr float kButtonX[BoosterUserLayer::kBoosters] = {0.125f, 0.375f, 0.625f, 0.875f};
constexpr float kPriceGemHeight = 34;

void playButton() {
    engine::AudioEngine::shared().playEffect("button.wav");
}

}  // namespace

BoosterUserLayer* BoosterUserLayer::make(Slot* slot, SlotLayer* screen) {
    auto* dialog = new BoosterUserLayer();
    dialog->slot_ = slot;
    dialog->screen_ = screen;
    if (!dialog->buildUI()) {
        // The object is not in the autorelease pool yet, so it is deleted directly; autorelease
        // follows only after a successful build, or it would be freed twice.
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

BoosterUserLayer::~BoosterUserLayer() {
    // The back key and the buttons hold a bare pointer to this object, so the layer has to leave
    // the screen with it.
    if (layer_) layer_->removeFromParent(true);
}

void BoosterUserLayer::detach() {
    slot_ = nullptr;
    screen_ = nullptr;
}

bool BoosterUserLayer::buildUI() {
    using namespace engine;
    layer_ = NoTouchLayer::create(Color4B(0, 0, 0, 180));
    // The back key closes it as its close button does.
    layer_->setBackKeyAction([this] { actionClose(nullptr); });
    layer_->setName("boosterDialog");
    const Size win = Director::shared().getWinSize();
    Sprite* background = Sprite::createFromFrameOrFile("DialogBg.png");
    if (!background) {
        log("BoosterUserLayer::buildUI no DialogBg.png");
        return false;
    }
    background->setPosition(win.width / 2, win.height / 2);
    layer_->addChild(background);
    const Size size = background->getContentSize();

    if (DialogMenu* close = UtilityTools::createDialogButton("Close.png", this, &BoosterUserLayer::actionClose)) {
        close->getChildren().front()->setName("boosterClose");
        close->setPosition(size.width - 20, size.height - 20);
        background->addChild(close, 2);
    }
    ShadowLabelTTF* title = ShadowLabelTTF::create("BOOST YOUR WINNINGS!", "AardvarkBold", 44, Color3B(255, 255, 0),
                                                   Vec2(-2, 2), Color3B(0, 0, 0));
    title->setPosition(size.width / 2, 0.92f * size.height);
    background->addChild(title, 1);

    Sprite* board = Sprite::createFromFrameOrFile("BoosterBg.png");
    if (!board) board = Sprite::create();
    board->setPosition(size.width / 2, 0.57f * size.height);
    background->addChild(board, 1);
    const Size boardSize = board->getContentSize();
    // The buttons are children of the background, not of the board, so fractions of the board are
    // turned into background coordinates. With a background 800 wide and a board 600 wide, the
    // left edge is 100 and the first button sits at 100 + 0.125 * 600 = 175.
    const float boardLeft = size.width / 2 - boardSize.width / 2;
    const float boardBottom = 0.57f * size.height - boardSize.height / 2;

    void (BoosterUserLayer::*actions[kBoosters])(Ref*) = {
        &BoosterUserLayer::actionUseBoosterX2, &BoosterUserLayer::actionUseBoosterX3,
        &BoosterUserLayer::actionUseBoosterX5, &BoosterUserLayer::actionUseBoosterX10};
    for (int i = 0; i < kBoosters; ++i) {
        Sprite* use = Sprite::createFromFrameOrFile("Use.png");
        Sprite* cancel = Sprite::createFromFrameOrFile("BoosterCancle.png");
        if (!use || !cancel) {
            log("BoosterUserLayer::buildUI no Use.png or BoosterCancle.png");
            return false;
        }
        auto action = actions[i];
        // The order of the two items matters: index 0 offers use and index 1 offers cancel, which
        // select and showsCancel rely on.
        MenuItemToggle* toggle = MenuItemToggle::create(
            {MenuItemImage::create(use, nullptr, nullptr), MenuItemImage::create(cancel, nullptr, nullptr)},
            [this, action](MenuItem* sender) { (this->*action)(sender); });
        toggle->setName(kNames[i]);
        buttons_[i] = toggle;
        DialogMenu* menu = DialogMenu::create({toggle});
        const float x = boardLeft + kButtonX[i] * boardSize.width;
        menu->setPosition(x, boardBottom - 100);
        background->addChild(menu, 2);
        // The price of a spin with it: a gem and the count, so the number reads as gems.
        Label* price = Label::create(std::to_string(kMultiples[i]), "Helvetica-Bold", 40);
        price->setName(std::string(kNames[i]) + "Price");
        Sprite* gem = Sprite::createFromFrameOrFile("GreenJewel.png");
        // The width the gem will have once scaled to the fixed height. Without the picture both it
        // and the gap are 0, and the number alone is centred.
        const float gemWidth = gem ? kPriceGemHeight * gem->getContentSize().width / gem->getContentSize().height : 0;
        const float gap = gem ? 8 : 0;
        // Centres gem, gap and number as one group on x. A gem 34 wide, the gap of 8 and a number
        // 22 wide make 64, so the group starts at x - 32, with the gem's centre at x - 15 and the
        // number's at x + 21.
        const float left = x - (gemWidth + gap + price->getContentSize().width) / 2;
        if (gem) {
            gem->setScale(kPriceGemHeight / gem->getContentSize().height);
            gem->setPosition(left + gemWidth / 2, boardBottom - 36);
            background->addChild(gem, 2);
        }
        price->setPosition(left + gemWidth + gap + price->getContentSize().width / 2, boardBottom - 36);
        background->addChild(price, 2);
    }
    return true;
}

bool BoosterUserLayer::showsCancel(int index) const {
    return index >= 0 && index < kBoosters && buttons_[index] && buttons_[index]->getSelectedIndex() == 1;
}

void BoosterUserLayer::onLayerDidAppear() {
    updateUI();
}

void BoosterUserLayer::updateUI() {
    const bool on = slot_ && slot_->getenableBooster();
    const int inUse = on ? static_cast<int>(slot_->getuseBoosterType()) : -1;
    // The booster type itself serves as the button index, so the four types must have the values 0
    // to 3 in the order of the buttons. Any other value shows no booster in use.
    select(inUse >= 0 && inUse < kBoosters ? inUse : -1);
}

void BoosterUserLayer::select(int index) {
    for (int i = 0; i < kBoosters; ++i) {
        // chosen_ and the toggles are set together, and an index of -1 clears them all. Choosing
        // one button therefore releases the one before it.
        chosen_[i] = i == index;
        if (buttons_[i]) buttons_[i]->setSelectedIndex(i == index ? 1 : 0);
    }
}

void BoosterUserLayer::actionClose(engine::Ref*) {
    playButton();
    layer_->stopAllActions();
    layer_->removeFromParent(true);
}

void BoosterUserLayer::actionUseBoosterX2(engine::Ref*) {
    choose(0);
}
void BoosterUserLayer::actionUseBoosterX3(engine::Ref*) {
    choose(1);
}
void BoosterUserLayer::actionUseBoosterX5(engine::Ref*) {
    choose(2);
}
void BoosterUserLayer::actionUseBoosterX10(engine::Ref*) {
    choose(3);
}

void BoosterUserLayer::choose(int index) {
    playButton();
    if (!slot_ || !screen_) {
        select(-1);
        return;
    }
    // This asks chosen_ and not the toggle, because the toggle has already flipped by the time the
    // press arrives. chosen_ still tells whether the booster was in use before it.
    if (chosen_[index]) {
        // A second press on the booster in use turns it off, in the machine as well as on the
        // screen, and needs no gems.
        slot_->setenableBooster(false);
        slot_->setuseBoosterType(BoosterNone);
        select(-1);
        screen_->closeNotification();
        screen_->setSpinBoosterIcon(BoosterNone);
        return;
    }
    const User* user = Game::sharedGame()->getUser();
    // Having exactly as many gems as the multiple is enough. This is only a check: no gems are
    // taken here.
    if (!user || user->getGems() < kMultiples[index]) {
        // The toggle flipped itself on the press; it shows what the machine holds.
        updateUI();
        screen_->actionBuyGem(nullptr);
        screen_->popBubble("Not enough gems. Please buy more");
        return;
    }
    // Switching straight from one booster to another needs no cancel first, since select releases
    // the old button and the new type replaces the old one in the machine.
    select(index);
    slot_->setenableBooster(true);
    slot_->setuseBoosterType(kTypes[index]);
    screen_->getnotifactionBox()->notifactionBooster(kMultiples[index]);
    screen_->setSpinBoosterIcon(kTypes[index]);
}
