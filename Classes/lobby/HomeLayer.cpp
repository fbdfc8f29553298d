/*
 * Builds the lobby and keeps its balances, machine cards and free bonus in step with the user and
 * the saved settings. create builds the nodes first, then fills them and starts a one-second tick
 * for the background sparkle. The bonus follows from the last bonus time in ZephConfig:
 * refreshBonusState turns it into a running countdown or a bouncing collect button, and collecting
 * stamps a new time. Settings, shop, ranking list and offers are kept in members and put above the
 * lobby on demand. Leaving stops the clock, the timers and the offers before the nodes go.
 */
#include "Classes/lobby/HomeLayer.h"

#include <cstdio>
#include <string>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/core/ZephConfig.h"
#include "Classes/lobby/SettingLayer.h"
#include "Classes/lobby/SlotScrollView.h"
#include "Classes/lobby/TurnTableLayer.h"
#include "Classes/store/BuyLayer.h"
#include "Classes/store/NewbiePackerLayer.h"
#include "Classes/store/PromotionsLayer.h"
#include "Classes/ui/Click.h"
#include "Classes/ui/DialogKeys.h"
#include "Classes/ui/UtilityTools.h"
#include "bridge/StoreController.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/GlyphLabel.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

namespace {

constexpr const char* kMusic = "GameHallMusic.mp3";
constexpr const char* kBackgroundKey = "HomeLayer::backgroundAnimation";
// Marks the bounce on the collect button, so it can be found and stopped without keeping a pointer
// to the action.
constexpr int kBounceTag = 6101;
constexpr float kTopBarHeight = 90;
constexpr float kBottomBarY = 50;
constexpr float kExpBarX = 230;  // beside the level ball, whatever the width

// Only a plain "false" hides the button: a host that does not know the question keeps it.
bool hostHasMoreApps() {
    return StoreController::easyJavaStringCall("has_more_apps") != "false";
}

// A static inside the function exists from the first call on, so a maker can be registered however
// early that happens. It starts empty, and renameActionLearderBoard tests for that.
HomeLayer::RankingListMaker& rankingListMaker() {
    static HomeLayer::RankingListMaker maker;
    return maker;
}

void pressSound() {
    engine::AudioEngine::shared().playEffect("button.wav");
}

// Gives null when the picture cannot be found; callers test the result and build the rest of the
// lobby without it.
engine::Sprite* picture(const char* name) {
    return engine::Sprite::createFromFrameOrFile(name);
}

engine::ProgressBar* bar(const char* name) {
    engine::Sprite* fill = picture(name);
    return fill ? engine::ProgressBar::create(fill) : nullptr;
}

// Bouncing between 1.15 and 1.05 while the bonus waits to be collected.
engine::Action* bounce() {
    // Each half takes 0.5 seconds, so one round lasts a second. ScaleTo works with absolute sizes,
    // so only the first round starts from the button's normal size and later ones start from 1.05.
    auto* action = engine::RepeatForever::create(engine::Sequence::create(
        {engine::EaseBounceOut::create(engine::ScaleTo::create(0.5f, 1.15f)), engine::ScaleTo::create(0.5f, 1.05f)}));
    // The tag sits on the outer repeat because that is the action the button runs, and the one a
    // search by tag finds.
    action->setTag(kBounceTag);
    return action;
}

}  // namespace

// One maker serves every lobby. Until it is set, the ranking button only writes a log line and
// plays its sound.
void HomeLayer::setRankingListMaker(RankingListMaker maker) {
    rankingListMaker() = std::move(maker);
}

HomeLayer::HomeLayer() = default;

