#pragma once
// The level-up dialog's side of its advert: the level-up coins paid a second time.
// While an advert it asked for plays, RewardAD remembers the screen without owning
// it; the screen's destruction makes RewardAD forget it, so a late report never
// reaches a screen that is gone.
#include "Classes/store/RewardAD.h"

class LevelUpADScreen {
public:
    virtual ~LevelUpADScreen() { RewardAD::forgetScreen(this); }
    // The advert ended; completed means it was watched to the end.
    virtual void levelupWatchADCallback(bool completed) = 0;

protected:
    LevelUpADScreen() = default;
    LevelUpADScreen(const LevelUpADScreen&) = default;
    LevelUpADScreen& operator=(const LevelUpADScreen&) = default;
};
