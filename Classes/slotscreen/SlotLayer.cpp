/*
 * Puts one slot machine on the screen and joins it to the rest of the game. init opens the
 * machine, then makes the pace object, the bars, the dialogs and the animations, and updateUI
 * copies the profile's and the machine's numbers into the labels. Button actions go to the machine
 * or open a dialog or scene, with spins passing through PlayPace and spinNow; the machine calls
 * back here to show wins, notices and the match clock. spinButtons_ holds the buttons that are off
 * during a spin. The machine, the dialogs and the clock keep links to the screen, which
 * releaseDialogs and the destructor cut.
 */
#include "Classes/slotscreen/SlotLayer.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/core/ZephConfig.h"
#include "Classes/lobby/LoadingLayer.h"
#include "Classes/minigames/BonusGameLayer.h"
#include "Classes/minigames/PokerDoubleLayer.h"
#include "Classes/slot/ChestOffer.h"
#include "Classes/slot/Slot.h"
#include "Classes/slot/SpinResult.h"
#include "Classes/slot/Symbol.h"
#include "Classes/slotscreen/AnimationBigWin.h"
#include "Classes/slotscreen/AutoplayPanel.h"
#include "Classes/slotscreen/BoosterUserLayer.h"
#include "Classes/slotscreen/FiveInARowBanner.h"
#include "Classes/slotscreen/LevelUpLayer.h"
#include "Classes/slotscreen/LineSprite.h"
#include "Classes/slotscreen/NotifactionBox.h"
#include "Classes/slotscreen/PayTableLayer.h"
#include "Classes/slotscreen/PlayPace.h"
#include "Classes/slotscreen/WinCoinsAnimation.h"
#include "Classes/specials/BonusPool.h"
#include "Classes/specials/SpecialSymbolWidgets.h"
#include "Classes/store/BuyLayer.h"
#include "Classes/store/RewardAD.h"
#include "Classes/store/WatchADTipsLayer.h"
#include "Classes/tournament/AskUserNameLayer.h"
#include "Classes/tournament/MatchModeHelpLayer.h"
#include "Classes/tournament/WaitingLayer.h"
#include "Classes/ui/BubbleLabel.h"
#include "Classes/ui/ButtonCallback.h"
#include "Classes/ui/Click.h"
#include "Classes/ui/DialogKeys.h"
#include "Classes/ui/NoTouchLayer.h"
#include "Classes/ui/ShadowLabelTTF.h"
#include "Classes/ui/TipsLayer.h"
#include "Classes/ui/UtilityTools.h"
#include "bridge/StoreController.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

namespace {

using namespace engine;

constexpr const char* kDoublePulseTag = "doublePulse";
// With a tag the pulse can be stopped alone, leaving other actions on the Double button running.
constexpr int kDoublePulseActionTag = 7001;
constexpr int kRingSwingTag = 7002;
constexpr int kStarTurnTag = 7003;
// Top and bottom bar rows of the 1136 x 640 play area; the top row is the middle of the
// 80-high top bar, so its round buttons stand whole under the screen's top edge.
constexpr float kTopRow = 600;
// The level's star and ring drawn a little smaller, to fit the bar's height.
constexpr float kLevelScale = 0.88f;
constexpr float kBottomRow = 62;
// The floating red text of short coins and gems: over the reels' top row, or over the
// bottom bar below a pop-up's panel when one opens with it, this far above the bottom.
constexpr float kBubbleY = 500;
constexpr float kBubbleAboveBottom = 3;
constexpr float kBubbleUnderPopUpScale = 0.75f;
constexpr float kBubbleSeconds = 3.0f;
constexpr float kBubblePlatePadding = 16;
constexpr Color4B kBubblePlateColour{30, 8, 45, 215};
constexpr const char* kAdvertSpinNote = "Your next spin is free!";
// The balances' glyph scale, and the gap kept to the icon and the Buy button beside them.
constexpr float kBalanceScale = 0.257f;
constexpr float kBalanceMargin = 4;

// Whole coins without separators. Amounts stay double up to here, so balances above the range of
// int are still written in full.
std::string money(double amount) {
    char text[48];
    std::snprintf(text, sizeof text, "%0.0f", amount);
    return text;
}

User* profile() {
    return Game::sharedGame()->getUser();
}

// Tries the sprite frame, then a frame or file of the same name, and at last returns the sprite
// without a picture. The result is therefore not null, and the build methods below set names and
// positions on it without a test.
Sprite* picture(const std::string& name) {
    Sprite* sprite = Symbol::spriteForFrame(name);
    if (!sprite->getSpriteFrame()) {
        if (Sprite* file = Sprite::createFromFrameOrFile(name)) return file;
        log("SlotLayer::buildUI no picture %s", name.c_str());
    }
    return sprite;
}

}  // namespace

// ==== Creation and layout ===================================================================

SlotLayer::Routes& SlotLayer::routes() {
    // One table for all slot screens, made at the first call and handed out by reference, so a
    // route replaced here changes where each screen leads. Callers test a route before using it,
    // which lets one be left empty.
    static Routes routes{
        [](int slotID) { LoadingLayer::LoadHome(slotID); },
        [](int win) { Director::shared().pushScene(PokerDoubleLayer::scene(win)); },
        [](int numOfBonus) { Director::shared().pushScene(BonusGameLayer::scene(numOfBonus)); },
    };
    return routes;
}

// Gives null when the machine cannot be opened, and no scene is made then; the caller has to check
// before showing it.
Scene* SlotLayer::scene(PlayType playType, int slotID) {
    SlotLayer* layer = create(playType, slotID);
    if (!layer) return nullptr;
    Scene* scene = Scene::create();
    scene->addChild(layer);
    return scene;
}

SlotLayer* SlotLayer::create(PlayType playType, int slotID) {
    auto* layer = new SlotLayer(playType, slotID);
    layer->autorelease();
    if (!layer->init()) return nullptr;
    return layer;
}

// offsetX_ is the screen x of the play area's left edge, read once. The side panels and
// roomBetween use it to go between screen and play-area positions.
SlotLayer::SlotLayer(PlayType playType, int slotID)
    : playType_(playType), slotID_(slotID), offsetX_(static_cast<float>(UtilityTools::getAndroidFullScreenOffX())) {}

bool SlotLayer::init() {
    setName("slotScreen");
    setContentSize(Director::shared().getWinSize());
    // The machine comes first because the layout reads its files and its bets. If it cannot be
    // opened, the screen is given up before anything is built.
    slot_ = Slot::makeWithSlotLayer(this, slotID_, playType_);
    if (!slot_) {
        log("SlotLayer::init machine %d could not be opened", slotID_);
        return false;
    }
    slot_->slotReadySpin();
    Game::sharedGame()->setCurSlot(slot_.get());
    // Made before buildUI, which reads the turbo setting for the toggle's first picture.
    pace_ = std::make_unique<PlayPace>(*this);
    buildUI();
    // Runs once the bars and dialogs exist. initAnimation also depends on buildUI, as it takes the
    // coin icon's position for the coins to fly to.
    slot_->loadAfterUIBuild();
    initAnimation();
    updateUI();
    animationSpinBtn();
    return true;
}