HomeLayer::~HomeLayer() {
    // Another lobby may already have registered itself as the current one, so the entry is cleared
    // only while it still names this object.
    if (Game::sharedGame()->getCurHomeLayer() == this) Game::sharedGame()->setCurHomeLayer(nullptr);
    // The clock's callback captures this layer, so the clock is released before anything the
    // callback would touch goes away.
    if (bonusClock_) bonusClock_->releaseObject();
    for (OfferLayer* offer : {static_cast<OfferLayer*>(newbiePack_.get()), static_cast<OfferLayer*>(promotion1_.get()),
                              static_cast<OfferLayer*>(promotion2_.get())})
        if (offer) offer->releaseObject();
    removeAllChildren();
    bonusClock_ = nullptr;
    slotScrollView_ = nullptr;
    buyView_ = nullptr;
    rankingList_ = nullptr;
    settingLayer_ = nullptr;
    newbiePack_ = nullptr;
    promotion1_ = nullptr;
    promotion2_ = nullptr;
    // The caches let go only of pictures nobody holds. The children and the kept views therefore
    // have to be gone first, or the lobby's own pictures would still count as used.
    engine::SpriteFrameCache::shared().removeUnusedSpriteFrames();
    engine::TextureCache::shared().removeUnusedTextures();
}

engine::Scene* HomeLayer::scene() {
    engine::Scene* scene = engine::Scene::create();
    HomeLayer* home = create();
    if (home) {
        scene->addChild(home);
        Game::sharedGame()->setCurHomeLayer(home);
    }
    return scene;
}

// Registers the lobby as the current one itself, so code that asks Game for it finds it even when
// the layer was not made through scene().
HomeLayer* HomeLayer::create() {
    auto* home = engine::autoreleased(new HomeLayer());
    // Missing pictures are logged and the lobby is returned all the same, with gaps where they
    // belong.
    if (!home->buildUI()) engine::log("HomeLayer::create the lobby is missing some of its pictures");
    home->refreshTopUIOnly();
    home->slotScrollView_->updateUI();
    // A plain pointer is enough in the callback, because the timer belongs to the very node it
    // points to; releaseObject ends it along with the other timers.
    home->schedule([home](float) { home->addBackgroundSprites(); }, kBackgroundKey, 1.0f);
    Game::sharedGame()->setCurHomeLayer(home);
    return home;
}

// ==== Building ================================================================================

engine::Menu* HomeLayer::addButton(engine::Node* parent, const char* image, void (HomeLayer::*action)(engine::Ref*),
                                   const char* name, const engine::Vec2& position, int z) {
    // The menu is the handle the callers get: they scale, hide and animate it. The button inside
    // carries the bare name and the menu the longer one, for example "settings" inside
    // "settingsMenu".
    engine::Menu* menu = UtilityTools::createButton(image, this, action);
    if (!menu) return nullptr;
    menu->setName(std::string(name) + "Menu");
    menu->getChildren().front()->setName(name);
    menu->setPosition(position);
    parent->addChild(menu, z);
    return menu;
}

bool HomeLayer::buildUI() {
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    const float W = visible.width, H = visible.height;
    setContentSize(visible);
    bool complete = true;

    // Only a screen wider than 1136 tries the wide picture. When that is missing, or the screen is
    // narrower, the 1136 JPG is tried and then the PNG.
    engine::Sprite* background = W > 1136 ? engine::Sprite::create("HomeSceneBg1344.jpg") : nullptr;
    if (!background) background = engine::Sprite::create("HomeSceneBg1136.jpg");
    if (!background) background = engine::Sprite::create("HomeSceneBg1136.png");
    if (background) {
        background->setName("homeBackground");
        background->setPosition(W / 2, H / 2);
        addChild(background, 0);
    } else {
        complete = false;
    }

    buildTopBar(W, H);
    buildBottomBar(W);
    buildBonus(W, H);

    slotScrollView_ = SlotScrollView::make(this);
    // Made once and kept for the lobby's whole life; actionSetting only adds it to the screen. The
    // back-key callback below uses a plain pointer, since a counted reference to the layer inside
    // its own callback would keep it alive for good.
    settingLayer_ = SettingLayer::make();
    // The back key closes the settings as their close button does.
    if (SettingLayer* settings = settingLayer_.get())
        settings->setBackKeyAction([settings] { settings->closeView(nullptr); });
    newbiePack_ = NewbiePackerLayer::make();
    promotion1_ = PromotionsLayer::make(1);
    promotion2_ = PromotionsLayer::make(2);
    // Has to follow buildBonus, since it drives the clock and the collect button made there.
    refreshBonusState();
    // Only the background, the coin balance and the collect button decide the result; other
    // missing pictures go unreported.
    return complete && coinLabel_ && collectButton_;
}

