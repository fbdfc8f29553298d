/*
 * Decides whether a reported Lucky Mode run is plausible from the age of its ticket, the coins bet
 * and the coins won. load() turns the configuration file into a largest bet per spin and a run
 * length, and refuses figures the later arithmetic could not work with. check() then tests the
 * time first, the bet against largestBet() next and the win against that bet last, so each later
 * test leans on a figure the earlier ones have limited.
 */
#include "server/RunBounds.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "engine/core/Value.h"

namespace quillserver {

std::optional<RunBounds> RunBounds::load(const std::string& matchModeFile, double shortestSpinSeconds,
                                         double runWinMultiple) {
    // The plist reader takes a relative path for a packaged resource; this one is a file.
    std::error_code error;
    std::string path = std::filesystem::absolute(matchModeFile, error).string();
    const engine::Dictionary* root = error ? nullptr : engine::plist::readDictionaryFromFile(path);
    const engine::Dictionary* match = root ? root->dictionaryForKey("MatchMode") : nullptr;
    const engine::Array* bets = match ? match->arrayForKey("bet") : nullptr;
    if (!match || !bets || bets->empty()) {
        engine::log("RunBounds::load %s holds no Lucky Mode bet table", matchModeFile.c_str());
        return std::nullopt;
    }
    // The maximum over the whole table, so its order does not matter. Null entries are skipped,
    // and a table without a positive bet leaves 0, which is refused below.
    int64_t largestBetPerLine = 0;
    for (size_t i = 0; i < bets->count(); ++i) {
        const engine::String* bet = bets->stringAt(i);
        if (bet) largestBetPerLine = std::max<int64_t>(largestBetPerLine, std::llround(bet->doubleValue()));
    }
    int lines = match->valueForKey("line")->intValue();
    int seconds = match->valueForKey("MatchModeTime")->intValue();
    if (largestBetPerLine <= 0 || lines <= 0 || seconds <= 0) {
        engine::log("RunBounds::load %s needs a positive bet, line count and MatchModeTime", matchModeFile.c_str());
        return std::nullopt;
    }
    // Written as negated comparisons so that NaN is refused too; a spin of 0 s would make
    // largestBet() divide by zero.
    if (!(shortestSpinSeconds > 0) || !(runWinMultiple >= 1)) {
        engine::log("RunBounds::load the shortest spin must be above 0 s and the win multiple at least 1");
        return std::nullopt;
    }
    return RunBounds(largestBetPerLine * lines, seconds, shortestSpinSeconds, runWinMultiple);
}

RunBounds::RunBounds(int64_t largestBetPerSpin, int runSeconds, double shortestSpinSeconds, double runWinMultiple)
    : largestBetPerSpin_(largestBetPerSpin),
      runSeconds_(runSeconds),
      shortestSpinSeconds_(shortestSpinSeconds),
      runWinMultiple_(runWinMultiple) {}

int64_t RunBounds::largestBet(int64_t secondsSinceTicket) const {
    double window = static_cast<double>(std::max<int64_t>(secondsSinceTicket, 0) + kTicketRequestAllowanceSeconds);
    // With 2.4 s a spin and 60 s since the ticket, the window is 90 s and 90 / 2.4 = 37.5, so 37
    // whole cycles plus the first spin allow 38 spins.
    auto spins = static_cast<int64_t>(std::floor(window / shortestSpinSeconds_)) + 1;
    return spins * largestBetPerSpin_;
}

RunBounds::Verdict RunBounds::check(int64_t secondsSinceTicket, int64_t bet, int64_t win) const {
    // Tested first, this also caps the time that reaches largestBet() below, and with it the spin
    // count.
    if (secondsSinceTicket > kPaymentWindowSeconds) return Verdict::Expired;
    if (secondsSinceTicket < runSeconds_ - kEarlyToleranceSeconds) return Verdict::Early;
    if (bet > largestBet(secondsSinceTicket)) return Verdict::BetTooHigh;
    // Both sides as long doubles: bet x multiple is far outside 64 bits.
    if (static_cast<long double>(win) > static_cast<long double>(bet) * runWinMultiple_) return Verdict::WinTooHigh;
    return Verdict::Accepted;
}

const char* RunBounds::describe(Verdict verdict) {
    switch (verdict) {
        case Verdict::Accepted:
            return "accepted";
        case Verdict::Early:
            return "sooner than the run could have ended";
        case Verdict::Expired:
            return "older than the payment window";
        case Verdict::BetTooHigh:
            return "a bet above what the run's time allows";
        case Verdict::WinTooHigh:
            return "a win above the run-win bound";
    }
    return "unknown";
}

}  // namespace quillserver
