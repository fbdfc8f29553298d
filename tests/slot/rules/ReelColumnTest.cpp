// A reel's decisions: the draw of a spin, the moves of every fill case and where the
// new symbols come from, and the fresh strip copy when a cascade uses the stack up.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Classes/slot/rules/ReelColumn.h"
#include "Classes/slot/rules/SeededRandomSource.h"

namespace {

// Checks one reel through its spin, its explosions and its fill, using real shuffles from fixed
// seeds. A spin shuffles a copy of the strip, lands the first three entries and leaves the others
// as a stack; a fill lets the kept symbols drop and takes new ones from the front of that stack.
// The entries of this strip all differ, so a symbol value tells which entry was drawn. With 12
// entries the stack holds 9 after a spin, enough for the three that a fill can need at most.
const std::vector<int> kStrip{1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 200, 0};

TEST(ReelColumn, SpinTakesBottomMiddleTopFromTheFrontOfAShuffledCopy) {
    SeededRandomSource random(11);
    ReelColumn reel;
    reel.setStrip(kStrip);
    reel.spinInit(random);
    ASSERT_EQ(reel.stackSize(), kStrip.size() - 3);

    std::vector<int> seen{reel.symbolAt(SymbolBottom), reel.symbolAt(SymbolMiddle), reel.symbolAt(SymbolTop)};
    for (size_t i = 0; i < reel.stackSize(); ++i) seen.push_back(reel.stackEntry(i));
    // Sorting both sides removes the order, so a lost or doubled entry shows up whatever the
    // shuffle did.
    std::vector<int> sorted = seen;
    std::vector<int> strip = kStrip;
    std::sort(sorted.begin(), sorted.end());
    std::sort(strip.begin(), strip.end());
    EXPECT_EQ(sorted, strip) << "the three cells and the stack are the strip, reordered";
    EXPECT_NE(seen, kStrip) << "a single-cycle shuffle moves every entry";

    // The next spin starts again from the whole strip.
    reel.spinInit(random);
    // Had the second spin drawn from what the first one left, the stack would hold 6 entries here
    // instead of 9.
    EXPECT_EQ(reel.stackSize(), kStrip.size() - 3);
}

// Expected form of one step of a fill. In the table rowsFallen is toRow minus fromRow, as in 3 to
// 6 giving 3, and the wait of 0.05 belongs to the new symbol that drops into the top row; the
// other moves start at once.
struct Move {
    bool isNew;
    int fromRow, toRow, rowsFallen;
    float wait;
};

// The three flags say which cells keep their symbol. Moves are listed by destination from the
// lowest row up, and a symbol that stays where it is has no move, so MiddleGone lists the top
// symbol and one new symbol but not the bottom one.
struct FillCase {
    const char* name;
    bool bottom, middle, top;
    std::vector<Move> moves;
};

class ReelFillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(ReelFillTest, MovesAndNewSymbolsFollowTheTable) {
    const FillCase& c = GetParam();
    SeededRandomSource random(5);
    ReelColumn reel;
    reel.setStrip(kStrip);
    reel.spinInit(random);
    const int old[3] = {reel.symbolAt(SymbolBottom), reel.symbolAt(SymbolMiddle), reel.symbolAt(SymbolTop)};
    // Both snapshots must be taken before the explosions and the fill, which change the cells and
    // use up the stack.
    const int front[3] = {reel.stackEntry(0), reel.stackEntry(1), reel.stackEntry(2)};
    const bool keep[3] = {c.bottom, c.middle, c.top};
    for (int p = 0; p < 3; ++p)
        if (!keep[p]) reel.explode(static_cast<SymbolPosition>(p));