void HomeLayer::buildTopBar(float W, float H) {
    // The shared centre line of the top row. On a screen 640 high it is 640 - 45 + 4 = 599.
    const float y = H - kTopBarHeight / 2 + 4;
    if (engine::Sprite* top = picture("HomeSceneTopBar1136.png")) {
        top->setAnchorPoint({0.5f, 1});
        top->setPosition(W / 2, H);
        // Stretched in width only: a picture 1136 wide on a screen 1344 wide is scaled by about
        // 1.18 and keeps its height.
        top->setScaleX(W / top->getContentSize().width);
        addChild(top, 2);
    }

    if (engine::Sprite* ball = picture("LevelBallBg.png")) {
        ball->setPosition(58, y);
        addChild(ball, 3);
    }
    // The font picture is cut into cells of 47 by 68 starting at '0', so the text has to be
    // digits. At scale 0.32 a digit comes out about 22 high.
    levelLabel_ = engine::GlyphLabel::create("1", "HomeSceneLevelFont.png", 47, 68, '0');
    if (levelLabel_) {
        levelLabel_->setName("levelNumber");
        levelLabel_->setScale(0.32f);
        levelLabel_->setAnchorPoint({0.5f, 0.5f});
        levelLabel_->setPosition(58, y);
        addChild(levelLabel_, 4);
    }
    // The bar's frame is the game's standard progress frame.
    if (engine::Sprite* frame = picture("DownloadProgressBarBg.png")) {
        frame->setPosition(kExpBarX, y);
        addChild(frame, 2);
    }
    // Shares the frame's position and z value, so it is added after the frame to lie on top of it.
    expBar_ = bar("LevelProgressBar.png");
    if (expBar_) {
        expBar_->setName("expBar");
        expBar_->setPosition(kExpBarX, y);
        addChild(expBar_, 2);
    }

    // Builds an icon with its number 110 to the right. A missing icon still leaves the number; a
    // missing font gives null, which refreshTopUIOnly allows for.
    auto balance = [&](const char* icon, const char* name, float x) {
        if (engine::Sprite* sprite = picture(icon)) {
            sprite->setScale(0.8f);
            sprite->setPosition(x - 110, y);
            addChild(sprite, 3);
        }
        engine::GlyphLabel* label = engine::GlyphLabel::create("0", "CoinNumberFont.png", 92, 120, '0');
        if (!label) return label;
        label->setName(name);
        label->setScale(0.257f);
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(x, y);
        addChild(label, 2);
        return label;
    };
    // Coins keep their distance from the middle and gems from the right edge, so the space between
    // them grows with the screen.
    coinLabel_ = balance("GoldenCoin.png", "coinBalance", W / 2 + 40);
    addButton(this, "BuyButton.png", &HomeLayer::actionBuyCoins, "buyCoins", {W / 2 + 160, y}, 2);
    gemLabel_ = balance("GreenJewel.png", "gemBalance", W - 190);
    addButton(this, "BuyButton.png", &HomeLayer::actionBuyGems, "buyGems", {W - 60, y}, 2);
}

