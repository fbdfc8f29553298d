/*
 * Counts the bets and wins of a timed run and decides when it is over. init() and replay() arm it,
 * the first onPaidSpin() sets started_ and resumes the clock, and timeUp() either tells the caller
 * to end now or sets timeUp_ for the check at the cycle's end. end() writes the numbers to the
 * profile and clears started_, so a second call does nothing.
 */
#include "Classes/slot/LuckyModeRun.h"

#include <string>

#include "Classes/content/GameNetworking.h"
#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/core/ZephConfig.h"
#include "Classes/slot/SlotScreen.h"
#include "engine/core/Log.h"

void LuckyModeRun::init(float timeLimit, SlotScreen* screen, std::function<void()> onTimeUp) {
    bet_ = win_ = 0;
    timeLimit_ = timeLimit;
    started_ = timeUp_ = false;
    forgetTicket();
    // Kept as a member because replay() arms the clock with the same callback again.
    onTimeUp_ = std::move(onTimeUp);
    if (screen) screen->resetMatchClock(timeLimit_, onTimeUp_);
}

void LuckyModeRun::onPaidSpin(float totalBet, SlotScreen* screen) {
    bet_ += totalBet;
    if (started_) return;
    started_ = true;
    timeUp_ = false;
    if (screen) screen->resumeMatchClock();
    // The callback holds only a weak pointer: once forgetTicket() has replaced ticket_, lock()
    // fails and a late answer goes nowhere.
    std::weak_ptr<std::string> place = ticket_;
    GameNetworking::sharedNetworking()->requestRunTicket([place](const std::string& runId) {
        if (auto ticket = place.lock()) *ticket = runId;
    });
}

bool LuckyModeRun::timeUp(bool machineIdle) {
    if (!started_) {
        engine::log("LuckyModeRun::timeUp no run is going; ignored");
        return false;
    }
    if (machineIdle) return true;
    timeUp_ = true;
    return false;
}

void LuckyModeRun::end(User* profile, SlotScreen* screen) {
    if (!started_) return;
    started_ = timeUp_ = false;
    if (profile) {
        // Set before the totals, which read these values back from the profile: 500 won earlier
        // and 120 now make 620.
        profile->setMatchModeBetCoins(bet_);
        profile->setMatchModeWinCoins(win_);
        profile->setTotalMatchModeWin(profile->getTotalMatchModeWin() + profile->getMatchModeWinCoins());
        profile->setTotalMatchModeBet(profile->getTotalMatchModeBet() + profile->getMatchModeBetCoins());
        profile->setisNeedUploadMatchScore(true);
        if (ticket_->empty()) engine::log("LuckyModeRun::end the run has no ticket; the server will refuse it");
        GameNetworking::keepRunTicket(*ticket_);
        // On disk before anything is sent: a run the process does not live to report is
        // reported at the next start.
        Game::sharedGame()->save();
    }
    if (!screen) return;
    const engine::String* name = ZephConfig::sharedConfig()->getUserName();
    if (!name || name->getString().empty()) {
        screen->showAskUserName();
    } else {
        screen->showRankingList();
    }
}

void LuckyModeRun::replay(SlotScreen* screen) {
    bet_ = win_ = 0;
    started_ = timeUp_ = false;
    forgetTicket();
    if (screen) screen->resetMatchClock(timeLimit_, onTimeUp_);
}
