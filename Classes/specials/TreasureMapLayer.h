#pragma once
// The treasure-map game, pushed over the slot screen when the map is complete: nine
// closed chests hide the machine's multipliers, shuffled; the player opens five. The
// sum of the five times the bet per line is paid in coins, doubled by a watched
// advert. When the player leaves with OK the scene pops and the machine's spin cycle
// ends (SlotTreasureMapOver).
//
// The machine (the slot screen under this scene) outlives the game.
//
// Node names: "treasureChest0" .. "treasureChest8" (row of four, then row of five),
// "treasureValue0" .. "treasureValue8", "treasurePicksLeft", "treasureSum",
// "treasureBet", "treasurePrize", and the win dialog "treasureWin".
#include <string>
#include <vector>

#include "Classes/store/PuzzleGameADScreen.h"
#include "Classes/ui/TipsLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

class Slot;
namespace engine {
class Scene;
}

class TreasureMapLayer : public engine::Layer, public PuzzleGameADScreen {
public:
    static constexpr int kChests = 9;
    static constexpr int kPicks = 5;
    static constexpr int kOfferDrawOrder = 5;
    static constexpr int kDialogDrawOrder = 6;

    // The game for the machine's current bet; nullptr (logged) when the machine's list
    // of multipliers has fewer than nine entries.
    static engine::Scene* scene(Slot* slot);
    static TreasureMapLayer* make(Slot* slot);
    ~TreasureMapLayer() override;
    const char* getTypeName() const override { return "TreasureMapLayer"; }

    // The advert for the doubled prize ended.
    void watchADCallback(bool completed) override;

    int getPicksLeft() const { return picksLeft_; }
    int getSum() const { return sum_; }
    int getBet() const { return bet_; }
    int getPrize() const { return prize_; }
    size_t getClosedCount() const { return closed_.size(); }
    engine::Sprite* getChest(int index) const;
    engine::Label* getValueLabel(int index) const;
    TipsLayer* getWinDialog() const { return winDialog_.get(); }

    bool onTouchBegan(engine::Touch& touch) override { return true; }
    void onTouchEnded(engine::Touch& touch) override;

private:
    TreasureMapLayer() = default;
    bool initWithSlot(Slot* slot);
    bool setChests();
    void buildUI();
    void addSidePanels(float offsetX);
    void addFormulaRow(float offsetX);
    void onEnter() override;

    void openChest(engine::Sprite* chest);
    void revealChest(engine::Sprite* chest);
    void revealTheRest();
    void offerAdvertOrPrize();
    void noWatch();
    void watchAd();
    void showPrize();
    void actionLeave();
    void updateNumbers();

    Slot* slot_ = nullptr;
    int bet_ = 0;
    int picksLeft_ = kPicks;
    int sum_ = 0;
    int prize_ = 0;
    bool prizeShown_ = false;
    std::vector<std::string> multipliers_;
    std::vector<engine::RefPtr<engine::Sprite>> chests_;
    std::vector<engine::Sprite*> closed_;  // chests not yet opened; kept by chests_
    engine::RefPtr<engine::Label> picksLabel_, sumLabel_, betLabel_, prizeLabel_;
    engine::RefPtr<TipsLayer> winDialog_;
};