void HomeLayer::buildBottomBar(float W) {
    if (engine::Sprite* bottom = picture("HomeSceneBottomBarAndroid.png")) {
        bottom->setAnchorPoint({0.5f, 0});
        bottom->setPosition(W / 2, 0);
        addChild(bottom, 2);
    }
    // Both pieces are measured from the middle. On a screen 1136 wide their centres are at 203 and
    // 933, and the settings and free-coins buttons land at 63 and 255.
    const float leftX = W / 2 - 365, rightX = W / 2 + 365;
    if (engine::Sprite* left = picture("HomeSceneBottomBarBg1.png")) {
        left->setPosition(leftX, kBottomBarY - 4);
        addChild(left, 2);
    }
    if (engine::Sprite* right =
            picture(UtilityTools::getScreenRatio() ? "HomeSceneBottomBarBg2FS.png" : "HomeSceneBottomBarBg2.png")) {
        right->setPosition(rightX, kBottomBarY - 4);
        addChild(right, 2);
    }
    addButton(this, "SettingButton.png", &HomeLayer::actionSetting, "settings", {leftX - 140, kBottomBarY - 4}, 2);
    addButton(this, "FreeCoinsButton.png", &HomeLayer::actionFreeCoins, "freeCoins", {leftX + 52, kBottomBarY - 4}, 2);
    // A host with no page of more games (it answers "has_more_apps" with "false") gets no
    // button that would do nothing; the ranking button then stands alone in its piece.
    const bool moreApps = hostHasMoreApps();
    engine::Menu* more = moreApps ? addButton(this, "GameCenterButton.png", &HomeLayer::actionMoreApps, "moreApps",
                                              {rightX - 98, kBottomBarY - 4}, 2)
                                  : nullptr;
    // With both buttons on a screen 1136 wide, more apps stands at 835 and ranking at 1031; alone,
    // ranking takes the centre at 933.
    engine::Menu* ranking = addButton(this, "RankingButton.png", &HomeLayer::actionRanking, "ranking",
                                      {moreApps ? rightX + 98 : rightX, kBottomBarY - 4}, 2);
    for (engine::Menu* menu : {more, ranking})
        if (menu) menu->setScale(0.96f);
}

void HomeLayer::buildBonus(float W, float) {
    const float x = W / 2;
    if (engine::Sprite* panel = picture("BonusBg.png")) {
        panel->setPosition(x, kBottomBarY - 2);
        addChild(panel, 2);
    }
    bonusBar_ = bar("BonusProgressBar.png");
    if (bonusBar_) {
        bonusBar_->setName("bonusBar");
        bonusBar_->setPosition(x, kBottomBarY - 8);
        addChild(bonusBar_, 2);
    }
    bonusCountdown_ = engine::Label::create("00:00", "Helvetica-Bold", 40);
    bonusCountdown_->setName("bonusCountdown");
    bonusCountdown_->setScale(0.6f);
    bonusCountdown_->setPosition(x, kBottomBarY - 8);
    addChild(bonusCountdown_, 2);
    bonusClock_ = Click::makeWithLabel(bonusCountdown_, bonusBar_);
    // The clock reports the end of the wait by itself, so the button appears without anyone
    // calling refreshBonusState. The callback holds this layer as a plain pointer, which is why
    // leaving the lobby releases the clock.
    bonusClock_->setCallback([this] { showCollectButton(); });

    collectButton_ = addButton(this, "CollectBonusButton.png", &HomeLayer::actionCollectBonus, "collectBonus",
                               {x, kBottomBarY - 4}, 3);
    // Lies over the countdown at almost the same spot, so it stays hidden until the wait is known
    // to be over.
    if (collectButton_) collectButton_->setVisible(false);
}

// ==== Refreshing ==============================================================================

void HomeLayer::refreshTopUIOnly() {
    User* user = Game::sharedGame()->getUser();
    // Before a user exists the labels keep the placeholder texts they were built with.
    if (!user) return;
    char text[64];
    if (levelLabel_) levelLabel_->setString(std::to_string(user->getUserLevel()));
    // Coins are held as a double. This format writes them without a decimal point or exponent,
    // which suits a font made of digits, and snprintf cuts the text at 63 characters to fit the
    // buffer.
    std::snprintf(text, sizeof text, "%0.0f", user->getUserCoins());
    if (coinLabel_) coinLabel_->setString(text);
    if (gemLabel_) gemLabel_->setString(std::to_string(user->getGems()));
    const double total = user->curLevelTotalExp();
    // A level with no experience total shows an empty bar, and the test also avoids dividing by
    // zero. With 250 of 1000 the bar stands at 25 percent.
    if (expBar_) expBar_->setPercentage(total > 0 ? static_cast<float>(user->curLevelExp() / total * 100) : 0);
}

