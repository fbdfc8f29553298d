// The line rule over the shapes that decide it: wild runs, broken starts, leading
// wilds against the symbol they join, bonus lines, runs of two.
#include <gtest/gtest.h>

#include "Classes/slot/rules/LineEvaluator.h"
#include "tests/slot/rules/TestMachine.h"

namespace {

using namespace slottest;

// Drives the line rule over a table of five-symbol lines and compares the whole outcome with the
// expected one: symbol, count, coins and kind of win. Each case also carries its own pays for two
// wilds and for two A, which the test writes into a fresh test machine before it evaluates the
// line. Losing lines are checked in full too, so {A, A, B, C, C} without a pay for two must still
// report A and 2. A separate test covers how bonus symbols are counted.
struct LineCase {
    const char* name;
    int ids[5];
    double wildPairPay;  // pay(W, 2) for this case
    double runOfTwoPay;  // pay(A, 2) for this case
    int winSymbolID;
    int numOfWinSymbol;
    double winCoins;
    LineWinType winType;
};

class LineRuleTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineRuleTest, PaysTheRun) {
    const LineCase& c = GetParam();
    MachineConfig config = makeTestConfig();
    // These two pays decide the cases with leading wilds. For {W, W, A, B, C} the run A×3 pays 5:
    // a wild pair worth 4 loses to it, one worth 6 wins as W×2, and one worth 5 ties and leaves
    // the line to A.
    config.payTable.setPay(W, 2, c.wildPairPay);
    config.payTable.setPay(A, 2, c.runOfTwoPay);
    const LineOutcome out = LineEvaluator::evaluate(c.ids, config.payTable);
    EXPECT_EQ(out.winSymbolID, c.winSymbolID);
    // On a bonus line this is the number of bonus symbols, not the length of the run: {A, A, BN,
    // BN, BN} reports A but 3.
    EXPECT_EQ(out.numOfWinSymbol, c.numOfWinSymbol);
    EXPECT_DOUBLE_EQ(out.winCoins, c.winCoins);
    EXPECT_EQ(out.winType, c.winType);
}

// Pays of the test machine: A 3/4/5 = 5/20/100, B 3/4 = 10/40, W 3/4/5 = 50/200/1000.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineRuleTest,
    ::testing::Values(
        LineCase{"WildBridgesTheRun", {W, A, W, B, B}, 4, 0, A, 3, 5, LineWinCoins},
        LineCase{"DifferentStartPaysNothing", {A, B, A, A, A}, 4, 0, -1, 1, 0, LineWinNone},
        LineCase{"LeadingWildsLoseToTheSymbol", {W, W, A, B, C}, 4, 0, A, 3, 5, LineWinCoins},
        LineCase{"LeadingWildsWinWhenTheyPayMore", {W, W, A, B, C}, 6, 0, W, 2, 6, LineWinCoins},
        LineCase{"LeadingWildsTieGoesToTheSymbol", {W, W, A, B, C}, 5, 0, A, 3, 5, LineWinCoins},
        LineCase{"FiveWilds", {W, W, W, W, W}, 4, 0, W, 5, 1000, LineWinCoins},
        LineCase{"ThreeWildsBeforeAPair", {W, W, W, A, A}, 4, 0, A, 5, 100, LineWinCoins},
        LineCase{"ThreeWildsOutpayTheirSymbol", {W, W, W, B, C}, 4, 0, W, 3, 50, LineWinCoins},
        LineCase{"FiveInARow", {A, A, A, A, A}, 4, 0, A, 5, 100, LineWinCoins},
        LineCase{"AlternatingWilds", {A, W, A, W, A}, 4, 0, A, 5, 100, LineWinCoins},
        LineCase{"RunOfTwoPaysOnlyWhenListed", {A, A, B, C, C}, 4, 0, A, 2, 0, LineWinNone},
        LineCase{"RunOfTwoListed", {A, A, B, C, C}, 4, 2, A, 2, 2, LineWinCoins},
        LineCase{"WildBeforeScatterPaysNothing", {W, SC, SC, A, A}, 4, 0, SC, 3, 0, LineWinNone},
        LineCase{"BonusNotAdjacentIsABonusLine", {BN, A, BN, B, BN}, 4, 0, -1, 3, 0, LineWinBonus},
        LineCase{"BonusLineHidesItsCoins", {A, A, A, BN, BN}, 4, 0, A, 3, 5, LineWinCoins},
        LineCase{"ThreeBonusAfterARun", {A, A, BN, BN, BN}, 4, 0, A, 3, 0, LineWinBonus},
        LineCase{"TwoBonusAreNoBonusLine", {BN, BN, W, A, A}, 4, 0, BN, 3, 0, LineWinNone}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A bonus line keeps its pay-table value out of `winCoins`' sum but still reports the run.
TEST(LineRule, BonusLineCountsEveryBonusOnTheLine) {
    const MachineConfig config = makeTestConfig();
    const int ids[5] = {A, A, A, BN, BN};
    const int four[5] = {BN, BN, A, BN, BN};
    // Two bonus symbols are counted even though they are too few to make a bonus line.
    EXPECT_EQ(LineEvaluator::evaluate(ids, config.payTable).numOfBonus, 2);
    const LineOutcome out = LineEvaluator::evaluate(four, config.payTable);
    EXPECT_EQ(out.winType, LineWinBonus);
    // All four count although the A in the middle ends the leading run at two; the mask has bits
    // 0, 1, 3 and 4 set, one for each reel showing a bonus.
    EXPECT_EQ(out.numOfWinSymbol, 4);
    EXPECT_EQ(out.bonusMask, 0b11011);
}

}  // namespace
