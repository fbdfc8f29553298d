#pragma once
// The lobby: balances, the carousel of machine cards, the timed free bonus and its
// wheel, and the way to the shop, settings, leaderboard, free coins and more apps.
// While it exists it is the game context's current home screen; the package updater
// reaches its cards through it.
//
// The free bonus: the last collection time is ZephConfig's last bonus time. It is
// ready once 10799 whole seconds have passed; otherwise a countdown of the rest of the
// three hours runs. A stored time in the future (the clock was turned back) becomes
// three hours ago, so the countdown starts full.
//
// The more-apps button stands only where the host has more games to show (a host that
// answers "has_more_apps" with "false" has none).
//
// Node names: "homeBackground", "coinBalance", "gemBalance", "levelNumber", "expBar",
// "bonusBar", "bonusCountdown", "collectBonus", "buyCoins", "buyGems", "settings",
// "freeCoins", "moreApps", "ranking", "slotCarousel" (the cards: SlotCard.h).
#include <functional>

#include "Classes/content/SlotUpdate.h"
#include "Classes/core/LobbyOnScreen.h"
#include "Classes/lobby/LeaderboardLobby.h"
#include "engine/scene/KeypadDispatcher.h"
#include "engine/scene/Layer.h"

namespace engine {
class GlyphLabel;
class Label;
class Menu;
class ProgressBar;
class Scene;
class Sprite;
}  // namespace engine

class BuyLayer;
class Click;
class NewbiePackerLayer;
class PromotionsLayer;
class SettingLayer;
class SlotScrollView;

class HomeLayer : public engine::Layer,
                  public LobbyOnScreen,
                  public SlotUpdate::SlotCardView,
                  public LeaderboardLobby,
                  public engine::KeypadDelegate {
public:
    static constexpr int kBonusWaitSeconds = 10800;
    static constexpr int kBonusReadySeconds = 10799;
    static constexpr int kStarterPackSeconds = 432000;

    // A scene holding a new home screen, which becomes the current one.
    static engine::Scene* scene();
    static HomeLayer* create();
    ~HomeLayer() override;
    const char* getTypeName() const override { return "HomeLayer"; }

    // LobbyOnScreen
    void refreshTopUIOnly() override;
    void updateUI() override;
    void refreshBonusClick() override;
    // SlotUpdate::SlotCardView
    void reloadSlotCard(int slotID) override;
    void setSlotDownloadProgress(int slotID, int percent) override;
    void showSlotDownloadFailed(int slotID) override;

    // The carousel scrolls to this machine's card the next time the screen is shown.
    void setSlotIdToShow(int slotID) { slotIdToShow_ = slotID; }
    int getSlotIdToShow() const { return slotIdToShow_; }
    // Stops the bonus countdown and every timer of the screen and lets the offers drop
    // their references; the cards call it just before they leave for a machine.
    void releaseObject();
    // Promotion 1 or 2 after five days or once the starter pack is bought, else the
    // starter pack.
    void showNewbiePackOrPromotion();
    // Opens a new leaderboard as the ranking button does, without the sound.
    void renameActionLearderBoard() override;

    // Button actions.
    void actionSetting(engine::Ref* sender);
    void actionFreeCoins(engine::Ref* sender);
    void actionMoreApps(engine::Ref* sender);
    void actionRanking(engine::Ref* sender);
    void actionBuyCoins(engine::Ref* sender);
    void actionBuyGems(engine::Ref* sender);
    void actionCollectBonus(engine::Ref* sender);

    // The leaderboard screen belongs to the tournament part of the game, which sits
    // above the lobby; it installs how to make one (WaitingLayer mode 1). Without it
    // the ranking button only logs.
    using RankingListMaker = std::function<engine::Node*()>;
    static void setRankingListMaker(RankingListMaker maker);

    BuyLayer* getbuyView() const { return buyView_.get(); }
    void setbuyView(BuyLayer* view);
    engine::Node* getrankingList() const { return rankingList_.get(); }
    void setrankingList(engine::Node* list);

    SlotScrollView* getSlotScrollView() const { return slotScrollView_.get(); }
    Click* getBonusClock() const { return bonusClock_.get(); }
    SettingLayer* getSettingLayer() const { return settingLayer_.get(); }
    NewbiePackerLayer* getNewbiePackerLayer() const { return newbiePack_.get(); }
    PromotionsLayer* getPromotionsLayer(int n) const { return n == 1 ? promotion1_.get() : promotion2_.get(); }
    bool isBonusReady() const { return bonusReady_; }

    // Left and Right page the carousel while no pop-up stands over the lobby.
    bool keyPressed(engine::Key key) override;

    void onEnter() override;
    void onShown() override;
    void onExit() override;

private:
    HomeLayer();
    bool buildUI();
    void buildTopBar(float width, float height);
    void buildBottomBar(float width);
    void buildBonus(float width, float height);
    engine::Menu* addButton(engine::Node* parent, const char* image, void (HomeLayer::*action)(engine::Ref*),
                            const char* name, const engine::Vec2& position, int z);
    void refreshBonusState();
    void showCollectButton();
    void openShop(bool gems);
    void addBackgroundSprites();

    engine::GlyphLabel* coinLabel_ = nullptr;  // children: kept by the scene graph
    engine::GlyphLabel* gemLabel_ = nullptr;
    engine::GlyphLabel* levelLabel_ = nullptr;
    engine::ProgressBar* expBar_ = nullptr;
    engine::ProgressBar* bonusBar_ = nullptr;
    engine::Label* bonusCountdown_ = nullptr;
    engine::Menu* collectButton_ = nullptr;

    engine::RefPtr<Click> bonusClock_;
    engine::RefPtr<SlotScrollView> slotScrollView_;
    engine::RefPtr<SettingLayer> settingLayer_;
    engine::RefPtr<NewbiePackerLayer> newbiePack_;
    engine::RefPtr<PromotionsLayer> promotion1_;
    engine::RefPtr<PromotionsLayer> promotion2_;
    engine::RefPtr<BuyLayer> buyView_;
    engine::RefPtr<engine::Node> rankingList_;
    int slotIdToShow_ = -1;
    bool bonusReady_ = false;
};