void SlotLayer::buildUI() {
    buildSidePanels();
    const Size win = Director::shared().getWinSize();
    Sprite* centre = nullptr;
    // The machine's centre picture comes from a loaded sheet or, failing that, from a file in its
    // folder. With neither, the screen goes on without one.
    if (SpriteFrameCache::shared().hasSpriteFrame("SlotSceneBottomView.png"))
        centre = Sprite::createWithSpriteFrameName("SlotSceneBottomView.png");
    if (!centre) centre = Sprite::create(slot_->machineFile("SlotSceneBottomView_1136.jpg"));
    if (centre) {
        centre->setName("centreBackground");
        centre->setPosition(win.width / 2, win.height / 2);
        addChild(centre, 0);
    }
    Sprite* right = picture("SlotSceneRightView.png");
    right->setName("rightPanel");
    right->setPosition(at(1036, 330));
    addChild(right, 0);

    // The board hides behind the top bar (added after it) until it slides down.
    setnotifactionBox(NotifactionBox::make());
    Sprite* board = notifactionBox_->getlayer();
    const float barHeight = Symbol::spriteForFrame("SlotSceneTopBar.png")->getContentSize().height;
    // Places the board by its centre so that its bottom edge comes 4 below the bar's, whatever the
    // two heights. With a bar of 80 and a board of 60 the centre is 640 - 80 + 30 - 4 = 586 and
    // the bottom edge 556, against 560 for the bar.
    board->setPosition(at(kPlayWidth / 2 - 60, kPlayHeight - barHeight + board->getContentSize().height / 2 - 4));
    addChild(board, 2);

    buildTopBar();
    buildBottomBar();
    // The match clock exists in Lucky Mode alone; in other modes matchClick_ stays null, which is
    // why the clock methods test it.
    if (playType_ == PlayTypeLuckyMode) buildLuckyModeCorner();
    buildDialogs();
}

void SlotLayer::buildSidePanels() {
    // Six screens in ten show the second pair of pictures.
    const bool second = Random::next32() % 10 < 6;
    leftPanel_ = picture(second ? "androidFS2Left.jpg" : "androidFS1Left.jpg");
    rightPanel_ = picture(second ? "androidFS2Right.jpg" : "androidFS1Right.jpg");
    leftPanel_->setName("sidePanelLeft");
    rightPanel_->setName("sidePanelRight");
    // The panels are anchored by their inner bottom corners and grow outwards, so their own width
    // does not matter. With an offset of 100 the left one ends at x 100 and the right one starts
    // at 100 + 1136 = 1236.
    leftPanel_->setAnchorPoint({1, 0});
    leftPanel_->setPosition(offsetX_, 0);
    rightPanel_->setAnchorPoint({0, 0});
    rightPanel_->setPosition(offsetX_ + kPlayWidth, 0);
    addChild(leftPanel_, 0);
    addChild(rightPanel_, 0);
}

// Adds a menu called name + "Menu" holding one item called name; getButton finds buttons by this
// pair. The menu has the position and the item none of its own. Null comes back when the button
// cannot be made, so callers test it before use.
MenuItem* SlotLayer::addButton(const std::string& image, const std::string& name, void (SlotLayer::*action)(Ref*),
                               const Vec2& position, int z) {
    Menu* menu = UtilityTools::createButton(image, [this, action](MenuItem* sender) { (this->*action)(sender); });
    if (!menu) return nullptr;
    menu->setName(name + "Menu");
    menu->setPosition(position);
    addChild(menu, z);
    MenuItem* item = dynamic_cast<MenuItem*>(menu->getChildren().front().get());
    if (item) item->setName(name);
    return item;
}

// The label belongs to the layer as its child, and the pointer returned is just a shortcut to it.
// Order 3 puts numbers over the bars at 2. Null means the sheet could not be used, and updateUI
// then leaves that number out.
GlyphLabel* SlotLayer::addNumber(const std::string& sheet, int glyphWidth, int glyphHeight, float scale,
                                 const std::string& name, const Vec2& position) {
    // The machine's own glyph sheet; the game's copy when the package lacks one.
    const std::string own = slot_->machineFile(sheet);
    GlyphLabel* label =
        GlyphLabel::create("0", FileUtils::shared().isFileExist(own) ? own : sheet, glyphWidth, glyphHeight, '0');
    if (!label) return nullptr;
    label->setName(name);
    label->setScale(scale);
    label->setPosition(position);
    addChild(label, 3);
    return label;
}

// Finds the free stretch of the bar between an icon and a button, in play-area units. An icon 60
// wide at 128 and a button 100 wide at 352 leave 158 to 302, and the margin of 4 on each side
// makes it 162 to 298.
SlotLayer::Room SlotLayer::roomBetween(const Node* left, const Node* right) const {
    // Play-area x of the facing edges; a missing neighbour leaves its side of the bar open.
    const float from = left ? left->getPositionX() - offsetX_ + left->getContentSize().width * left->getScaleX() / 2 : 0;
    // A button's place is split between its menu and the item inside it, so both positions are
    // added; the icon is a direct child and needs just its own.
    const float to = right && right->getParent() ? right->getParent()->getPositionX() + right->getPositionX() -
                                                       offsetX_ - right->getContentSize().width * right->getScaleX() / 2
                                                 : kPlayWidth;
    return {from + kBalanceMargin, to - kBalanceMargin};
}

void SlotLayer::fitBalance(GlyphLabel* label, const Room& room) {
    // Long balances shrink to their room so they never run under the icon or the Buy button.
    const float width = label->getContentSize().width;
    // In a room of 136, a balance 920 wide gets 136 / 920, about 0.148. One 276 wide could take
    // 0.49 and is held at 0.257, so short balances keep the normal size. An empty label has no
    // width to divide by and gets the normal scale.
    const float roomy = width > 0 ? room.width() / width : kBalanceScale;
    label->setScale(std::min(kBalanceScale, roomy));
}

