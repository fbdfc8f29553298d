#pragma once
// A machine's collection: the five items the chests on its reels hand out, what the
// current collection level needs and pays, and the claim once every item is there.
// Five levels; after the fifth claim (level 6) nothing more is needed or paid. A claim
// shows what it paid (GrantToast); the back key closes the screen. The rewards shown are
// the coins, gems and experience a claim pays; the table's fourth amount, which a claim
// does not pay, is not shown.
//
// Node names: "collectionBackground", "collectionTitle", "collectionProgress",
// "collectionClaim", "collectionClose", "collectionPlay", "collectionReward<k>" and
// "collectionRewardIcon<k>" (k 1-3), "collectionItem<k>" and "collectionItemCount<k>"
// (k 1-5), the captions "collectionHint", "collectionItemsCaption", "collectionRewardCaption".
#include <string>

#include "Classes/ui/NoTouchLayer.h"

namespace engine {
class Menu;
class Sprite;
}  // namespace engine

class ShadowLabelTTF;

class CollectionLayer : public NoTouchLayer {
public:
    // nullptr when the screen's pictures are missing.
    static CollectionLayer* make(int slotID);
    const char* getTypeName() const override { return "CollectionLayer"; }

    void updateUI();
    void actionClaim(engine::Ref* sender);
    void actionPlay(engine::Ref* sender);
    void actionClose(engine::Ref* sender);
    bool closeByBackKey() override;

    int getSlotID() const { return slotID_; }
    bool isClaimShown() const;

    // Every item is held at least as often as the machine's current collection level
    // needs it. The claim and the card's pulse wait for this: a total that merely
    // reaches the level's sum could be made of the wrong items, and the claim would
    // then take items the player does not hold.
    static bool isComplete(int slotID);
    // "x%d" below 1000, else "x%dK" of the thousands.
    static std::string rewardText(int amount);

private:
    explicit CollectionLayer(int slotID);
    bool buildUI();

    int slotID_;
    engine::Sprite* background_ = nullptr;  // children: kept by the scene graph
    engine::Sprite* title_ = nullptr;
    ShadowLabelTTF* progress_ = nullptr;
    engine::Menu* claim_ = nullptr;
    engine::Sprite* rewardIcons_[4] = {};
    ShadowLabelTTF* rewardLabels_[4] = {};
    engine::Sprite* itemBgs_[5] = {};
    engine::Sprite* items_[5] = {};
    ShadowLabelTTF* itemLabels_[5] = {};
};