void HomeLayer::updateUI() {
    refreshTopUIOnly();
    if (slotScrollView_) slotScrollView_->updateUI();
}

void HomeLayer::reloadSlotCard(int slotID) {
    if (slotScrollView_) slotScrollView_->reloadSlotCard(slotID);
}

void HomeLayer::setSlotDownloadProgress(int slotID, int percent) {
    if (slotScrollView_) slotScrollView_->setDownloadProgress(slotID, percent);
}

void HomeLayer::showSlotDownloadFailed(int slotID) {
    if (slotScrollView_) slotScrollView_->showDownloadFailed(slotID);
}

void HomeLayer::refreshBonusClick() {
    refreshBonusState();
}

void HomeLayer::refreshBonusState() {
    // The state is worked out anew from the stored time and the clock at each call, so this can
    // run at any moment. It ends in one of three ways: ready, still waiting, or a stored time that
    // lies in the future.
    ZephConfig* config = ZephConfig::sharedConfig();
    const long long now = static_cast<long long>(engine::Clock::now());
    const long long elapsed = now - config->getLastBonusTime();
    if (elapsed >= kBonusReadySeconds) {
        // Stops a countdown that may still be running from an earlier call, now that the button
        // takes its place.
        if (bonusClock_) bonusClock_->setPause(true);
        showCollectButton();
        return;
    }
    bonusReady_ = false;
    if (collectButton_) {
        // The bounce is stopped before the size is reset, because a running action would scale the
        // button again at the next frame.
        collectButton_->stopActionByTag(kBounceTag);
        collectButton_->setScale(1);
        collectButton_->setVisible(false);
    }
    if (elapsed >= 0) {
        // The clock gets the time left and the whole wait. With a wait of 10800 seconds and the
        // last bonus an hour ago, it starts at 7200 of 10800.
        if (bonusClock_) bonusClock_->startCountDown(static_cast<int>(kBonusWaitSeconds - elapsed), kBonusWaitSeconds);
        return;
    }
    // The stored time lies ahead of the clock (it was turned back): count again from
    // three hours before now, and keep that at once.
    config->setLastBonusTime(now - kBonusWaitSeconds);
    config->saveState();
    if (bonusClock_) bonusClock_->startCountDown(kBonusWaitSeconds, kBonusWaitSeconds);
}

void HomeLayer::showCollectButton() {
    bonusReady_ = true;
    if (!collectButton_) return;
    collectButton_->setVisible(true);
    // Both the clock and refreshBonusState can lead here, in turn or repeatedly. The tag test
    // keeps a second bounce from being laid over the first.
    if (!collectButton_->getActionByTag(kBounceTag)) collectButton_->runAction(bounce());
}

// Quiets the lobby without taking it apart: nodes and members stay. The collection screen calls it
// before a machine loads, and the destructor repeats the clock and offer steps for a lobby that
// goes without this call.
void HomeLayer::releaseObject() {
    if (bonusClock_) bonusClock_->releaseObject();
    unscheduleAllCallbacks();
    for (OfferLayer* offer : {static_cast<OfferLayer*>(newbiePack_.get()), static_cast<OfferLayer*>(promotion1_.get()),
                              static_cast<OfferLayer*>(promotion2_.get())})
        if (offer) offer->releaseObject();
}

// ==== Showing and leaving =====================================================================

void HomeLayer::onEnter() {
    engine::Director::shared().getKeypadDispatcher().addDelegate(this);
}

