#pragma once
// Autoplay: a number of paid spins pressed for the player, and the stop rules the
// player chose. This class counts and decides; the slot screen presses Spin for it and
// stops it for what happens around the machine (a press, a dialog, leaving the machine,
// the game going to the background).
//
// Only the paid spins the run starts are counted: free spins won on the way play as
// usual and are not. The rules look at what the spins since the run's last paid spin
// brought (`Slot::CycleReport`), once the machine is at rest again.
#include "Classes/slot/Slot.h"

struct AutoplayRules {
    // Free spins, the bonus game, a special symbol or the double-up offer (any win).
    bool stopOnFeature = false;
    // A single spin's win above this many total bets; 0 never stops.
    int stopOnWinTimes = 0;
    // The balance below this amount; 0 never stops.
    double stopBelowBalance = 0;
};

class AutoplayRun {
public:
    enum class Stop { None, Finished, Feature, BigWin, Balance, CoinsShort, Pressed, Dialog, Left, Background };
    // The spins a run can be started with.
    static constexpr int kSpinChoices[] = {10, 25, 50, 100};

    // A run of `spins` paid spins (at least one) under `rules`.
    void start(int spins, const AutoplayRules& rules);
    // Ends the run (nothing happens when none is running).
    void stop(Stop why);
    bool isRunning() const { return running_; }
    int getSpinsLeft() const { return spinsLeft_; }
    Stop getLastStop() const { return lastStop_; }
    const AutoplayRules& getRules() const { return rules_; }

    // The machine is at rest: true when the run's next spin may start, otherwise the
    // run stops and getLastStop() says why. `coinsEnough`: the balance (or an advert)
    // pays the next spin.
    [[nodiscard]] bool mayGoOn(const Slot::CycleReport& lastSpins, double balance, double totalBet, bool coinsEnough);
    // The run pressed Spin and a paid spin started.
    void spinStarted();

private:
    bool running_ = false;
    bool spunOnce_ = false;
    int spinsLeft_ = 0;
    AutoplayRules rules_;
    Stop lastStop_ = Stop::None;
};