void SlotLayer::buildTopBar() {
    const Size win = Director::shared().getWinSize();
    Sprite* top = picture("SlotSceneTopBar.png");
    top->setName("topBar");
    top->setAnchorPoint({0.5f, 1});
    top->setPosition(win.width / 2, win.height);
    addChild(top, 2);

    MenuItem* home = addButton("SlotSceneHomeButton.png", "home", &SlotLayer::actionHome, at(52, kTopRow));
    coinIcon_ = picture("GoldenCoin.png");
    coinIcon_->setName("coinIcon");
    coinIcon_->setPosition(at(128, kTopRow));
    addChild(coinIcon_, 2);
    MenuItem* buyCoin = addButton("SlotSceneBuyButton.png", "buyCoin", &SlotLayer::actionBuyCoin, at(352, kTopRow));
    // The room can be measured only after both neighbours are in place. It is kept, because
    // updateUI needs it again whenever the balance changes length.
    coinRoom_ = roomBetween(coinIcon_, buyCoin);
    coinBalance_ = addNumber("CoinNumberFont.png", 92, 120, kBalanceScale, "coinBalance",
                             at(coinRoom_.centre(), kTopRow));
    Sprite* gem = picture("GreenJewel.png");
    gem->setName("gemIcon");
    gem->setPosition(at(428, kTopRow));
    addChild(gem, 2);
    MenuItem* buyGem = addButton("SlotSceneBuyButton.png", "buyGem", &SlotLayer::actionBuyGem, at(582, kTopRow));
    gemRoom_ = roomBetween(gem, buyGem);
    gemBalance_ = addNumber("CoinNumberFont.png", 92, 120, kBalanceScale, "gemBalance", at(gemRoom_.centre(), kTopRow));

    levelStar_ = picture("LevelStar.png");
    levelStar_->setName("levelStar");
    levelStar_->setPosition(at(676, kTopRow));
    levelStar_->setScale(kLevelScale);
    addChild(levelStar_, 2);
    Sprite* ring = picture("LevelRing.png");
    ring->setName("levelRing");
    ring->setPosition(at(676, kTopRow));
    ring->setScale(kLevelScale);
    addChild(ring, 2);
    level_ = addNumber("LevelNumber.png", 88, 120, 0.28f, "level", at(676, kTopRow - 2));

    Sprite* frame = picture("SlotSceneExpBarBottom.png");
    frame->setName("expBarFrame");
    frame->setPosition(at(880, kTopRow));
    addChild(frame, 2);
    expBar_ = ProgressBar::create(picture("SlotSceneExpBar.png"));
    if (expBar_) {
        expBar_->setName("expBar");
        expBar_->setPosition(at(880, kTopRow));
        expBar_->setPercentage(50);
        addChild(expBar_, 2);
    }

    bonusPool_ = BonusPool::make(slot_.get());
    if (bonusPool_) {
        bonusPool_->setAnchorPoint({1, 1});
        bonusPool_->setPosition(at(kPlayWidth - 6, kPlayHeight - 62));
        // The pool is made in each mode but shown in normal play alone, and updateUI refreshes it
        // just there.
        bonusPool_->setVisible(playType_ == PlayTypeNormal);
        addChild(bonusPool_, 4);
    }
    // These three lead away from the machine or open the shop, so they are off while a spin runs.
    // A button that could not be made is left out here, which keeps null pointers out of the list.
    for (MenuItem* item : {home, buyCoin, buyGem})
        if (item) spinButtons_.push_back(item);
}

void SlotLayer::buildBottomBar() {
    const Size win = Director::shared().getWinSize();
    Sprite* bottom = picture("SlotSceneBottomBar.png");
    bottom->setName("bottomBar");
    bottom->setAnchorPoint({0.5f, 0});
    bottom->setPosition(win.width / 2, 0);
    addChild(bottom, 2);

    // The two left buttons share the bar with the bets: a little smaller than the rest,
    // and the first clear of the screen's left edge.
    MenuItem* paytable = addButton("SlotScenePaytableButton.png", "paytable", &SlotLayer::actionPaytable, at(68, 40));
    MenuItem* booster = addButton("SlotSceneBoosterButton.png", "booster", &SlotLayer::actionBooster, at(194, 40));
    for (MenuItem* item : {paytable, booster})
        if (item) item->setScale(0.8f);
    // Each bet number says what it is.
    for (const auto& [word, name, x] : {std::tuple{"LineBetWord.png", "betPerLineCaption", 338.0f},
                                        std::tuple{"TotalBetWord.png", "totalBetCaption", 502.0f}}) {
        Sprite* caption = picture(word);
        caption->setName(name);
        caption->setPosition(at(x, 114));
        addChild(caption, 2);
    }
    betPerLine_ = addNumber("LineNumberFont.png", 88, 120, 0.24f, "betPerLine", at(338, 84));
    MenuItem* bet = addButton("SlotSceneBetButton.png", "bet", &SlotLayer::actionBet, at(338, 36));
    totalBet_ = addNumber("LineNumberFont.png", 88, 120, 0.20f, "totalBet", at(502, 84));
    MenuItem* maxBet = addButton("SlotSceneMaxBetButton.png", "maxBet", &SlotLayer::actionMaxBet, at(502, 36));
    // The caption goes with the number updateUI writes under it: the winnings of the whole run in
    // Lucky Mode, the last win otherwise.
    Sprite* caption = picture(playType_ == PlayTypeLuckyMode ? "TotalWinWord.png" : "LastWinWord.png");
    caption->setName("winCaption");
    caption->setPosition(at(682, 112));
    addChild(caption, 2);
    winAmount_ = addNumber("LastWinNumberFont.png", 90, 106, 0.37f, "winAmount", at(682, 80));
    // Double is not in spinButtons_: doubleButtonActive and doubleButtonDeactive switch it, so the
    // end of a spin does not turn it on by itself.
    double_ = addButton("SlotSceneDoubleButton.png", "double", &SlotLayer::actionDouble, at(682, 30));

    spinRing_ = picture("SlotSceneSpinButtonBottom.png");
    spinRing_->setName("spinRing");
    spinRing_->setPosition(at(1010, 76));
    addChild(spinRing_, 4);
    // Ring and button share order 4, and the ring was added first, so it turns behind the button.
    // getSpinButtonPosition repeats this position and must change with it.
    spin_ = addButton("SlotSceneSpinButton.png", "spin", &SlotLayer::actionSpin, at(1010, 76), 4);
    boosterBadge_ = picture("SpinX2.png");
    boosterBadge_->setName("boosterBadge");
    boosterBadge_->setPosition(at(1010, 14));
    boosterBadge_->setVisible(false);
    addChild(boosterBadge_, 4);
    // Outside Lucky Mode Spin is left out of this list, since a press during the cycle lands the
    // reels or ends the win show.
    for (MenuItem* item : {bet, maxBet, paytable, booster})
        if (item) spinButtons_.push_back(item);
    // A Lucky Mode run plays at one pace for everyone: Spin has nothing to land or end
    // during the cycle there, so it is off until the cycle is over.
    if (spin_ && playType_ == PlayTypeLuckyMode) spinButtons_.push_back(spin_);
    buildPaceButtons();
}

void SlotLayer::buildPaceButtons() {
    // Turbo and autoplay stand between the win and Spin; the spins autoplay has left
    // show on the top of the Spin button.
    MenuItem* off = UtilityTools::createButtonItem("SlotSceneTurboButton.png", {});
    MenuItem* on = UtilityTools::createButtonItem("SlotSceneTurboOnButton.png", {});
    if (off && on) {
        // The order of the two pictures gives the index its meaning: 0 is off and 1 is on. The
        // first selection below and actionTurbo both count on it.
        MenuItemToggle* toggle = MenuItemToggle::create({off, on}, [this](MenuItem* sender) { actionTurbo(sender); });
        toggle->setName("turbo");
        toggle->setSelectedIndex(pace_->isTurboOn() ? 1 : 0);
        Menu* menu = Menu::create({toggle});
        menu->setName("turboMenu");
        menu->setPosition(at(850, 98));
        toggle->setPosition(0, 0);
        // Nor does a Lucky Mode run play faster.
        if (playType_ == PlayTypeLuckyMode) menu->setVisible(false);
        addChild(menu, 2);
    }
    autoplay_ = addButton("SlotSceneAutoButton.png", "autoplay", &SlotLayer::actionAutoplay, at(850, 38));
    if (autoplay_) {
        // Lucky Mode plays every spin by hand.
        if (playType_ == PlayTypeLuckyMode) autoplay_->getParent()->setVisible(false);
        // Autoplay can be opened at rest but not during a spin; a running autoplay is stopped with
        // Spin, which stays on.
        spinButtons_.push_back(autoplay_);
    }

    Sprite* badge = picture("AutoplayBadge.png");
    badge->setName("autoplayBadge");
    badge->setPosition(at(1010, 136));
    badge->setVisible(false);
    addChild(badge, 5);
    const Size size = badge->getContentSize();
    Label* caption = Label::create("AUTO", "AardvarkBold", 17);
    caption->setName("autoplayCaption");
    caption->setColor(Color3B(255, 214, 92));
    caption->setAnchorPoint({1, 0.5f});
    // The word ends 2 left of the badge's middle and the number starts 4 right of it. On a badge
    // 120 wide that is 58 and 64, so a longer number grows to the right and the word stays put.
    caption->setPosition(size.width * 0.5f - 2, size.height * 0.52f);
    badge->addChild(caption, 1);
    autoplayLeft_ = Label::create("0", "AardvarkBold", 26);
    autoplayLeft_->setName("autoplayLeft");
    autoplayLeft_->enableShadow(Color4B(0, 0, 0, 200), Vec2(1, -1));
    autoplayLeft_->setAnchorPoint({0, 0.5f});
    autoplayLeft_->setPosition(size.width * 0.5f + 4, size.height * 0.52f);
    badge->addChild(autoplayLeft_, 1);
    autoplayBadge_ = badge;
}

