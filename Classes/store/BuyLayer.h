#pragma once
// The shop: one pop-up with a coins page and a gems page of six packs each, over a
// dimmed backdrop that blocks the screen beneath. Pressing a pack asks the host's
// store to buy it; the reward arrives later through the purchase report, not here.
//
// The opener adds getLayer() to its screen at draw order 5 and keeps the BuyLayer
// retained while it is shown; closing (its close button or the back key) only removes
// the layer, so the same shop can be shown again by adding its layer once more. The
// free-coins tab stands on both pages.
//
// Node names: "buyDialog", "buyClose", "buyCoinsTab", "buyGemsTab", "buyFreeCoins",
// "buyCoinsPage", "buyGemsPage", and the packs' tiles (BuyItem).
#include "Classes/store/BuyItem.h"
#include "Classes/ui/NoTouchLayer.h"
#include "engine/core/Ref.h"
#include "engine/scene/MenuItem.h"

class DialogMenu;

class BuyLayer : public engine::Ref {
public:
    // Builds the shop on its coins page and, the first time in this process, sends the
    // host "storeOpening". nullptr when its pictures are missing.
    static BuyLayer* make();
    ~BuyLayer() override;

    NoTouchLayer* getLayer() const { return layer_.get(); }
    void showBuyCoinsLayer();
    void showBuyGemsLayer();
    bool isShowingCoins() const { return showingCoins_; }

    // Button actions, each after "button.wav".
    void actionClose(engine::Ref* sender);
    void actionBuyCoins(engine::Ref* sender);
    void actionBuyGems(engine::Ref* sender);
    void actionFreeCoins(engine::Ref* sender);

    // "storeOpening" goes to the host once per process, before the first purchase: the
    // first shop built or offer bought sends it.
    static bool isStoreOpened;
    static void openStoreOnce();

    engine::Node* getCoinsPage() const { return coinsPage_; }
    engine::Node* getGemsPage() const { return gemsPage_; }
    engine::MenuItem* getCoinsTab() const { return coinsTab_; }
    engine::MenuItem* getGemsTab() const { return gemsTab_; }
    engine::MenuItem* getFreeCoinsButton() const { return freeCoins_; }
    // The pack of a family and index (0-5), or nullptr.
    BuyItem* getItem(BuyType buyType, int index) const;

private:
    BuyLayer() = default;
    bool buildUI();
    engine::MenuItem* addButton(engine::Node* parent, const char* image, void (BuyLayer::*action)(engine::Ref*),
                                const char* name, float x, float y, float scale);
    engine::Node* buildPage(BuyType buyType, const char* name);
    void selectTab(engine::MenuItem* chosen, engine::MenuItem* other);

    engine::RefPtr<NoTouchLayer> layer_;
    engine::Node* dialog_ = nullptr;  // the scene graph keeps these
    engine::Node* coinsPage_ = nullptr;
    engine::Node* gemsPage_ = nullptr;
    engine::MenuItem* coinsTab_ = nullptr;
    engine::MenuItem* gemsTab_ = nullptr;
    engine::MenuItem* freeCoins_ = nullptr;
    engine::RefPtr<BuyItem> coinItems_[6];
    engine::RefPtr<BuyItem> gemItems_[6];
    bool showingCoins_ = true;
};
