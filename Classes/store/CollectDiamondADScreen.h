#pragma once
// The diamond pool's side of its advert: the pool paid a second time.
// While an advert it asked for plays, RewardAD remembers the screen without owning
// it; the screen's destruction makes RewardAD forget it, so a late report never
// reaches a screen that is gone.
#include "Classes/store/RewardAD.h"

class CollectDiamondADScreen {
public:
    virtual ~CollectDiamondADScreen() { RewardAD::forgetScreen(this); }
    // The advert ended; completed means it was watched to the end.
    virtual void watchADCallback(bool completed) = 0;

protected:
    CollectDiamondADScreen() = default;
    CollectDiamondADScreen(const CollectDiamondADScreen&) = default;
    CollectDiamondADScreen& operator=(const CollectDiamondADScreen&) = default;
};