void SlotLayer::buildLuckyModeCorner() {
    const Vec2 corner = at(kPlayWidth - 110, kPlayHeight - 100);
    Sprite* background = picture("CountDownBg.png");
    background->setName("matchClockBg");
    background->setPosition(corner);
    addChild(background, 4);
    Sprite* icon = picture("ClickIcon.png");
    icon->setName("matchClockIcon");
    icon->setPosition(corner.x - 58, corner.y);
    addChild(icon, 4);
    Label* label = Label::create("59:59", "Helvetica-Bold", 25);
    label->setName("matchClock");
    label->setPosition(corner.x + 14, corner.y);
    addChild(label, 4);
    // The clock object writes into the label, which itself belongs to the screen. Going through
    // the setter releases an earlier clock first.
    setmatchClick(Click::makeWithLabel(label, nullptr));
}

TipsLayer* SlotLayer::makeInfoDialog(const char* name) {
    TipsLayer* dialog = TipsLayer::make(TipsNone, TipsOK, TipsNone);
    if (!dialog) return nullptr;
    dialog->setName(name);
    dialog->setDefaultCBt(false);
    return dialog;
}

// The dialogs are made once with the screen and kept hidden from it until they are needed, so
// showing one is a matter of filling in its words and adding it. Each may be null if it could not
// be made, and the methods that show them test for that.
void SlotLayer::buildDialogs() {
    boosterDialog_ = BoosterUserLayer::make(slot_.get(), this);
    levelUpDialog_ = LevelUpLayer::make();

    gemsDialog_ = TipsLayer::make(TipsCancel, TipsNone, TipsBuy);
    if (gemsDialog_) {
        gemsDialog_->setName("gemsDialog");
        gemsDialog_->setDefaultLBt(false);
        // The callback holds the screen by a plain pointer. That is why releaseDialogs has to
        // clear the dialogs' callbacks before the screen goes.
        gemsDialog_->setRBtCallback(ButtonCallback::createUnretained([this] {
            // The question closes before the shop opens, so the two do not stand over each other.
            gemsDialog_->shutOff();
            openShop(false);
            AudioEngine::shared().playEffect("button.wav");
        }));
    }
    quitDialog_ = TipsLayer::make(TipsCancel, TipsNone, TipsQuit);
    if (quitDialog_) {
        quitDialog_->setName("quitDialog");
        quitDialog_->setDefaultLBt(false);
        // Home calls onSlotExit, which leaves the decision to the machine; this button is the
        // player's answer and goes straight to slotExit.
        quitDialog_->setRBtCallback(ButtonCallback::createUnretained([this] {
            if (slot_) slot_->slotExit();
        }));
    }
    infoDialog_ = makeInfoDialog("infoDialog");
    puzzleTipsDialog_ = makeInfoDialog("puzzleTipsDialog");
    poolWinDialog_ = makeInfoDialog("poolWinDialog");
    slotLevelDialog_ = makeInfoDialog("slotLevelDialog");
}

void SlotLayer::initAnimation() {
    coinShower_ = WinCoinsAnimation::animationOnLayer(this);
    coinShower_->setPosition(-10, -10);
    addChild(coinShower_.get(), -1);
    coinShower_->setEndLineY(160);
    coinShower_->setStartPoint({480, 160});
    // The coins gather at the coin icon of the top bar, or at the spot where it would stand.
    coinShower_->setRallyPoint(coinIcon_ ? coinIcon_->getPosition() : at(128, kTopRow));
    bigWin_ = AnimationBigWin::animationOnLayer(this);
    bigWin_->setOnClosed([this] {
        // The game context's current machine is this screen's: the spin cycle ends.
        if (slot_) slot_->changeState2(SlotBigWinOver);
    });
}

void SlotLayer::setslot(Slot* slot) {
    slot_ = slot;
}
void SlotLayer::setnotifactionBox(NotifactionBox* box) {
    notifactionBox_ = box;
}
void SlotLayer::setbuyView(BuyLayer* view) {
    buyView_ = view;
}
void SlotLayer::setmatchClick(Click* click) {
    // The old clock is released before it is replaced. Setting the same clock again skips this, as
    // releasing it would cut off the one still in use.
    if (matchClick_ && matchClick_.get() != click) matchClick_->releaseObject();
    matchClick_ = click;
}

// ==== Numbers and buttons ===================================================================

void SlotLayer::updateUI() {
    // Can be called at any time after the machine is open: it reads everything afresh and changes
    // nothing but the labels and the bar. Labels that could not be made are skipped one by one.
    const User* user = profile();
    if (!user || !slot_) return;
    if (level_) level_->setString(std::to_string(user->getUserLevel()));
    if (coinBalance_) {
        coinBalance_->setString(money(user->getUserCoins()));
        // The fit follows each new text, since one more digit makes the label wider and may call
        // for a smaller scale.
        fitBalance(coinBalance_, coinRoom_);
    }
    if (gemBalance_) {
        gemBalance_->setString(std::to_string(user->getGems()));
        fitBalance(gemBalance_, gemRoom_);
    }
    if (expBar_) {
        const double total = user->curLevelTotalExp();
        // The share of the level done, or 0 when the level has no total, which avoids a division
        // by zero. With 50 of 200 it is 0.25 and the bar shows 0.25 * 80 + 20 = 40 percent; a full
        // level shows 100.
        const double fraction = total > 0 ? user->curLevelExp() / total : 0;
        // An empty level still shows a fifth of the bar.
        expBar_->setPercentage(static_cast<float>(fraction * 80 + 20));
    }
    if (betPerLine_) betPerLine_->setString(money(slot_->getbetPerLine()));
    if (totalBet_) totalBet_->setString(money(slot_->getTotalBet()));
    const double win = playType_ == PlayTypeLuckyMode ? slot_->getMatchModeWinCoins() : slot_->getlastWin();
    if (winAmount_) winAmount_->setString(money(win));
    if (bonusPool_ && playType_ == PlayTypeNormal) bonusPool_->updateUI();
}

