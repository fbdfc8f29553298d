// Special symbols on a grid that wins nothing: the kind by cumulative chance bands,
// the cell, the piece and diamond second draws, and what a chest holds.
#include <gtest/gtest.h>

#include <vector>

#include "Classes/slot/rules/SeededRandomSource.h"
#include "Classes/slot/rules/SpecialPlacement.h"
#include "tests/slot/rules/ScriptedRandom.h"

namespace {

// Four chances of 10 laid end to end split the kind draw: 0-9 chest, 10-19 star, 20-29 piece,
// 30-39 diamond, and from 40 nothing is placed.
SpecialWinConfig bands() {
    SpecialWinConfig config;
    config.chestOpenProbability = 10;
    config.expOpenProbability = 10;
    config.puzzleOpenProbability = 10;
    config.bonusOpenProbability = 10;
    config.chestPropProbability = 30;
    // The seven chances sum to 100, with upper bounds 30, 55, 75, 87, 95, 99 and 100. A draw of 55
    // is therefore past the second band and pays the third reward, 2.
    config.chestNormalProbability = {30, 25, 20, 12, 8, 4, 1};
    config.chestNormalReward = {0.5, 1, 2, 3, 5, 10, 20};
    return config;
}

// A scripted run of draws and the decision it must lead to. When placed is false the fields after
// it are only fillers, and chestType and reward count for chests alone.
struct PlacementCase {
    const char* name;
    std::vector<uint32_t> draws;
    PlacementContext context;
    bool placed;
    int symbolID;
    int reel, row;
    ChestWinType chestType;
    double reward;
};

class SpecialPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(SpecialPlacementTest, Decides) {
    const PlacementCase& c = GetParam();
    ScriptedRandom random(c.draws);
    const PlacementDecision d = SpecialPlacement::decide(random, bands(), c.context);
    EXPECT_EQ(d.placed, c.placed);
    // A decision that places nothing is checked no further, since its cell and symbol carry no
    // expectation.
    if (!c.placed) return;
    EXPECT_EQ(d.symbolID, c.symbolID);
    EXPECT_EQ(d.reel, c.reel);
    EXPECT_EQ(d.row, c.row);
    if (c.symbolID == SymbolID::Chest) {
        EXPECT_EQ(d.chestWinType, c.chestType);
        EXPECT_DOUBLE_EQ(d.chestWinCoinsReward, c.reward);
    }
}

// Draws: the kind (mod 100), then reel (mod 5) and row (mod 3), then the kind's own.
const PlacementContext kLow{0, 0, 5, 50, 50};
// Differs from kLow in its first two values, which lets a chest hold an item: the draw 10 is below
// chestPropProbability, 30.
const PlacementContext kTopLevel{5, 2, 5, 50, 50};
// The second value now equals the third, so the collection is complete and the same draw of 10
// leads to coins.
const PlacementContext kTopLevelComplete{5, 5, 5, 50, 50};

// The item chance uses up a draw even when no item can come of it: in the first chest case 0 is
// spent there and 55 picks the prize. Pieces and diamonds draw their own chance right after the
// kind, before reel and row, so a miss such as 25, 50 needs just two draws. That chance is strict:
// against 50, a draw of 49 places the piece and 50 does not.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialPlacementTest,
    ::testing::Values(
        PlacementCase{"ChestBelowTopLevelHoldsCoins", {105, 7, 4, 0, 55}, kLow, true, SymbolID::Chest, 2, 1,
                      ChestWinCoins, 2},
        PlacementCase{"ChestAtTopLevelMayHoldAnItem", {5, 0, 2, 10}, kTopLevel, true, SymbolID::Chest, 0, 2,
                      ChestWinItem, 0},
        PlacementCase{"ChestItemChanceMissed", {5, 0, 2, 30, 0}, kTopLevel, true, SymbolID::Chest, 0, 2,
                      ChestWinCoins, 0.5},
        PlacementCase{"ChestOfACompleteCollectionHoldsCoins", {5, 0, 2, 10, 99}, kTopLevelComplete, true,
                      SymbolID::Chest, 0, 2, ChestWinCoins, 20},
        PlacementCase{"Star", {15, 4, 5}, kLow, true, SymbolID::ExpStar, 4, 2, ChestWinCoins, 0},
        PlacementCase{"PieceWithinItsChance", {25, 49, 3, 1}, kLow, true, SymbolID::Puzzle, 3, 1, ChestWinCoins, 0},
        PlacementCase{"PieceMissesItsChance", {25, 50}, kLow, false, 0, 0, 0, ChestWinCoins, 0},
        PlacementCase{"DiamondWithinItsChance", {35, 0, 1, 1}, kLow, true, SymbolID::Diamond, 1, 1, ChestWinCoins, 0},
        PlacementCase{"DiamondMissesItsChance", {39, 77}, kLow, false, 0, 0, 0, ChestWinCoins, 0},
        PlacementCase{"BeyondTheBands", {40}, kLow, false, 0, 0, 0, ChestWinCoins, 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A draw equal to a band's upper bound belongs to the next band: 29 is in band 0, 30 in band 1.
TEST(SpecialPlacement, ChestPrizeBandBoundaries) {
    const SpecialWinConfig config = bands();
    EXPECT_EQ(SpecialPlacement::chestPrizeBand(config, 0), 0);
    EXPECT_EQ(SpecialPlacement::chestPrizeBand(config, 29), 0);
    EXPECT_EQ(SpecialPlacement::chestPrizeBand(config, 30), 1);
    EXPECT_EQ(SpecialPlacement::chestPrizeBand(config, 98), 5);
    // The sum of the first six bands is 99: from there on the seventh prize.
    EXPECT_EQ(SpecialPlacement::chestPrizeBand(config, 99), 6);
}

// The context still has piece and diamond chances of 50, so only the empty kind bands stop a
// placement. Many draws are made because a kind draw of 0 is the one an inclusive comparison would
// let through.
TEST(SpecialPlacement, ZeroChancesNeverPlace) {
    SeededRandomSource random(1);
    const SpecialWinConfig none;
    for (int i = 0; i < 2000; ++i) ASSERT_FALSE(SpecialPlacement::decide(random, none, kLow).placed);
}

}  // namespace
