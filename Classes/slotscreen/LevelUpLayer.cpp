/*
 * Builds the level-up dialog, fills it for a level and decides how it is left. setInfo() stores
 * the coins that the offer text and the second payment read later, so it has to run before the
 * player leaves. The button and the back key both go through actionBackGame(), which either lays
 * the advert offer over the dialog and stays, or refreshes the game's displays and closes.
 * Refusing the offer closes too; watching it passes the dialog to RewardAD, and
 * levelupWatchADCallback() takes the result, pays and leaves the dialog open.
 */
#include "Classes/slotscreen/LevelUpLayer.h"

#include <string>

#include "Classes/content/CommonUtility.h"
#include "Classes/core/Game.h"
#include "Classes/core/GameDataManager.h"
#include "Classes/core/User.h"
#include "Classes/store/RewardAD.h"
#include "Classes/store/WatchADTipsLayer.h"
#include "Classes/ui/ButtonCallback.h"
#include "Classes/ui/DialogMenu.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/TextureCache.h"

namespace {

// One turn of each shine: degrees and seconds.
constexpr float kShineTurn[3][2] = {{360, 5}, {-360, 15}, {360, 8}};

// A missing picture is logged and replaced by an empty sprite, so buildUI() and setInfo() can use
// the pointers unchecked.
engine::Sprite* picture(const char* name) {
    engine::Sprite* sprite = engine::Sprite::createFromFrameOrFile(name);
    if (!sprite) {
        engine::log("LevelUpLayer::buildUI no picture %s", name);
        sprite = engine::Sprite::create();
    }
    return sprite;
}

}  // namespace

LevelUpLayer::LevelUpLayer() : NoTouchLayer(engine::Color4B(0, 0, 0, 180)) {}

// The dialog is autoreleased before buildUI(), so the null return leaks nothing; a caller that
// wants to keep the result must retain it or add it to a node.
LevelUpLayer* LevelUpLayer::make() {
    auto* dialog = new LevelUpLayer();
    dialog->autorelease();
    if (!dialog->buildUI()) return nullptr;
    return dialog;
}

bool LevelUpLayer::buildUI() {
    using namespace engine;
    setName("levelUpDialog");
    // The back key is its back button (which may offer the advert first).
    setBackKeyAction([this] { actionBackGame(nullptr); });
    const Size win = Director::shared().getWinSize();
    Node* box = Node::create();
    box->setContentSize({960, 640});
    // The layout is written for a 960 x 640 box, centred across the window: a window 1136 wide
    // puts its left edge at 88.
    box->setPosition((win.width - 960) / 2, 0);
    addChild(box);

    const Vec2 left(250, 330);
    for (int i = 0; i < 3; ++i) {
        shines_[i] = picture("shine.png");
        shines_[i]->setPosition(left);
        box->addChild(shines_[i], 0);
    }
    Sprite* shineBg = picture("ShineBg.png");
    shineBg->setPosition(left);
    box->addChild(shineBg, 1);
    Sprite* levelBg = picture("LevelUpBg.png");
    levelBg->setPosition(left);
    box->addChild(levelBg, 2);
    levelLabel_ = GlyphLabel::create("99", "LevelUpFont.png", 114, 150, '0');
    if (levelLabel_) {
        levelLabel_->setName("levelUpLevel");
        levelLabel_->setScale(0.65f);
        levelLabel_->setPosition(left.x, left.y - 10);
        box->addChild(levelLabel_, 3);
    }

    Sprite* panel = picture("DialogBg.png");
    panel->setScale(0.74f);
    panel->setPosition(680, 320);
    box->addChild(panel, 1);
    const Size p = panel->getContentSize();
    // The parts are children of the box and not of the scaled panel, so their places come from the
    // panel's size on screen. A picture 500 wide shows 370 wide, and its left edge is 680 - 185 =
    // 495.
    const float panelW = p.width * 0.74f, panelH = p.height * 0.74f;
    const float panelLeft = 680 - panelW / 2, panelBottom = 320 - panelH / 2;
    Sprite* word = picture("WordLevelupBonus.png");
    word->setPosition(680, panelBottom + 0.80f * panelH);
    box->addChild(word, 2);
    Sprite* coin = picture("LevelUpCoinIcon.png");
    coin->setPosition(panelLeft + 0.28f * panelW, panelBottom + 0.56f * panelH);
    box->addChild(coin, 2);
    coinsLabel_ = Label::create("450", "Helvetica-Bold", 45);
    coinsLabel_->setName("levelUpCoins");
    coinsLabel_->setColor(Color3B(255, 255, 0));
    coinsLabel_->setAnchorPoint({0, 0.5f});
    coinsLabel_->setPosition(panelLeft + 0.42f * panelW, panelBottom + 0.56f * panelH);
    box->addChild(coinsLabel_, 2);
    icon_ = picture("None.png");
    icon_->setName("levelUpMachineIcon");
    icon_->setPosition(panelLeft + 0.28f * panelW, panelBottom + 0.33f * panelH);
    box->addChild(icon_, 2);
    caption_ = Label::create("IS UNLOCKED", "Helvetica-Bold", 35);
    caption_->setName("levelUpUnlocked");
    caption_->setColor(Color3B(57, 181, 74));
    caption_->setAnchorPoint({0, 0.5f});
    caption_->setPosition(panelLeft + 0.42f * panelW, panelBottom + 0.33f * panelH);
    box->addChild(caption_, 2);
    if (DialogMenu* back =
            UtilityTools::createDialogButton("ButtonBackGame.png", this, &LevelUpLayer::actionBackGame)) {
        back->getChildren().front()->setName("levelUpBack");
        back->setPosition(panelLeft + 0.74f * panelW, panelBottom + 0.17f * panelH);
        box->addChild(back, 3);
    }
    return true;
}