// Returns a reference, so an unknown name needs a string that outlives the call: the static one,
// which stays empty.
const std::string& SlotLayer::numberText(const std::string& name) const {
    static const std::string none;
    const auto* label = dynamic_cast<const GlyphLabel*>(getChildByName(name));
    return label ? label->getString() : none;
}

// Follows the naming of addButton, menu first and then the item in it. The turbo toggle is named
// the same way and is found too.
MenuItem* SlotLayer::getButton(const std::string& name) const {
    const Node* menu = getChildByName(name + "Menu");
    return menu ? dynamic_cast<MenuItem*>(menu->getChildByName(name)) : nullptr;
}

void SlotLayer::setSpinButtonsEnabled(bool enabled) {
    // The list holds plain pointers to items that live in the screen's menus, so it is good for as
    // long as those menus stay on the screen.
    for (MenuItem* item : spinButtons_) item->setEnabled(enabled);
}

void SlotLayer::slotSpinDisableButtons() {
    setSpinButtonsEnabled(false);
}
void SlotLayer::slotSpinOverEnableButtons() {
    setSpinButtonsEnabled(true);
}

void SlotLayer::doubleButtonActive() {
    if (!double_) return;
    double_->setEnabled(true);
    // An earlier pulse is stopped first; otherwise a second call would leave two pulses pulling at
    // the same scale.
    double_->stopActionByTag(kDoublePulseActionTag);
    Action* pulse = RepeatForever::create(
        Sequence::create({EaseBounceOut::create(ScaleTo::create(0.5f, 1.2f)), ScaleTo::create(0.5f, 1.0f)}));
    pulse->setTag(kDoublePulseActionTag);
    double_->runAction(pulse);
}

void SlotLayer::doubleButtonDeactive() {
    if (!double_) return;
    double_->setEnabled(false);
    double_->stopActionByTag(kDoublePulseActionTag);
    // The pulse may be cut off anywhere between 1.0 and 1.2, so the size is put back by hand.
    double_->setScale(1.0f);
}

void SlotLayer::animationLevelStarRotate() {
    if (!levelStar_) return;
    levelStar_->stopAllActions();
    // A full turn of 360 degrees ends at the angle it began with, so the star stands upright again
    // without being reset.
    Action* turn = Sequence::create({DelayTime::create(0.5f), EaseInOut::create(RotateBy::create(1.0f, 360), 4)});
    turn->setTag(kStarTurnTag);
    levelStar_->runAction(turn);
}

void SlotLayer::animationSpinBtn() {
    if (!spinRing_ || !slot_ || !slot_->getSlotInfo().isSpinBtnRotate) return;
    // The swing calls this method again when it ends, and spinNow calls it too. Stopping the old
    // one first keeps a single chain of swings going.
    spinRing_->stopAllActions();
    // An even angle of 0 to 88 degrees either way, over 2 or 3 seconds.
    float angle = static_cast<float>(2 * (Random::next32() % 45));
    if (Random::next32() % 2) angle = -angle;
    const float seconds = static_cast<float>(2 + Random::next32() % 2);
    Action* swing = Sequence::create(
        {EaseInOut::create(RotateBy::create(seconds, angle), 4), CallFunc::create([this] { animationSpinBtn(); })});
    swing->setTag(kRingSwingTag);
    spinRing_->runAction(swing);
}

void SlotLayer::setSpinBoosterIcon(BoosterType type) {
    // Indexed by the booster type, so the order must match the types from BoosterX2 to BoosterX10.
    static const char* const pictures[] = {"SpinX2.png", "SpinX3.png", "SpinX5.png", "SpinX10.png"};
    if (!boosterBadge_) return;
    if (type == BoosterNone) {
        boosterBadge_->setVisible(false);
        return;
    }
    // Any other type leaves the badge as it is and keeps the index inside the table. BoosterNone
    // is dealt with before this test because it has to hide the badge.
    if (type < BoosterX2 || type > BoosterX10) return;
    const std::string name = pictures[type];
    if (SpriteFrameCache::shared().hasSpriteFrame(name))
        boosterBadge_->setSpriteFrame(name);
    else if (Sprite* file = Sprite::createFromFrameOrFile(name))
        boosterBadge_->setSpriteFrame(file->getSpriteFrame());
    boosterBadge_->setUserTag(type);
    boosterBadge_->setVisible(true);
}

Vec2 SlotLayer::getSpinButtonPosition() {
    return at(1010, 76);
}
Vec2 SlotLayer::getLevelStarPosition() {
    return levelStar_ ? levelStar_->getPosition() : at(676, kTopRow);
}

// Plays the machine's own version of a sound from its folder, whereas playEffect below takes the
// name as it stands.
void SlotLayer::playMachineEffect(const std::string& file) {
    AudioEngine::shared().playEffect(slot_ ? slot_->machineFile(file) : file);
}

void SlotLayer::playEffect(const std::string& file) {
    AudioEngine::shared().playEffect(file);
}

// ==== Button actions ========================================================================

void SlotLayer::actionSpin(Ref*) {
    // What the press means is decided in PlayPace; it comes back to spinNow when a spin should
    // start.
    if (pace_) pace_->pressSpin();
}

// The one place here where a spin starts, used by a press at rest, by autoplay and by Max Bet. It
// does nothing unless the machine is idle. The machine may still refuse the spin, so autoplay
// compares the count of spins before and after.
void SlotLayer::spinNow() {
    if (!slot_ || slot_->getstate() != SlotIdle) return;
    animationSpinBtn();
    slot_->slotSpin();
    playMachineEffect("spin.wav");
    slot_->showInterstitialAdsIfNeeded();
}

void SlotLayer::actionHome(Ref*) {
    AudioEngine::shared().playEffect("button.wav");
    if (slot_) slot_->onSlotExit();
}

void SlotLayer::actionBet(Ref*) {
    AudioEngine::shared().playEffect("button.wav");
    if (!slot_) return;
    slot_->setBet();
    updateUI();
}

void SlotLayer::actionMaxBet(Ref*) {
    AudioEngine::shared().playEffect("button.wav");
    // Tested before the bet is touched, so a press during a spin cannot change the stake of a spin
    // already paid.
    if (!slot_ || slot_->getstate() != SlotIdle) return;
    // Choosing another bet by hand ends the run. After that the order matters: bet, then labels,
    // then spin, so that the spin uses the bet the labels show.
    pace_->stopAutoplay(AutoplayRun::Stop::Pressed);
    slot_->setMaxBet();
    updateUI();
    spinNow();
}

void SlotLayer::actionPaytable(Ref*) {
    AudioEngine::shared().playEffect("button.wav");
    // The pushed scene takes this one off the screen, so onExit runs and an autoplay run ends
    // there.
    if (slot_) Director::shared().pushScene(PayTableLayer::scene(slot_.get()));
}

void SlotLayer::actionBooster(Ref*) {
    AudioEngine::shared().playEffect("button.wav");
    if (!boosterDialog_) return;
    NoTouchLayer* layer = boosterDialog_->getLayer();
    // The dialog is kept between uses, so it is added just when it is not on the screen already.
    if (!layer->getParent()) addChild(layer, kPopupDrawOrder);
    boosterDialog_->onLayerDidAppear();
}