bool HomeLayer::keyPressed(engine::Key key) {
    if (key != engine::Key::Left && key != engine::Key::Right) return false;
    // While another key handler is on screen, such as a dialog, the arrows are left unhandled and
    // the cards behind it do not move.
    if (!slotScrollView_ || !DialogKeys::handlersOnScreen(getParent()).empty()) return false;
    // The sound plays only when page answers true, but the key counts as handled either way.
    if (slotScrollView_->page(key == engine::Key::Right ? 1 : -1)) pressSound();
    return true;
}

void HomeLayer::onShown() {
    engine::Layer::onShown();
    if (!ZephConfig::sharedConfig()->getMusicOff()) engine::AudioEngine::shared().playBackgroundMusic(kMusic, true);
    // -1 means no card was asked for. The request is cleared once used, so showing the lobby again
    // leaves the player's scroll position alone.
    if (slotIdToShow_ != -1) {
        if (slotScrollView_) slotScrollView_->scrollToSlotCard(slotIdToShow_);
        slotIdToShow_ = -1;
    }
}

void HomeLayer::onExit() {
    // Pairs with onEnter, so the lobby receives keys only while it is in the scene. The music
    // likewise stops here and starts again in onShown.
    engine::Director::shared().getKeypadDispatcher().removeDelegate(this);
    engine::AudioEngine::shared().stopBackgroundMusic();
    engine::Layer::onExit();
}

void HomeLayer::showNewbiePackOrPromotion() {
    User* user = Game::sharedGame()->getUser();
    if (!user) return;
    const long long since = static_cast<long long>(engine::Clock::now()) - user->getfirstLaunchTime();
    // The starter pack is offered up to and including the last second of its period, and only
    // until it is bought. Afterwards one random bit picks between the two promotions.
    if (since > kStarterPackSeconds || user->getIsBuyNewbiePack() == 1) {
        PromotionsLayer* promotion = (engine::Random::next32() & 1) ? promotion2_.get() : promotion1_.get();
        if (promotion) promotion->popup(this, 5);
        return;
    }
    if (newbiePack_) newbiePack_->popup(this, 5);
}

// ==== Buttons =================================================================================

void HomeLayer::setbuyView(BuyLayer* view) {
    buyView_ = view;
}

void HomeLayer::setrankingList(engine::Node* list) {
    rankingList_ = list;
}

void HomeLayer::actionSetting(engine::Ref*) {
    // The same layer is reused each time, and a node that already has a parent cannot be added
    // again, so a second press while it is open only plays the sound.
    if (settingLayer_ && !settingLayer_->getParent()) addChild(settingLayer_.get(), 5);
    pressSound();
}

void HomeLayer::actionFreeCoins(engine::Ref*) {
    pressSound();
    StoreController::getTapjoyFreeCash();
}

void HomeLayer::actionMoreApps(engine::Ref*) {
    pressSound();
    StoreController::easyJavaCall("showmoreapps");
}

void HomeLayer::renameActionLearderBoard() {
    if (!rankingListMaker()) {
        engine::log("HomeLayer::renameActionLearderBoard no leaderboard in this build");
        return;
    }
    engine::Node* list = rankingListMaker()();
    if (!list) return;
    // The new list is made before the old one is removed. A maker that returns nothing therefore
    // leaves the list on screen as it was, and a successful one never leaves two.
    if (rankingList_ && rankingList_->getParent()) rankingList_->removeFromParent();
    setrankingList(list);
    addChild(list, 4);
}

void HomeLayer::actionRanking(engine::Ref*) {
    renameActionLearderBoard();
    pressSound();
}

void HomeLayer::openShop(bool gems) {
    // Every opening builds a fresh shop, so one still on screen is taken away first. It is gone
    // even if the new one then cannot be built.
    if (buyView_ && buyView_->getLayer()->getParent()) buyView_->getLayer()->removeFromParent();
    BuyLayer* shop = BuyLayer::make();
    if (!shop) {
        engine::log("HomeLayer::openShop the shop could not be built");
        return;
    }
    // BuyLayer is not added itself; its node comes from getLayer. The member is what later lets
    // openShop find this shop and remove it.
    setbuyView(shop);
    addChild(shop->getLayer(), 5);
    if (gems)
        shop->showBuyGemsLayer();
    else
        shop->showBuyCoinsLayer();
    pressSound();
}

