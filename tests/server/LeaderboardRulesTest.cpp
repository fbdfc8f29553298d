// The arithmetic of days, pools and prize shares, where off-by-one faults hide.
#include <gtest/gtest.h>

#include "server/LeaderboardRules.h"

namespace {

using quillserver::LeaderboardRules;

TEST(LeaderboardRules, DaysCloseAtMidnightUtc) {
    // Second 86399 is the last one of day 0 and 86400 the first of day 1.
    EXPECT_EQ(LeaderboardRules::dayOf(86399), 0);
    EXPECT_EQ(LeaderboardRules::dayOf(86400), 1);
    // Days round down, not towards zero: plain integer division would put second -1 in day 0.
    EXPECT_EQ(LeaderboardRules::dayOf(-1), -1);
    // Exactly at midnight a whole day remains, so the result here is 86400 and not 0.
    EXPECT_EQ(LeaderboardRules::secondsToClose(86400), 86400);
    EXPECT_EQ(LeaderboardRules::secondsToClose(86400 * 2 - 1), 1);
}

TEST(LeaderboardRules, ThePoolGrowsByFivePercentOfBetsAndNeverOverflows) {
    EXPECT_EQ(LeaderboardRules::prizePool(0), 100000);
    // Five percent of 19 is 0.95, which is cut to 0; a total bet of 20 is the first to add a whole
    // unit.
    EXPECT_EQ(LeaderboardRules::prizePool(19), 100000);
    EXPECT_EQ(LeaderboardRules::prizePool(20), 100001);
    EXPECT_EQ(LeaderboardRules::prizePool(1'000'000), 150000);
    // The total bet is capped at kMaxTotalBet before its twentieth is added, so even INT64_MAX
    // gives a pool whose first prize can be computed in 64 bits.
    int64_t most = LeaderboardRules::prizePool(INT64_MAX);
    EXPECT_EQ(most, 100000 + LeaderboardRules::kMaxTotalBet / 20);
    EXPECT_EQ(LeaderboardRules::prizeForTie(most, 1, 1), most * 3 / 10);
}

TEST(LeaderboardRules, TiesSplitThePlacesTheyCover) {
    struct Case {
        int64_t firstPlace, tied, expected;
    };
    const Case cases[] = {
        {1, 1, 30000}, {2, 1, 20000}, {10, 1, 3000}, {11, 1, 0}, {0, 1, 0},
        {1, 2, 25000},                // (30 + 20) / 2
        {9, 3, (4 + 3) * 1000 / 3},   // places 9 and 10 among three players
        {1, 12, 100000 / 12},         // everyone tied: the whole pool, evenly
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeaderboardRules::prizeForTie(100000, c.firstPlace, c.tied), c.expected)
            << "place " << c.firstPlace << ", " << c.tied << " tied";
    }
}

TEST(LeaderboardRules, ClosingPrizesNeverPayMoreThanThePool) {
    std::vector<quillserver::ScoredPlayer> board;
    // i / 3 makes five groups of three equal scores, covering places 1-3, 4-6, 7-9, 10-12 and
    // 13-15.
    for (int i = 0; i < 15; ++i) board.push_back({"p" + std::to_string(i), 1000 - (i / 3) * 10});
    int64_t paid = 0;
    auto prizes = LeaderboardRules::closingPrizes(99999, board);
    for (const auto& prize : prizes) paid += prize.amount;
    EXPECT_EQ(prizes.size(), 12u) << "the group holding place 10 is paid whole, the next group not at all";
    EXPECT_LE(paid, 99999);
    // Each prize is rounded down and so loses less than one unit; twelve prizes stay well inside
    // the allowance of 15.
    EXPECT_GT(paid, 99999 - 15);
}

}  // namespace
