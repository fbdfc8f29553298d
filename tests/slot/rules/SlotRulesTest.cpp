// Bets by machine level and play type, the booster table, the coin shower and the
// big-win threshold, the diamond chance and pool.
#include <gtest/gtest.h>

#include "Classes/slot/rules/SlotRules.h"

namespace {

// One row of the bet table: the indexes expected for a machine level and play type when the table
// holds twelve bets.
struct BetCase {
    int level;
    PlayType playType;
    size_t start, max;
};

class BetIndexTest : public ::testing::TestWithParam<BetCase> {};

TEST_P(BetIndexTest, StartAndMaxBet) {
    const BetCase& c = GetParam();
    EXPECT_EQ(SlotRules::startingBetIndex(c.level, c.playType, 12), c.start);
    EXPECT_EQ(SlotRules::maxBetIndex(c.level, c.playType, 12), c.max);
}

// In normal play the maximum is 4 plus the level, while the start rises only every second level:
// 2, 3, 3, 4, 4, 5. In lucky mode both are 11, the last index of twelve bets, at level 0 as at
// level 5.
INSTANTIATE_TEST_SUITE_P(Levels, BetIndexTest,
                         ::testing::Values(BetCase{0, PlayTypeNormal, 2, 4}, BetCase{1, PlayTypeNormal, 3, 5},
                                           BetCase{2, PlayTypeNormal, 3, 6}, BetCase{3, PlayTypeNormal, 4, 7},
                                           BetCase{4, PlayTypeNormal, 4, 8}, BetCase{5, PlayTypeNormal, 5, 9},
                                           BetCase{0, PlayTypeLuckyMode, 11, 11},
                                           BetCase{5, PlayTypeLuckyMode, 11, 11}));

TEST(SlotRules, BetCyclesThroughTheWholeTable) {
    size_t index = 9;
    const size_t seen[] = {10, 11, 0, 1};
    for (size_t want : seen) {
        // Each result is fed back in, so from 9 the calls give 10 and 11, then wrap to 0 at the
        // table size.
        index = SlotRules::nextBetIndex(index, 12);
        EXPECT_EQ(index, want);
    }
}

// With twelve bets level 5 starts at 5 and stops at 9; four bets end at index 3, so both are held
// there. With a single bet the next one is itself.
TEST(SlotRules, ShortBetTableStaysInside) {
    EXPECT_EQ(SlotRules::startingBetIndex(5, PlayTypeNormal, 4), 3u);
    EXPECT_EQ(SlotRules::maxBetIndex(5, PlayTypeNormal, 4), 3u);
    EXPECT_EQ(SlotRules::nextBetIndex(0, 1), 0u);
}

TEST(SlotRules, BoosterTable) {
    // BoosterNone has multiple 1, not 0, so a win multiplied by it stays as it is.
    const struct { BoosterType type; double multiple; int gems; bool on; } table[] = {
        {BoosterX2, 2, 2, true}, {BoosterX3, 3, 3, true}, {BoosterX5, 5, 5, true},
        {BoosterX10, 10, 10, true}, {BoosterNone, 1, 0, false}};
    for (const auto& row : table) {
        EXPECT_DOUBLE_EQ(SlotRules::boosterMultiple(row.type), row.multiple);
        EXPECT_EQ(SlotRules::boosterGemCost(row.type), row.gems);
        EXPECT_EQ(SlotRules::isMultiplyingBooster(row.type), row.on);
    }
    // Booster x5 on bet 100 over a grid whose coin lines sum to 7.
    EXPECT_DOUBLE_EQ(7 * 100 * SlotRules::boosterMultiple(BoosterX5), 3500);
}

TEST(SlotRules, CoinShowerAndBigWinThresholds) {
    // Each band includes its upper limit: 0.5 still gives 3 coins, 0.51 gives 6. Above 3 there is
    // no shower, the same ratio past which isBigWin turns true.
    const struct { double ratio; int coins; } shower[] = {{0.1, 3}, {0.5, 3}, {0.51, 6}, {1.5, 6},
                                                          {1.51, 10}, {3, 10}, {3.01, 0}};
    for (const auto& row : shower) EXPECT_EQ(SlotRules::coinShowerCount(row.ratio), row.coins) << row.ratio;
    EXPECT_FALSE(SlotRules::isBigWin(300, 100));
    EXPECT_TRUE(SlotRules::isBigWin(301, 100));
    EXPECT_FALSE(SlotRules::isBigWin(0, 0));
}

TEST(SlotRules, DiamondChanceAndPool) {
    SpecialWinConfig config;
    config.diamond1 = 60;
    config.diamond2 = 40;
    config.initBonus = 50000;
    // Indexes 0 and 1 take the chance from the config, even beside a large last argument. For 2
    // and 3 that argument decides: 9999.9 gives 2 and 35000 gives 5.
    EXPECT_EQ(SlotRules::bonusProbability(config, 0, 999999), 60);
    EXPECT_EQ(SlotRules::bonusProbability(config, 1, 999999), 40);
    EXPECT_EQ(SlotRules::bonusProbability(config, 2, 9999.9), 2);
    EXPECT_EQ(SlotRules::bonusProbability(config, 2, 35000), 5);
    EXPECT_EQ(SlotRules::bonusProbability(config, 3, 1e9), 16);
    EXPECT_DOUBLE_EQ(SlotRules::bonusCoins(config, 50000), 50000);
    // The expected 110000 is initBonus, 50000, plus 60000 with the fraction dropped. An amount
    // just equal to initBonus is not added to it.
    EXPECT_DOUBLE_EQ(SlotRules::bonusCoins(config, 60000.7), 110000);
}

}  // namespace