void HomeLayer::actionBuyCoins(engine::Ref*) {
    openShop(false);
}

void HomeLayer::actionBuyGems(engine::Ref*) {
    openShop(true);
}

void HomeLayer::actionCollectBonus(engine::Ref*) {
    pressSound();
    if (TurnTableLayer* wheel = TurnTableLayer::make()) {
        addChild(wheel, 5);
        wheel->popup();
    } else {
        engine::log("HomeLayer::actionCollectBonus the wheel could not be built");
    }
    if (collectButton_) collectButton_->setVisible(false);
    ZephConfig* config = ZephConfig::sharedConfig();
    // The wait starts with the press, not when the wheel finishes. Saving at once means a restart
    // during the spin does not bring the bonus back, and refreshBonusState then sees an elapsed
    // time of about zero and starts a full countdown.
    config->setLastBonusTime(static_cast<long long>(engine::Clock::now()));
    config->saveState();
    refreshBonusState();
    if (collectButton_) {
        collectButton_->setScale(1);
        collectButton_->stopActionByTag(kBounceTag);
    }
}

// ==== Background animation ====================================================================

void HomeLayer::addBackgroundSprites() {
    using namespace engine;
    // Runs once a second and adds up to eight short-lived sprites at random places, above the
    // background at z 0 and below the bars at z 2 and higher.
    const Size visible = Director::shared().getVisibleSize();
    const uint32_t width = static_cast<uint32_t>(visible.width), height = static_cast<uint32_t>(visible.height);
    auto r = [] { return Random::next32(); };
    for (int i = 0; i < 8; ++i) {
        const Vec2 at(static_cast<float>(r() % width), static_cast<float>(r() % height));
        // Three of four draws make a bubble and the fourth a star, so on average a tick brings six
        // bubbles and two stars.
        if (r() % 4 != 0) {
            Sprite* bubble = picture("Bubble.png");
            if (!bubble) continue;
            bubble->setPosition(at);
            bubble->setScale(static_cast<float>(r() % 25 + 15) / 100);
            bubble->setOpacity(0);
            // From 0.5 to 1.9 seconds. It times the fade in and the fade out separately, so a
            // bubble lives between 1.0 and 3.8 seconds.
            const float d = static_cast<float>(r() % 15 + 5) / 10;
            const Color3B tint{static_cast<uint8_t>(r() % 255), static_cast<uint8_t>(r() % 255),
                               static_cast<uint8_t>(r() % 255)};
            // Starts invisible, takes on its tint while fading in, then fades out. RemoveSelf has
            // to come last; without it the faded sprites would pile up with every tick.
            bubble->runAction(Sequence::create({Spawn::create({TintTo::create(d, tint), FadeIn::create(d)}),
                                                FadeOut::create(d), RemoveSelf::create()}));
            addChild(bubble, 1);
        } else {
            Sprite* star = picture("StarLight.png");
            if (!star) continue;
            star->setPosition(at);
            star->setRotation(static_cast<float>(r() % 180));
            star->setScale(0.3f);
            star->setOpacity(0);
            // From 5.0 to 14.9 seconds for each half, so a star lives about 10 to 30 seconds and
            // makes two full turns in either half.
            const float d = static_cast<float>(r() % 100 + 50) / 10;
            // From 0 to 0.99, while the star starts at 0.3: some swell as they fade in and others
            // shrink. All of them then move to 0.1 as they fade out.
            const float grow = static_cast<float>(r() % 100) / 100;
            star->runAction(Sequence::create(
                {Spawn::create({ScaleTo::create(d, grow), RotateBy::create(d, 720), FadeIn::create(d)}),
                 Spawn::create({ScaleTo::create(d, 0.1f), RotateBy::create(d, 720), FadeOut::create(d)}),
                 RemoveSelf::create()}));
            addChild(star, 1);
        }
    }
}
