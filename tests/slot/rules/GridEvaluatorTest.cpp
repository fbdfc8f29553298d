// A grid's verdict: coin lines summed in line order, the bonus line with the most
// bonus symbols, scatters anywhere, and the special symbol only on a landed grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/slot/rules/GridEvaluator.h"
#include "tests/slot/rules/TestMachine.h"

namespace {

using namespace slottest;

// Rows written top to bottom, as a player reads the window.
SymbolGrid gridOf(const int rows[3][5]) {
    SymbolGrid grid;
    for (int row = 0; row < 3; ++row)
        for (int reel = 0; reel < 5; ++reel) grid.set(reel, row, rows[row][reel]);
    return grid;
}

class GridEvaluatorTest : public ::testing::Test {
protected:
    GridEvaluation evaluate(const int rows[3][5], SpinResultCheckType type = SpinCheckLanded) {
        GridEvaluation out;
        GridEvaluator::evaluate(gridOf(rows), config, type, out);
        return out;
    }
    MachineConfig config = makeTestConfig();
};

TEST_F(GridEvaluatorTest, SumsCoinLinesAndMarksTheirRuns) {
    const int rows[3][5] = {{A, A, A, 5, 6},
                            {B, B, B, B, 7},
                            {4, 5, 6, 7, 8}};
    const GridEvaluation out = evaluate(rows);
    EXPECT_EQ(out.winType, SlotWinNormal);
    EXPECT_TRUE(out.isWinCoins);
    EXPECT_DOUBLE_EQ(out.winCoins, 5 + 40);
    EXPECT_EQ(out.lines[0].winType, LineWinCoins);  // middle row
    EXPECT_EQ(out.lines[1].winType, LineWinCoins);  // top row
    EXPECT_EQ(out.coinLineMask, 0b11u) << "lines 1 and 2 pay, the bottom row does not";
    uint16_t expected = 0;
    for (int reel = 0; reel < 3; ++reel) expected |= 1u << SymbolGrid::cellIndex(reel, 0);
    for (int reel = 0; reel < 4; ++reel) expected |= 1u << SymbolGrid::cellIndex(reel, 1);
    EXPECT_EQ(out.winningCellMask, expected);
    EXPECT_FALSE(out.fiveInARow);
}

TEST_F(GridEvaluatorTest, TwoScattersAreCountedButWinNothing) {
    const int rows[3][5] = {{SC, 4, 5, 6, 7},
                            {8, 9, 4, 5, SC},
                            {6, 7, 8, 9, 4}};
    const GridEvaluation out = evaluate(rows);
    EXPECT_EQ(out.scatterCount, 2);
    EXPECT_EQ(out.numOfScatter, 0);
    EXPECT_FALSE(out.isWinScatter);
    EXPECT_EQ(out.winType, SlotWinNone);
}

TEST_F(GridEvaluatorTest, ThreeScattersAnywhereWin) {
    const int rows[3][5] = {{SC, 4, 5, 6, 7},
                            {8, 9, SC, 5, 4},
                            {6, 7, 8, 9, SC}};
    const GridEvaluation out = evaluate(rows);
    EXPECT_EQ(out.numOfScatter, 3);
    EXPECT_TRUE(out.isWinScatter);
    EXPECT_EQ(out.winType, SlotWinNormal);
    EXPECT_FALSE(out.isWinCoins);
}

TEST_F(GridEvaluatorTest, BonusLineWithMostBonusWinsTiesKeepTheLowerLine) {
    // Top row (line 2) and bottom row (line 3) have three bonus each; both V shapes
    // (lines 4 and 5) have five, and the lower of the two is kept.
    const int rows[3][5] = {{BN, 4, BN, 6, BN},
                            {7, BN, 8, BN, 9},
                            {BN, 5, BN, 4, BN}};
    GridEvaluation out = evaluate(rows);
    EXPECT_TRUE(out.isWinBonus);
    EXPECT_EQ(out.winBonusLine, 4);
    EXPECT_EQ(out.lines[3].numOfWinSymbol, 5);

    const int tie[3][5] = {{BN, 4, BN, 6, BN},
                           {7, 8, 9, 4, 5},
                           {BN, 5, BN, 4, BN}};
    out = evaluate(tie);
    EXPECT_EQ(out.winBonusLine, 2);
    EXPECT_FALSE(out.isWinCoins);
}

TEST_F(GridEvaluatorTest, SpecialSymbolIsLookedForOnlyOnALandedGridThatWonNothing) {
    const int rows[3][5] = {{4, 5, 6, 7, 8},
                            {9, 4, 5, SymbolID::Diamond, 7},
                            {8, SymbolID::Chest, 9, 5, 6}};
    GridEvaluation out = evaluate(rows, SpinCheckLanded);
    EXPECT_EQ(out.winType, SlotWinSpecial);
    // Reel by reel: the chest on reel 2 comes before the diamond on reel 4.
    EXPECT_EQ(out.specialWinType, SpecialWinChest);
    EXPECT_EQ(out.specialReel, 1);
    EXPECT_EQ(out.specialRow, 2);

    EXPECT_EQ(evaluate(rows, SpinCheckFill).winType, SlotWinNone);
    EXPECT_EQ(evaluate(rows, SpinCheckPrepare).winType, SlotWinNone);

    const int winning[3][5] = {{A, A, A, 7, 8},
                               {9, 4, 5, SymbolID::ExpStar, 7},
                               {8, 6, 4, 5, 6}};
    out = evaluate(winning, SpinCheckLanded);
    EXPECT_EQ(out.winType, SlotWinNormal);
    EXPECT_FALSE(out.hasSpecial);
}

TEST_F(GridEvaluatorTest, ReusedEvaluationForgetsThePreviousGrid) {
    const int win[3][5] = {{A, A, A, A, A}, {SC, SC, SC, 4, 5}, {BN, BN, BN, 6, 7}};
    const int none[3][5] = {{4, 5, 6, 7, 8}, {9, 8, 7, 6, 5}, {6, 7, 8, 9, 4}};
    GridEvaluation out;
    GridEvaluator::evaluate(gridOf(win), config, SpinCheckLanded, out);
    EXPECT_TRUE(out.fiveInARow);
    GridEvaluator::evaluate(gridOf(none), config, SpinCheckLanded, out);
    EXPECT_EQ(out.winType, SlotWinNone);
    EXPECT_DOUBLE_EQ(out.winCoins, 0);
    EXPECT_EQ(out.winningCellMask, 0);
    EXPECT_EQ(out.scatterCount, 0);
    EXPECT_EQ(out.winBonusLine, 0);
    EXPECT_FALSE(out.fiveInARow);
}

}  // namespace

