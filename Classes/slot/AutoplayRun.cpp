/*
 * Keeps the countdown of a run and checks its stop rules between spins. start() arms it, then the
 * caller alternates mayGoOn() and spinStarted(). The first refusal goes through stop(), which
 * records the reason and makes later mayGoOn() calls return false until the next start().
 */
#include "Classes/slot/AutoplayRun.h"

#include <algorithm>

void AutoplayRun::start(int spins, const AutoplayRules& rules) {
    running_ = true;
    spunOnce_ = false;
    spinsLeft_ = std::max(1, spins);
    rules_ = rules;
    lastStop_ = Stop::None;
}

void AutoplayRun::stop(Stop why) {
    if (!running_) return;
    running_ = false;
    lastStop_ = why;
}

bool AutoplayRun::mayGoOn(const Slot::CycleReport& lastSpins, double balance, double totalBet, bool coinsEnough) {
    if (!running_) return false;
    // What the run's own last spins brought; a spin the player pressed before the run
    // started is none of its business.
    if (spunOnce_) {
        const bool feature =
            lastSpins.freeSpinsWon || lastSpins.bonusGame || lastSpins.specialSymbol || lastSpins.doubleOffered;
        if (rules_.stopOnFeature && feature) {
            stop(Stop::Feature);
            return false;
        }
        // Strictly above: with 10 times and a total bet of 20, a win of 200 goes on and 201 stops.
        if (rules_.stopOnWinTimes > 0 && lastSpins.biggestWin > rules_.stopOnWinTimes * totalBet) {
            stop(Stop::BigWin);
            return false;
        }
    }
    if (rules_.stopBelowBalance > 0 && balance < rules_.stopBelowBalance) {
        stop(Stop::Balance);
        return false;
    }
    // Checked after the win rules, so the run's last spin can still end it as Feature or BigWin.
    if (spinsLeft_ <= 0) {
        stop(Stop::Finished);
        return false;
    }
    if (!coinsEnough) {
        stop(Stop::CoinsShort);
        return false;
    }
    return true;
}

void AutoplayRun::spinStarted() {
    if (!running_) return;
    spunOnce_ = true;
    --spinsLeft_;
}
