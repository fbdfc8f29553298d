#pragma once
// The lucky wheel, the lobby's free bonus every three hours: it slides in, spins once
// when its centre is pressed, shows the prize (first offering to double it for an
// advert), pays it and removes itself.
//
// Twelve sectors of 30 degrees, each with chance 1 in 12; a draw a of 0-359 degrees
// lands on sector ((a + 1) / 30) mod 12, and the wheel comes to rest at 15 + 30 s.
//
// Node names: "wheelFrame", "wheel", "wheelPointer", "wheelSpin", "wheelHint"; the prize
// dialog is a TipsLayer ("tipsCentre" is its OK).
#include <string>

#include "Classes/store/LuckyWheelADScreen.h"
#include "Classes/ui/NoTouchLayer.h"

namespace engine {
class Sprite;
}

class TipsLayer;

class TurnTableLayer : public NoTouchLayer, public LuckyWheelADScreen {
public:
    enum PrizeKind { Coins = 0, Gems = 1 };
    struct Sector {
        PrizeKind kind;
        int amount;
    };
    static constexpr int kSectorCount = 12;
    static const Sector kSectors[kSectorCount];
    static constexpr float kSpinSeconds = 5;

    // nullptr when its pictures are missing.
    static TurnTableLayer* make();
    ~TurnTableLayer() override;
    const char* getTypeName() const override { return "TurnTableLayer"; }

    // Slides the wheel up from below the screen, then shows the hint.
    void popup();
    // The first press spins; later ones do nothing.
    void actionSpin(engine::Ref* sender);
    void collectBonusWatchADCallback(bool completed) override;
    // The win dialog's OK.
    void payout(engine::Ref* sender);

    static int sectorForAngle(int degrees);
    // The share of the turn reached at time fraction t: the wheel starts 0.99 of the
    // turn ahead and comes back, slowing, to stop on the prize.
    static float spinEasing(float t);

    bool isSpun() const { return spun_; }
    int getSector() const { return sector_; }
    PrizeKind getPrizeKind() const { return kind_; }
    int getPrizeAmount() const { return amount_; }
    engine::Sprite* getWheel() const { return wheel_; }
    TipsLayer* getWinDialog() const { return winDialog_.get(); }

private:
    TurnTableLayer();
    bool buildUI();
    void showHint();
    void showPrize();
    // "300 coins", "2 gems": the prize in words.
    std::string prizeText() const;
    void refuseAdvert(engine::Ref* sender);
    void watchAdvert(engine::Ref* sender);

    engine::Sprite* frame_ = nullptr;  // children: kept by the scene graph
    engine::Sprite* wheel_ = nullptr;
    engine::RefPtr<TipsLayer> winDialog_;
    PrizeKind kind_ = Coins;
    int amount_ = 0;
    int sector_ = -1;
    bool spun_ = false;
    bool offered_ = false;
    bool paid_ = false;
};
