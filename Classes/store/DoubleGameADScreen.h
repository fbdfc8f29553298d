#pragma once
// The card double-up's side of its advert: one more card to guess.
// While an advert it asked for plays, RewardAD remembers the screen without owning
// it; the screen's destruction makes RewardAD forget it, so a late report never
// reaches a screen that is gone.
#include "Classes/store/RewardAD.h"

class DoubleGameADScreen {
public:
    virtual ~DoubleGameADScreen() { RewardAD::forgetScreen(this); }
    // The advert ended; completed means it was watched to the end.
    virtual void watchADCallback(bool completed) = 0;

protected:
    DoubleGameADScreen() = default;
    DoubleGameADScreen(const DoubleGameADScreen&) = default;
    DoubleGameADScreen& operator=(const DoubleGameADScreen&) = default;
};
