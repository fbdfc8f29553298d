/*
 * Works in whole coins and whole seconds with no state, so each result depends on its arguments
 * and the constants alone. closingPrizes walks the ranked players one tied group at a time and
 * asks prizeForTie what each member of the group gets from the pool.
 */
#include "server/LeaderboardRules.h"

#include <algorithm>

namespace quillserver {

int64_t LeaderboardRules::dayOf(time_t now) {
    // Floor division, so a clock before 1970 still lands on whole days.
    int64_t seconds = static_cast<int64_t>(now);
    // Integer division rounds toward zero, so the negative side is rounded away from it by hand:
    // -1 gives -((1 + 86399) / 86400) = -1.
    return seconds >= 0 ? seconds / kDaySeconds : -((-seconds + kDaySeconds - 1) / kDaySeconds);
}

int64_t LeaderboardRules::secondsToClose(time_t now) {
    return (dayOf(now) + 1) * kDaySeconds - static_cast<int64_t>(now);
}

int64_t LeaderboardRules::prizePool(int64_t totalBet) {
    int64_t bets = std::clamp<int64_t>(totalBet, 0, kMaxTotalBet);
    // Hundreds and remainder are multiplied apart, which keeps the products small yet exact: 250
    // bet adds 2 * 5 + 50 * 5 / 100 = 12.
    return kBasePool + bets / 100 * kPoolPercentOfBets + bets % 100 * kPoolPercentOfBets / 100;
}

int64_t LeaderboardRules::prizeForTie(int64_t pool, int64_t firstPlace, int64_t tiedPlayers) {
    if (firstPlace < 1 || firstPlace > kPrizedPlaces || tiedPlayers < 1) return 0;
    // Three players tied at place 9 cover places 9 and 10, so they split 4 + 3 = 7 percent.
    int64_t lastPlace = std::min(firstPlace + tiedPlayers - 1, kPrizedPlaces);
    int64_t percent = 0;
    for (int64_t place = firstPlace; place <= lastPlace; ++place) percent += kPlaceSharePercent[place - 1];
    // pool <= 5e16 + 1e5, percent <= 100: the product fits in 64 bits.
    return pool * percent / (100 * tiedPlayers);
}

std::vector<Prize> LeaderboardRules::closingPrizes(int64_t pool, const std::vector<ScoredPlayer>& contenders) {
    std::vector<Prize> prizes;
    size_t groupStart = 0;
    while (groupStart < contenders.size() && static_cast<int64_t>(groupStart) < kPrizedPlaces) {
        size_t groupEnd = groupStart;
        while (groupEnd < contenders.size() && contenders[groupEnd].score == contenders[groupStart].score) ++groupEnd;
        int64_t each = prizeForTie(pool, static_cast<int64_t>(groupStart) + 1, static_cast<int64_t>(groupEnd - groupStart));
        for (size_t i = groupStart; i < groupEnd; ++i) {
            if (each > 0) prizes.push_back({contenders[i].uid, each});
        }
        // The next group's place follows from its index, so two players tied at 2 are followed by
        // place 4.
        groupStart = groupEnd;
    }
    return prizes;
}

}  // namespace quillserver