void SlotLayer::actionDouble(Ref*) {
    AudioEngine::shared().playEffect("button.wav");
    if (!slot_ || !double_ || !double_->isEnabled()) return;
    // Double or nothing is played for the last win, read before the other game is opened.
    const int stake = static_cast<int>(slot_->getlastWin());
    if (routes().toDoubleUp) routes().toDoubleUp(stake);
    doubleButtonDeactive();
    // The run's time stands still during the double game; onShown lets it go on when the player is
    // back.
    if (playType_ == PlayTypeLuckyMode && slot_->getIsMatchModeStart() && matchClick_) matchClick_->setPause(true);
}

void SlotLayer::actionTurbo(Ref* sender) {
    AudioEngine::shared().playEffect("button.wav");
    auto* toggle = dynamic_cast<MenuItemToggle*>(sender);
    // Reads the picture the toggle now shows, so setting and picture agree. Without a toggle as
    // sender the setting is turned over.
    pace_->setTurbo(toggle ? toggle->getSelectedIndex() == 1 : !pace_->isTurboOn());
}

void SlotLayer::actionAutoplay(Ref*) {
    AudioEngine::shared().playEffect("button.wav");
    // The run waits for the first draw to land; during a spin the button is off.
    if (!slot_ || playType_ == PlayTypeLuckyMode) return;
    // Also allowed before the first draw has landed; the run then waits, as stepAutoplay starts a
    // spin only at idle.
    if (slot_->getstate() != SlotIdle && slot_->getstate() != SlotReadySpin) return;
    // Made at the first use and kept. refresh brings it up to date each time, as the settings may
    // have changed since it was last open.
    if (!autoplayPanel_) autoplayPanel_ = AutoplayPanel::make(*pace_);
    if (!autoplayPanel_ || autoplayPanel_->getParent()) return;
    autoplayPanel_->refresh();
    addChild(autoplayPanel_.get(), kPopupDrawOrder);
}

// PlayPace asks this to hold back turbo, to end a skip and to stop autoplay, and keyPressed to
// leave the keys alone. A hidden pop-up does not count, and a chest counts once its panel shows
// and a choice is awaited.
bool SlotLayer::isDialogOpen() {
    // Pop-ups go on the screen or on its scene; each takes the touches of the screen.
    auto blocks = [](Node* parent) {
        if (!parent) return false;
        for (const auto& child : parent->getChildren())
            if (dynamic_cast<const NoTouchLayer*>(child.get()) && child->isVisible()) return true;
        return false;
    };
    if (blocks(this) || blocks(getParent())) return true;
    const ChestOffer* chest = slot_ ? slot_->getChestPanel() : nullptr;
    return slot_ && slot_->isChestWaiting() && chest && chest->isShown();
}

// Called after each change of the run, at the start, after a spin and at the stop. The badge shows
// during a run alone, so the 0 left at its end is not seen.
void SlotLayer::showAutoplayLeft() {
    const AutoplayRun& run = pace_->getAutoplay();
    if (autoplayLeft_) autoplayLeft_->setString(std::to_string(run.getSpinsLeft()));
    if (autoplayBadge_) autoplayBadge_->setVisible(run.isRunning());
}

bool SlotLayer::keyPressed(Key key) {
    if (key != Key::Space && key != Key::Enter) return false;
    // A dialog over the machine has the keys; the machine does not spin under it.
    if (!isRunning() || isDialogOpen()) return false;
    actionSpin(nullptr);
    return true;
}

void SlotLayer::openShop(bool coins) {
    // A new shop is made for each opening, and the member keeps it in place of the one before. The
    // layer goes on the screen before the page is chosen.
    setbuyView(BuyLayer::make());
    if (!buyView_) return;
    buyView_->getLayer()->setName("shop");
    addChild(buyView_->getLayer(), kPopupDrawOrder);
    if (coins)
        buyView_->showBuyCoinsLayer();
    else
        buyView_->showBuyGemsLayer();
}

void SlotLayer::actionBuyCoin(Ref* sender) {
    // A null sender means the code opened the shop and no button was pressed, as popWatchADTips
    // does, so there is no click.
    if (sender) AudioEngine::shared().playEffect("button.wav");
    openShop(true);
}

void SlotLayer::actionBuyGem(Ref* sender) {
    if (sender) AudioEngine::shared().playEffect("button.wav");
    openShop(false);
}

// ==== Dialogs ===============================================================================

void SlotLayer::showTips(TipsLayer* dialog, const std::string& title, const std::string& text,
                         const std::string& sound) {
    // The common way to the tips dialogs: words first, then the dialog goes up. An empty sound
    // name keeps it silent, and a dialog that could not be made is passed over.
    if (!dialog) return;
    dialog->setTitle(title);
    dialog->setTips(text);
    dialog->showIn(this, kDialogDrawOrder);
    if (!sound.empty()) AudioEngine::shared().playEffect(sound);
}

void SlotLayer::levelUp(int level, double bonusCoins, int unlockIndex) {
    if (!levelUpDialog_) return;
    levelUpDialog_->setInfo(level, static_cast<int>(bonusCoins), unlockIndex);
    // If the panel is still up from an earlier level, it just gets the new figures and is not
    // added a second time.
    if (!levelUpDialog_->getParent()) addChild(levelUpDialog_.get(), kPopupDrawOrder);
    AudioEngine::shared().playEffect("level_up.wav");
    AudioEngine::shared().playEffect("Level_Up_voice.wav");
}

void SlotLayer::showBuyGemsTips() {
    showTips(gemsDialog_.get(), "Not Enough Gems!", "You don't have enough gems. Do you want to buy some?", "");
}

void SlotLayer::showAreYouQuit() {
    showTips(quitDialog_.get(), "Quit Game?",
             "You will lose all the treasure map pieces you have collected. Quit anyway?", "");
}

void SlotLayer::showFirstGetPuzzlePatchTips() {
    showTips(puzzleTipsDialog_.get(), "Congratulations!",
             "You have collected 1 piece of the treasure map. Collect all 9 pieces to win the mysterious treasure.",
             "congrats_voice.wav");
}

DiamondPool* SlotLayer::getBonusPool() { return bonusPool_; }

SpecialWidgets* SlotLayer::getSpecialWidgets() { return &SpecialSymbolWidgets::shared(); }

void SlotLayer::showBonusPoolMan() {
    showTips(infoDialog_.get(), "Congratulations!", "Collect all 5 diamonds in 5 hours to win the big bonus.",
             "win_voice.wav");
}

void SlotLayer::showWinBonusPool(int coins) {
    char text[96];
    std::snprintf(text, sizeof text, "You have won %d coins!", coins);
    showTips(poolWinDialog_.get(), "Congratulations!", text, "congrats_voice.wav");
    // The pool widget read the amount before it is cleared here.
    if (User* user = profile()) user->setuserBetInDiamondBonus(0);
}

void SlotLayer::showSlotLevelupDialog() {
    const User* user = profile();
    if (!user || !slot_) return;
    char text[160];
    // The stars come from the profile and the new limit from the machine, so both must have been
    // raised before this is called.
    std::snprintf(text, sizeof text, "You now have %d of 5 stars on this machine. Your max bet has been raised to %d!",
                  user->getSlotLevelWithID(slotID_), static_cast<int>(slot_->getNowMaxBet()));
    showTips(slotLevelDialog_.get(), "Congratulations!", text, "win_voice.wav");
}

void SlotLayer::notifactionFreeSpin(int restOfFreeSpinTimes) {
    if (notifactionBox_) notifactionBox_->notifactionFreeSpin(restOfFreeSpinTimes);
}

