#pragma once
// One pack of the shop on a 311 x 92 tile: the tile picture is itself the button that
// asks the store to buy the pack; over it the pack's icon, the amount granted, the
// struck-through smaller amount, the price and the bonus badge (on one of the shop's
// two pages, owned by its BuyLayer).
//
// Node names: the tile button "buyCoins<i>" or "buyGems<i>" (i the pack index), and
// inside the tile "amount", "oldAmount" (with its stroke "oldAmountStrike"), "price",
// "badge", "badgeText".
#include "Classes/store/BuyType.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

class BuyLayer;
struct StorePack;

class BuyItem : public engine::Ref {
public:
    static constexpr float kTileWidth = 311;
    static constexpr float kTileHeight = 92;

    // The pack of one family (the other family's index is 6); nullptr for no pack.
    static BuyItem* create(BuyType buyType, BuyCoinsType coinsIndex, BuyGemsType gemsIndex, BuyLayer* owner);
    ~BuyItem() override;

    // The tile, centred on its position; the shop adds it to a page.
    engine::Node* getSprite() const { return tile_.get(); }
    BuyType getbuyType() const { return buyType_; }
    BuyCoinsType getcoinsIndex() const { return coinsIndex_; }
    BuyGemsType getgemsIndex() const { return gemsIndex_; }
    BuyLayer* getOwner() const { return owner_; }
    // The store's identifier of this pack; empty for none.
    std::string productId() const;

    // The tile's action: "button.wav", then the purchase request for the pack.
    void buy(engine::Ref* sender);

    // Grants a pack: gems (and totalBuyGems) or coins (and TotalBuyCoins); an index of 6
    // grants nothing. In every case the game is saved and the balances refreshed.
    static void rewardUser4Purchase(BuyType buyType, BuyCoinsType coinsIndex, BuyGemsType gemsIndex);

private:
    BuyItem(BuyType buyType, BuyCoinsType coinsIndex, BuyGemsType gemsIndex, BuyLayer* owner);
    bool buildUI(const StorePack& pack);

    BuyType buyType_;
    BuyCoinsType coinsIndex_;
    BuyGemsType gemsIndex_;
    BuyLayer* owner_;  // the shop that owns this item
    engine::RefPtr<engine::Node> tile_;
};
