#pragma once
// The slot screen's side of its two adverts: a free spin when out of coins
// (watchADCallback) and a chest opened without gems (openChestWatchADCallback).
// While an advert it asked for plays, RewardAD remembers the screen without owning
// it; the screen's destruction makes RewardAD forget it, so a late report never
// reaches a screen that is gone.
#include "Classes/store/RewardAD.h"

class SlotADScreen {
public:
    virtual ~SlotADScreen() { RewardAD::forgetScreen(this); }
    // The advert ended; completed means it was watched to the end.
    virtual void watchADCallback(bool completed) = 0;
    // The chest advert ended.
    virtual void openChestWatchADCallback(bool completed) = 0;

protected:
    SlotADScreen() = default;
    SlotADScreen(const SlotADScreen&) = default;
    SlotADScreen& operator=(const SlotADScreen&) = default;
};