void SlotLayer::closeNotification() {
    if (notifactionBox_) notifactionBox_->close();
}

void SlotLayer::popBubble(const std::string& text) {
    popNote(text, Color3B(255, 0, 0), Color3B(255, 255, 255));
}

void SlotLayer::popNote(const std::string& text, const Color3B& colour, const Color3B& shadow) {
    // Over the top row of the reels, clear of the top bar and its balances.
    const Size win = Director::shared().getWinSize();
    // The bubble puts itself on this screen and goes after kBubbleSeconds. It starts at the normal
    // height, and the action below moves it if a pop-up has come up by then.
    BubbleLabel* bubble = BubbleLabel::popTipsShadow(text, "AardvarkBold", 40, colour, Vec2(0, -2), shadow, this,
                                                     Vec2(win.width / 2, kBubbleY), kBubbleSeconds);
    if (!bubble) return;
    // A dark ring keeps the words readable over the bright symbols.
    for (const auto& child : bubble->getChildren())
        if (auto* words = dynamic_cast<ShadowLabelTTF*>(child.get()))
            words->getTextLabel()->enableOutline({40, 12, 60, 255}, 2);
    // The shop or the advert offer usually opens with it, just after: then the words would
    // be half hidden behind the pop-up's panel, or stand over its tabs. Once the frame's
    // pop-ups are in place they move (see keepBubbleClear).
    RefPtr<Node> keep(bubble);
    // The zero delay lets the rest of the current call finish first, including a pop-up opened
    // right after the words. The action may take the bubble off the screen while it is still
    // running, so the captured reference keeps the bubble alive until it is done.
    bubble->runAction(
        Sequence::create({DelayTime::create(0), CallFunc::create([this, keep] { keepBubbleClear(keep.get()); })}));
}

void SlotLayer::keepBubbleClear(Node* bubble) {
    // With no pop-up on the screen the words stay over the reels as they are.
    if (DialogKeys::handlersOnScreen(this).empty()) return;
    // The advert offer for short coins says it in its own words.
    if (Node* offer = getChildByName("coinsAdvertOffer"); offer && offer->isVisible()) {
        bubble->removeFromParent(true);
        return;
    }
    // Below the pop-up's panel, smaller, in front of it all, on a dark plate: the bottom
    // bar's bright buttons stay lit under a pop-up and red words over them hardly read.
    bubble->setScale(kBubbleUnderPopUpScale);
    // The bubble has no size of its own to go by here, so the largest width and height among its
    // children are taken.
    Size words;
    for (const auto& child : bubble->getChildren()) {
        words.width = std::max(words.width, child->getContentSize().width);
        words.height = std::max(words.height, child->getContentSize().height);
    }
    // The padding is added on both sides of the width: words of 500 by 50 get a plate of 532 by
    // 50. The plate is placed at minus half its size, so it is centred on the bubble's origin like
    // the words.
    const Size plateSize(words.width + 2 * kBubblePlatePadding, words.height);
    LayerColor* plate = LayerColor::create(kBubblePlateColour, plateSize);
    plate->setPosition(-plateSize.width / 2, -plateSize.height / 2);
    bubble->addChild(plate, -1);  // it fades with the bubble
    // The y keeps the lower edge at kBubbleAboveBottom after scaling: words 50 high give 3 + 25 *
    // 0.75 = 21.75 for the centre.
    bubble->setPosition(Director::shared().getWinSize().width / 2,
                        kBubbleAboveBottom + words.height / 2 * kBubbleUnderPopUpScale);
    reorderChild(bubble, kAdvertDrawOrder + 1);
}

bool SlotLayer::canOfferCoinsAdvert() {
    RewardAD* adverts = RewardAD::sharedRewardAD();
    // Both must hold: the offer is still allowed, and an advert is loaded and can start at once.
    return adverts->canOfferNoCoinSpinAD() && adverts->isADLoaded();
}

void SlotLayer::popWatchADTips() {
    RewardAD* adverts = RewardAD::sharedRewardAD();
    // The first callback closes the offer, the second starts the advert and then closes it. The
    // first needs nothing from the screen and captures nothing.
    WatchADTipsLayer* offer = adverts->buildWatchADTipsLayer(RewardADNoCoinSpin, ButtonCallback::createUnretained([] {
                                                                 RewardAD::sharedRewardAD()->cleanWatchADTipsLayer();
                                                             }),
                                                             ButtonCallback::createUnretained([this] {
                                                                 RewardAD::sharedRewardAD()->noCoinSpinWatchAD(this);
                                                                 RewardAD::sharedRewardAD()->cleanWatchADTipsLayer();
                                                             }));
    if (!offer) {
        // Without an offer the player is taken to the coin shop, so running short of coins still
        // leads somewhere.
        actionBuyCoin(nullptr);
        return;
    }
    // keepBubbleClear looks for this name to drop the floating words when the offer is up; the two
    // must stay the same.
    offer->setName("coinsAdvertOffer");
    offer->setPrizeText("Not enough coins for this spin");
    addChild(offer, kAdvertDrawOrder);
}

void SlotLayer::watchADCallback(bool completed) {
    // An advert broken off is neither counted nor paid for with a spin.
    if (!completed || !slot_) return;
    RewardAD* adverts = RewardAD::sharedRewardAD();
    adverts->setnoCoinSpinWatchADCount(adverts->getnoCoinSpinWatchADCount() + 1);
    slot_->setNextSpinPaidByAdvert(true);
    // Nothing else on the screen changes: the words say what the advert paid.
    popNote(kAdvertSpinNote, Color3B(255, 214, 0), Color3B(40, 12, 60));
}

void SlotLayer::openChestWatchADCallback(bool completed) {
    RewardAD* adverts = RewardAD::sharedRewardAD();
    // Just a finished advert counts, but the machine hears of both outcomes, because its chest
    // waits for an answer either way.
    if (completed) adverts->setopenChestWatchADCount(adverts->getopenChestWatchADCount() + 1);
    if (slot_) slot_->openChestWatchADComplete(completed);
}

void SlotLayer::reportSpinToHost() {
    StoreController::easyJavaCall("on_slot_spin_over");
}

// ---- Lucky Mode ---------------------------------------------------------------------------

void SlotLayer::resetMatchClock(float seconds, std::function<void()> onTimeUp) {
    if (!matchClick_) return;
    matchClick_->setCallback(std::move(onTimeUp));
    // The clock is set to its full time and paused at once. It starts to run with
    // resumeMatchClock, or with onShown once the run has started.
    matchClick_->startCountDown(seconds, seconds);
    matchClick_->setPause(true);
}

void SlotLayer::pauseMatchClock() {
    if (matchClick_) matchClick_->setPause(true);
}

void SlotLayer::resumeMatchClock() {
    if (matchClick_) matchClick_->setPause(false);
}

void SlotLayer::showAskUserName() {
    AskUserNameLayer* ask = AskUserNameLayer::create(false, false);
    if (!ask) return;
    waitingLayer_ = ask;
    addChild(ask, kDialogDrawOrder);
    // The state changes only when the question is really on the screen; if the layer could not be
    // made, the machine stays as it was.
    if (slot_) slot_->changeState2(SlotAskUserName);
}

