#pragma once
// The risk bonus game's side of its advert: one more roll.
// While an advert it asked for plays, RewardAD remembers the screen without owning
// it; the screen's destruction makes RewardAD forget it, so a late report never
// reaches a screen that is gone.
#include "Classes/store/RewardAD.h"

class BonusGameADScreen {
public:
    virtual ~BonusGameADScreen() { RewardAD::forgetScreen(this); }
    // The advert ended; completed means it was watched to the end.
    virtual void bonusGameWatchADCallback(bool completed) = 0;

protected:
    BonusGameADScreen() = default;
    BonusGameADScreen(const BonusGameADScreen&) = default;
    BonusGameADScreen& operator=(const BonusGameADScreen&) = default;
};
