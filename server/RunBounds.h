#pragma once
// What a Lucky Mode run can have bet and won, from the same "MatchModeData.plist"
// the game plays (its bet table, lines and "MatchModeTime") and two figures of the
// game's rules (see server/README.md, "Run bounds"):
//
//   bet  <= largest bet per spin (last bet-table entry x lines)
//           x (whole shortest spin cycles in the seconds since the ticket plus the
//              allowance for the ticket's own request, + 1 for the first spin)
//   win  <= bet x run-win multiple
//
// and a report arrives no sooner than the run's length less 5 s after its ticket
// (a run ends only when its clock runs out) and no later than the seven-day payment
// window.
#include <cstdint>
#include <optional>
#include <string>

namespace quillserver {

class RunBounds {
public:
    // The quickest paid spin cycle the game plays, in seconds: five reels starting
    // 0.2 s apart, each dropping its three symbols (0.05 s apart, 0.3 s each) out and
    // then in, with two 0.01 s steps between: 2 x (0.8 + 0.1 + 0.3) + 0.02 = 2.42 s.
    static constexpr double kDefaultShortestSpinSeconds = 2.4;
    // `slotsim luckybound` (see server/README.md) derives the multiple an honest run
    // passes less often than once in 10^7 runs; this is that figure rounded up.
    static constexpr double kDefaultRunWinMultiple = 1e12;
    // A run's first spin asks for its ticket: the spins counted against the bet may
    // have begun this long before the ticket was issued.
    static constexpr int64_t kTicketRequestAllowanceSeconds = 30;
    static constexpr int64_t kEarlyToleranceSeconds = 5;
    static constexpr int64_t kPaymentWindowSeconds = 7 * 86400;

    // From the Lucky Mode configuration at `matchModeFile`; nothing, with a log line,
    // when it cannot be read or lacks a bet table, a line count or a run length.
    static std::optional<RunBounds> load(const std::string& matchModeFile,
                                         double shortestSpinSeconds = kDefaultShortestSpinSeconds,
                                         double runWinMultiple = kDefaultRunWinMultiple);
    // Straight from the figures (tests).
    RunBounds(int64_t largestBetPerSpin, int runSeconds, double shortestSpinSeconds, double runWinMultiple);

    enum class Verdict { Accepted, Early, Expired, BetTooHigh, WinTooHigh };
    // The verdict on a report of `bet` and `win` made `secondsSinceTicket` after
    // its ticket was issued.
    Verdict check(int64_t secondsSinceTicket, int64_t bet, int64_t win) const;
    static const char* describe(Verdict verdict);

    int64_t largestBet(int64_t secondsSinceTicket) const;
    int runSeconds() const { return runSeconds_; }
    int64_t largestBetPerSpin() const { return largestBetPerSpin_; }
    double shortestSpinSeconds() const { return shortestSpinSeconds_; }
    double runWinMultiple() const { return runWinMultiple_; }

private:
    int64_t largestBetPerSpin_;
    int runSeconds_;
    double shortestSpinSeconds_;
    double runWinMultiple_;
};

}  // namespace quillserver
