#pragma once
// What the game context and the profile need of the machine on screen (`Slot`):
// the machine-level curve, the level-up flag and a refresh of its screen. The game
// core sits below the slot machine, so it reaches the machine through this interface;
// `Slot` implements it and registers itself with Game::setCurSlot.
class SlotOnScreen {
public:
    virtual ~SlotOnScreen() = default;

    // The machine experience needed to reach `level` (sum of the first `level`
    // entries of the machine's upgrade table).
    virtual double needExpToLevel(int level) = 0;
    // Tells the machine that its level rose and the level-up must be shown.
    virtual void setisSlotNeedLevelUp(bool needLevelUp) = 0;
    // The slot screen's updateUI(): balances, level and bars follow the profile.
    virtual void updateSlotScreen() = 0;
};
