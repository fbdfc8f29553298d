#pragma once
// The lucky wheel's side of its advert: the prize doubled.
// While an advert it asked for plays, RewardAD remembers the screen without owning
// it; the screen's destruction makes RewardAD forget it, so a late report never
// reaches a screen that is gone.
#include "Classes/store/RewardAD.h"

class LuckyWheelADScreen {
public:
    virtual ~LuckyWheelADScreen() { RewardAD::forgetScreen(this); }
    // The advert ended; completed means it was watched to the end.
    virtual void collectBonusWatchADCallback(bool completed) = 0;

protected:
    LuckyWheelADScreen() = default;
    LuckyWheelADScreen(const LuckyWheelADScreen&) = default;
    LuckyWheelADScreen& operator=(const LuckyWheelADScreen&) = default;
};
