#pragma once
// The treasure-map game's side of its advert: the prize doubled.
// While an advert it asked for plays, RewardAD remembers the screen without owning
// it; the screen's destruction makes RewardAD forget it, so a late report never
// reaches a screen that is gone.
#include "Classes/store/RewardAD.h"

class PuzzleGameADScreen {
public:
    virtual ~PuzzleGameADScreen() { RewardAD::forgetScreen(this); }
    // The advert ended; completed means it was watched to the end.
    virtual void watchADCallback(bool completed) = 0;

protected:
    PuzzleGameADScreen() = default;
    PuzzleGameADScreen(const PuzzleGameADScreen&) = default;
    PuzzleGameADScreen& operator=(const PuzzleGameADScreen&) = default;
};
