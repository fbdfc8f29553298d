#pragma once
// The bookkeeping of one Lucky Mode run on a machine: what the run has bet and won,
// whether its clock runs, and whether the clock ran out while a spin cycle was still
// going. `Slot` owns one and forwards its matchMode* calls here; the clock itself is
// the slot screen's (SlotScreen::resetMatchClock and friends).
//
// Run states: waiting for the first paid spin (clock paused) -> running -> time up
// during a spin cycle -> ended (results shown) -> replay (waiting again) or leave.
// A run left before its end is not reported: only end() marks a report pending.
//
// The first paid spin also asks the tournament server for the run's ticket; end()
// keeps the ticket with the pending report, which names it. A ticket that arrives
// after the run it was asked for (a replay, the machine left) is dropped.
#include <functional>
#include <memory>
#include <string>

class SlotScreen;
class User;

class LuckyModeRun {
public:
    // Nothing bet or won, the clock set to `timeLimit` seconds and paused; `onTimeUp`
    // is what the clock calls when it runs out.
    void init(float timeLimit, SlotScreen* screen, std::function<void()> onTimeUp);
    // A paid spin: its bet counts, and the first one starts the clock.
    void onPaidSpin(float totalBet, SlotScreen* screen);
    // A cascade step paid `win` coins (boosters included).
    void onPaidStep(float win) { win_ += win; }

    // The clock ran out. True when the run must end now (the machine is idle); false
    // when it ends with the running spin cycle, or when no run is going at all (a
    // clock that fires before the first spin or after the end changes nothing).
    [[nodiscard]] bool timeUp(bool machineIdle);
    // The last spin cycle is over: true when the clock ran out during it.
    bool endsWithThisCycle() const { return started_ && timeUp_; }

    // Hands the run to the profile (its numbers, the totals, a pending report), saves
    // it, and shows the name entry or the leaderboard. Does nothing when no run is going.
    void end(User* profile, SlotScreen* screen);
    // A fresh run on the same machine: counts cleared, clock back at the limit, paused.
    void replay(SlotScreen* screen);

    float getBet() const { return bet_; }
    float getWin() const { return win_; }
    void setWin(float win) { win_ = win; }
    bool isStarted() const { return started_; }
    bool isTimeUp() const { return timeUp_; }
    float getTimeLimit() const { return timeLimit_; }
    // The run's ticket; "" until (or unless) the server sent one.
    const std::string& getTicket() const { return *ticket_; }

private:
    // A fresh place for the ticket of a new run; the old run's request, if still out,
    // fills the old place nobody reads.
    void forgetTicket() { ticket_ = std::make_shared<std::string>(); }

    float timeLimit_ = 0;
    float bet_ = 0;
    float win_ = 0;
    bool started_ = false;
    bool timeUp_ = false;
    std::function<void()> onTimeUp_;
    std::shared_ptr<std::string> ticket_ = std::make_shared<std::string>();
};