void SlotLayer::showRankingList() {
    WaitingLayer* waiting = WaitingLayer::create(2);
    if (!waiting) return;
    waitingLayer_ = waiting;
    addChild(waiting, kDialogDrawOrder);
    // The list stands over a finished run, so the buttons go off with it.
    slotSpinDisableButtons();
}

// ==== Win presentation ======================================================================

void SlotLayer::decorateSpinResult(SpinResult* result) {
    // The previous grid's lines have blinked out by now; they leave with their result.
    for (auto& line : lines_) line->removeFromParent(true);
    // Cleared even when there is no new result, so no line of an older grid is left on the screen.
    lines_.clear();
    if (!result || !result->getlinesArray()) return;
    for (const auto& entry : *result->getlinesArray()) {
        auto* line = dynamic_cast<LineResult*>(entry.get());
        if (!line || line->getwinType() == LineWinNone) continue;
        // One point for each symbol that has a sprite, in the order of the line's symbols, which
        // is the order the line is drawn in.
        Array* points = Array::create();
        if (Array* symbols = line->getsymbolsArray())
            for (const auto& object : *symbols)
                if (auto* symbol = dynamic_cast<Symbol*>(object.get()); symbol && symbol->getsprite())
                    points->addObject(LineSprite::pointEntry(symbol->getsprite()->getPosition()));
        LineSprite* sprite = LineSprite::makewithPointArray(points, line->getlineID(), slot_.get());
        // The line starts hidden. The result gets a pointer to it, so that whoever shows the win
        // can make it visible, and lines_ keeps it until the next grid.
        sprite->setVisible(false);
        addChild(sprite, kLineDrawOrder);
        line->setlineSprite(sprite);
        lines_.emplace_back(sprite);
    }
}

void SlotLayer::showCoinShower(int coins) {
    if (coinShower_) coinShower_->startAnimation(coins);
}

LayerColor* SlotLayer::FiveInARowAnimation() {
    // Built at the first five in a row and kept, so later ones use the same banner again.
    if (!fiveInARow_) fiveInARow_ = FiveInARowBanner::build();
    return fiveInARow_.get();
}

void SlotLayer::showFiveInARow() {
    AudioEngine::shared().playEffect("five_in_a_row.wav");
    AudioEngine::shared().playEffect("5_in_row_voice.wav");
    FiveInARowBanner::show(FiveInARowAnimation(), this);
}

void SlotLayer::showBigWin(double coins) {
    if (!bigWin_) return;
    // The coins are cut to whole ones for the show. When it closes, the callback set in
    // initAnimation moves the machine on, so the cycle waits for it.
    bigWin_->setWinCoins(static_cast<int>(coins));
    bigWin_->animationStart();
}

void SlotLayer::pushBonusGame(int numOfBonus) {
    if (routes().toBonusGame) routes().toBonusGame(numOfBonus);
}

// ==== Life cycle ============================================================================

void SlotLayer::onEnter() {
    // Runs each time the scene comes up, also after a pushed scene is gone, and is undone step by
    // step in onExit. update therefore runs only while the screen is up.
    scheduleUpdate();
    Director::shared().getKeypadDispatcher().addDelegate(this);
}

void SlotLayer::onExit() {
    Director::shared().getKeypadDispatcher().removeDelegate(this);
    unscheduleUpdate();
    // Leaving for a pushed scene counts too: autoplay ends, and the director goes back to its
    // normal pace for the scene that follows.
    if (pace_) pace_->screenExited();
}

void SlotLayer::update(float dt) {
    if (pace_) pace_->update(dt);
}

void SlotLayer::onShown() {
    updateUI();
    // Music switched off stays off on the machines too.
    if (slot_ && !ZephConfig::sharedConfig()->getMusicOff())
        AudioEngine::shared().playBackgroundMusic(slot_->machineFile("slot_bgm.mp3"), true);
    // What follows concerns the match alone.
    if (playType_ != PlayTypeLuckyMode) return;
    User* user = profile();
    if (user && user->getisFirstPlayMatchMode()) {
        if (MatchModeHelpLayer* help = MatchModeHelpLayer::create()) addChild(help, 10);
        // Cleared and saved at once, so the help does not come up again even if the game is closed
        // before it is read.
        user->setisFirstPlayMatchMode(false);
        Game::sharedGame()->save();
    }
    // Lets the clock go on after a visit to another scene, but not before the run has started or
    // after its time is up.
    if (matchClick_ && slot_ && slot_->getIsMatchModeStart() && !slot_->getIsMatchModeTimeUp())
        matchClick_->setPause(false);
}

void SlotLayer::leaveMachine(int slotID) {
    // The links back to this screen are cut before the route is taken, since the screen may be on
    // its way out from then on.
    releaseDialogs();
    if (bonusPool_) bonusPool_->releaseObject();
    // waitingLayer_ can hold the name question as well as the ranking list, and it is the ranking
    // list that needs releasing.
    if (auto* waiting = dynamic_cast<WaitingLayer*>(waitingLayer_.get())) waiting->releaseObject();
    if (routes().toLobby) routes().toLobby(slotID);
    AudioEngine::shared().stopBackgroundMusic();
}

// Runs from leaveMachine and again from the destructor, so it has to bear being called twice. The
// second call covers a screen that goes without leaveMachine.
void SlotLayer::releaseDialogs() {
    for (TipsLayer* dialog : {gemsDialog_.get(), infoDialog_.get(), quitDialog_.get(), puzzleTipsDialog_.get(),
                              poolWinDialog_.get(), slotLevelDialog_.get()})
        if (dialog) dialog->setAllCallbackNULL();
    if (boosterDialog_) boosterDialog_->detach();
    if (matchClick_) matchClick_->releaseObject();
}

SlotLayer::~SlotLayer() {
    // First of all, because PlayPace holds a reference to this screen and its destructor puts the
    // director's pace back.
    pace_.reset();
    if (autoplayPanel_) autoplayPanel_->removeFromParent(true);
    autoplayPanel_ = nullptr;
    releaseDialogs();
    // Cleared only if it is still this machine: another screen may have set its own before this
    // one was destroyed.
    if (Game::sharedGame()->getCurSlot() == slot_.get()) Game::sharedGame()->setCurSlot(nullptr);
    for (auto& line : lines_) line->removeFromParent(true);
    lines_.clear();
    if (fiveInARow_) fiveInARow_->removeAllChildren(true);
    // The machine draws into this screen; it goes first, while the screen still stands.
    if (slot_) slot_->setSlotLayer(nullptr);
    slot_ = nullptr;
    // The children go while the members still hold their references; the dialogs and animations
    // are let go one by one after that.
    removeAllChildren(true);
    boosterDialog_ = nullptr;
    levelUpDialog_ = nullptr;
    gemsDialog_ = infoDialog_ = quitDialog_ = puzzleTipsDialog_ = poolWinDialog_ = slotLevelDialog_ = nullptr;
    notifactionBox_ = nullptr;
    buyView_ = nullptr;
    matchClick_ = nullptr;
    coinShower_ = nullptr;
    bigWin_ = nullptr;
    // Frames before textures: a frame keeps its texture in use, so the texture can be dropped only
    // after the frame is gone.
    SpriteFrameCache::shared().removeUnusedSpriteFrames();
    TextureCache::shared().removeUnusedTextures();
}