void LevelUpLayer::setInfo(int level, int coins, int unlockIndex) {
    using namespace engine;
    if (levelLabel_) levelLabel_->setString(std::to_string(level));
    coinsLabel_->setString(std::to_string(coins));
    bonusCoins_ = coins;
    for (int i = 0; i < 3; ++i) {
        // The dialog can be filled again for a later level; without the stop, a second endless
        // turn would be added to the first and the shines would spin at double speed.
        shines_[i]->stopAllActions();
        // The table has degrees before seconds while RotateBy takes the seconds first, hence index
        // 1 before 0. The speeds come to 72, -24 and 45 degrees a second.
        shines_[i]->runAction(RepeatForever::create(RotateBy::create(kShineTurn[i][1], kShineTurn[i][0])));
    }
    GameDataManager* registry = GameDataManager::sharedGameDataManager();
    engine::Array* order = registry ? registry->getSlotBaseOrder() : nullptr;
    // Positions count from 1: with 12 machines, 12 is the last valid one and reads entry 11. The
    // -1 for "nothing unlocked", a 0 or a missing list hides the caption and ends the filling.
    if (unlockIndex < 1 || !order || unlockIndex > static_cast<int>(order->count())) {
        caption_->setVisible(false);
        return;
    }
    const engine::Dictionary* entry = order->dictionaryAt(static_cast<size_t>(unlockIndex - 1));
    const engine::String* id = entry ? entry->valueForKey("slotID") : nullptr;
    // A missing entry or id becomes 0, which the next test turns away together with machines that
    // are not installed.
    const int slotID = id ? id->intValue() : 0;
    if (slotID < 1 || !registry->getisInstalledWithID(slotID)) {
        caption_->setVisible(false);
        return;
    }
    caption_->setVisible(true);
    if (Texture* texture = TextureCache::shared().addImage(slotFilePath("SlotLoadingIcon.png", slotID))) {
        icon_->setTexture(texture);
        icon_->setScale(0.5f);
    }
}

void LevelUpLayer::actionBackGame(engine::Ref*) {
    RewardAD* adverts = RewardAD::sharedRewardAD();
    // Once an advert has reported back, offerUsed_ is set and the next press goes straight to
    // closing. The same happens when no advert is loaded or no offer layer comes back, so the
    // player is not held in the dialog.
    if (!offerUsed_ && adverts->isADLoaded()) {
        // Both lambdas hold this dialog as a plain pointer; the offer becomes its child and is
        // shown above the rest of it.
        WatchADTipsLayer* offer =
            adverts->buildWatchADTipsLayer(RewardADLevelUp, ButtonCallback::createUnretained([this] { refuseOffer(); }),
                                           ButtonCallback::createUnretained([this] { watchOffer(); }));
        if (offer) {
            offer->setPrizeText("Your bonus: " + std::to_string(bonusCoins_) + (bonusCoins_ == 1 ? " coin" : " coins"));
            addChild(offer, kOfferDrawOrder);
            return;
        }
    }
    Game::sharedGame()->refreshAllUIs();
    engine::AudioEngine::shared().playEffect("button.wav");
    close();
}

void LevelUpLayer::refuseOffer() {
    RewardAD::sharedRewardAD()->cleanWatchADTipsLayer();
    Game::sharedGame()->refreshAllUIs();
    close();
}

void LevelUpLayer::watchOffer() {
    RewardAD::sharedRewardAD()->levelupWatchAD(this);
    RewardAD::sharedRewardAD()->cleanWatchADTipsLayer();
}

void LevelUpLayer::levelupWatchADCallback(bool completed) {
    // Set before the test, so an advert that was broken off uses up the offer as well.
    offerUsed_ = true;
    if (!completed) return;
    // Pays the sum setInfo() was given. The machine has paid it once already, so a bonus of 450
    // brings 900 in total.
    if (User* user = Game::sharedGame()->getUser()) user->earnCoins(bonusCoins_);
    Game::sharedGame()->refreshUserLabel();
}

void LevelUpLayer::close() {
    // Leaving the parent may drop the last reference while a method of the dialog is still
    // running; `keep` holds it until close() returns. Callers must not use members after that.
    engine::RefPtr<LevelUpLayer> keep(this);
    removeFromParent(true);
}