    const FillPlan plan = reel.fill(random);
    ASSERT_EQ(plan.count, static_cast<int>(c.moves.size()));
    int newTaken = 0;
    for (int i = 0; i < plan.count; ++i) {
        const FillMove& got = plan.moves[i];
        const Move& want = c.moves[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(got.isNew, want.isNew);
        EXPECT_EQ(got.fromRow, want.fromRow);
        EXPECT_EQ(got.toRow, want.toRow);
        EXPECT_EQ(got.rowsFallen, want.rowsFallen);
        EXPECT_FLOAT_EQ(got.wait, want.wait);
        if (got.isNew) {
            // The front of the stack fills the lowest gap.
            EXPECT_EQ(got.symbolID, front[newTaken++]);
        } else {
            // An old symbol is looked up by the position it left, in the snapshot from before the
            // explosions.
            EXPECT_EQ(got.symbolID, old[got.from]);
        }
        EXPECT_EQ(reel.symbolAt(got.to), got.symbolID);
    }
    // Old symbols settle at the bottom in their order.
    int landed = 0;
    // Kept symbols are matched to positions counted from the bottom: if just the top stays, old[2]
    // must now be at position 0.
    for (int p = 0; p < 3; ++p) {
        if (keep[p]) {
            EXPECT_EQ(reel.symbolAt(static_cast<SymbolPosition>(landed++)), old[p]);
        }
    }
    for (int p = 0; p < 3; ++p) EXPECT_TRUE(reel.hasSymbol(static_cast<SymbolPosition>(p)));
    // Moves of old symbols cost nothing from the stack; AllGone takes three and leaves 6 of 9.
    EXPECT_EQ(reel.stackSize(), kStrip.size() - 3 - static_cast<size_t>(newTaken));
}

// Rows: 3 above the window, 4 top, 5 middle, 6 bottom.
INSTANTIATE_TEST_SUITE_P(
    FillCases, ReelFillTest,
    ::testing::Values(
        FillCase{"AllThreeStay", true, true, true, {}},
        FillCase{"TopGone", true, true, false, {{true, 3, 4, 1, 0.05f}}},
        FillCase{"MiddleGone", true, false, true, {{false, 4, 5, 1, 0}, {true, 3, 4, 1, 0.05f}}},
        FillCase{"OnlyBottomStays", true, false, false, {{true, 3, 5, 2, 0}, {true, 3, 4, 1, 0.05f}}},
        FillCase{"BottomGone", false, true, true,
                 {{false, 5, 6, 1, 0}, {false, 4, 5, 1, 0}, {true, 3, 4, 1, 0.05f}}},
        FillCase{"OnlyMiddleStays", false, true, false,
                 {{false, 5, 6, 1, 0}, {true, 3, 5, 2, 0}, {true, 3, 4, 1, 0.05f}}},
        FillCase{"OnlyTopStays", false, false, true,
                 {{false, 4, 6, 2, 0}, {true, 3, 5, 2, 0}, {true, 3, 4, 1, 0.05f}}},
        FillCase{"AllGone", false, false, false,
                 {{true, 3, 6, 3, 0}, {true, 3, 5, 2, 0}, {true, 3, 4, 1, 0.05f}}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ReelColumn, EmptyStackTakesAFreshlyShuffledCopyOfTheStrip) {
    SeededRandomSource random(9);
    ReelColumn reel;
    reel.setStrip({4, 5, 6});
    reel.spinInit(random);
    // A strip of three is used up by the landing itself, so the fill below finds an empty stack at
    // its first draw.
    ASSERT_EQ(reel.stackSize(), 0u);
    for (int p = 0; p < 3; ++p) reel.explode(static_cast<SymbolPosition>(p));
    const FillPlan plan = reel.fill(random);
    ASSERT_EQ(plan.count, 3);
    std::vector<int> drawn{plan.moves[0].symbolID, plan.moves[1].symbolID, plan.moves[2].symbolID};
    std::sort(drawn.begin(), drawn.end());
    // One fresh copy serves all three draws, so each symbol comes up once; a copy made for every
    // draw could repeat one. The order depends on the shuffle and is sorted away.
    EXPECT_EQ(drawn, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(reel.stackSize(), 0u);
}

}  // namespace