namespace {

// The grid's shortcuts (lines that start with two different symbols, bonus lines only
// where three reels show a bonus) must agree with the line rule on every line of every
// grid, by every way the processor has of finding the coin lines: a line outside the
// masks wins nothing by the rule. The second machine pays a run of the last special
// code, the edge of the table the vector way looks up, and its grids hold codes that
// pay nothing.
TEST(GridEvaluatorShortcut, AgreesWithTheLineRule) {
    using namespace slottest;
    MachineConfig paysDiamonds = makeTestConfig();
    paysDiamonds.payTable.setPay(SymbolID::Diamond, 3, 7);
    paysDiamonds.payTable.setPay(4, 2, -1);
    const int unknownId = 42;
    struct Case {
        const char* name;
        MachineConfig config;
        std::vector<int> symbols;
    };
    const Case cases[] = {
        {"test machine", makeTestConfig(), {W, A, B, C, 4, BN, BN, SC, W, A}},
        {"diamonds pay", paysDiamonds, {W, A, 4, SymbolID::Diamond, SymbolID::Diamond, SymbolID::ExpStar, unknownId, W}},
    };
    for (const Case& c : cases) {
        for (GridEvaluator::Way way : {GridEvaluator::Way::plain, GridEvaluator::Way::vbmi}) {
            if (!GridEvaluator::has(way)) continue;
            SCOPED_TRACE(std::string(c.name) + (way == GridEvaluator::Way::plain ? ", plain" : ", vector"));
            uint32_t state = 12345;
            auto draw = [&] {
                state = state * 1664525u + 1013904223u;
                return c.symbols[(state >> 16) % c.symbols.size()];
            };
            for (int round = 0; round < 3000; ++round) {
                SymbolGrid grid;
                for (int reel = 0; reel < 5; ++reel)
                    for (int row = 0; row < 3; ++row) grid.set(reel, row, draw());
                GridEvaluation out;
                GridEvaluator::evaluate(grid, c.config, SpinCheckFill, out, way);
                double coins = 0;
                for (int line = 0; line < c.config.numOfLines; ++line) {
                    int ids[5];
                    for (int reel = 0; reel < 5; ++reel) ids[reel] = grid.idAt(reel, c.config.lineRows[line][reel]);
                    const LineOutcome want = LineEvaluator::evaluate(ids, c.config.payTable);
                    const uint64_t bit = uint64_t{1} << line;
                    ASSERT_EQ((out.coinLineMask & bit) != 0, want.winType == LineWinCoins) << "line " << line + 1;
                    ASSERT_EQ((out.bonusLineMask & bit) != 0, want.winType == LineWinBonus) << "line " << line + 1;
                    if (want.winType == LineWinNone) continue;
                    const LineOutcome& got = out.lines[line];
                    ASSERT_EQ(got.winSymbolID, want.winSymbolID);
                    ASSERT_EQ(got.numOfWinSymbol, want.numOfWinSymbol);
                    ASSERT_EQ(got.winCoins, want.winCoins);
                    ASSERT_EQ(got.winType, want.winType);
                    ASSERT_EQ(got.bonusMask, want.bonusMask);
                    if (want.winType == LineWinCoins) coins += want.winCoins;
                }
                ASSERT_EQ(out.winCoins, coins);
            }
        }
    }
}

}  // namespace
