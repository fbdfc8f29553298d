// The first drop's exact figures against machines small enough to work out on paper.
// Each reel's cells are the first three entries of a random cycle of its strip, so a
// cell never shows the entry at its own index, and a reel's cells are never
// independent of each other: the cases below are built to catch both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/slot/rules/FirstDropOdds.h"
#include "tests/slot/rules/TestMachine.h"

namespace {

using namespace slottest;

struct PaperMachine {
    const char* name;
    std::vector<int> strip;                          // the same on all five reels
    std::vector<std::array<int, 5>> lines;           // rows of each line, 0 top
    std::vector<std::tuple<int, int, double>> pays;  // symbol, run, pay
    // Worked out by hand:
    double totalPay, hitFrequency, topAwardPay, topAwardChance;
    std::vector<double> linePay;
    std::vector<std::pair<int, double>> symbolPay;
};

MachineConfig configOf(const PaperMachine& m) {
    MachineConfig config;
    for (auto& strip : config.strips) strip = m.strip;
    config.bets = {1};
    config.numOfLines = static_cast<int>(m.lines.size());
    for (size_t line = 0; line < m.lines.size(); ++line)
        for (int reel = 0; reel < 5; ++reel) config.lineRows[line][reel] = m.lines[line][reel];
    for (const auto& [symbol, run, pay] : m.pays) config.payTable.setPay(symbol, run, pay);
    config.prepare();
    return config;
}

class FirstDropOddsTest : public ::testing::TestWithParam<PaperMachine> {};

TEST_P(FirstDropOddsTest, MatchesThePaper) {
    const PaperMachine& m = GetParam();
    const FirstDropFigures f = FirstDropOdds::compute(configOf(m));
    EXPECT_NEAR(f.totalPay, m.totalPay, 1e-12);
    EXPECT_NEAR(f.hitFrequency, m.hitFrequency, 1e-12);
    EXPECT_EQ(f.topAwardPay, m.topAwardPay);
    EXPECT_NEAR(f.topAwardChance, m.topAwardChance, 1e-12);
    for (size_t line = 0; line < m.linePay.size(); ++line) EXPECT_NEAR(f.linePay[line], m.linePay[line], 1e-12) << line;
    for (const auto& [symbol, pay] : m.symbolPay)
        EXPECT_NEAR(f.symbolPay[SymbolCode::of(symbol)], pay, 1e-12) << "symbol " << symbol;
}

const std::array<int, 5> kMiddle{1, 1, 1, 1, 1}, kTop{0, 0, 0, 0, 0}, kBottom{2, 2, 2, 2, 2};

INSTANTIATE_TEST_SUITE_P(
    Paper, FirstDropOddsTest,
    ::testing::Values(
        // Strips of three entries make a cycle of three: the middle cell shows entry 0
        // or entry 2, each half the time, on every reel alike. On the middle line,
        // symbol 1 runs exactly 3 reels 1/16 of the time, exactly 4 1/32, all 5 1/32;
        // five 3s come 1/32: 1/16 + 4/32 + 10/32 + 20/32 = 36/32. It pays on a run of
        // three 1s or five 3s: 1/8 + 1/32.
        PaperMachine{"ThreeEntryStrips",
                     {1, 2, 3},
                     {kMiddle},
                     {{1, 3, 1}, {1, 4, 4}, {1, 5, 10}, {3, 5, 20}},
                     36.0 / 32,
                     5.0 / 32,
                     20,
                     1.0 / 32,
                     {36.0 / 32},
                     {{1, 16.0 / 32}, {3, 20.0 / 32}}},
        // The one 1 sits at index 0: the bottom cell never shows it, the middle and the
        // top show it a third of the time each, but never both on one reel. A reel
        // reads (middle, top) as (1, 2), (2, 1) or (2, 2), a third each. Each line pays
        // 81 for five 1s (1/243) and 1 for five 2s (32/243). Some line pays unless
        // neither is uniform: all reels from {(2,1),(2,2)} or all from {(1,2),(2,2)},
        // 2 (2/3)^5 - (1/3)^5 = 63/243. Five 1s on either line: 2/243 (never both).
        PaperMachine{"OneOfAKind",
                     {1, 2, 2, 2},
                     {kMiddle, kTop},
                     {{1, 5, 81}, {2, 5, 1}},
                     226.0 / 243,
                     63.0 / 243,
                     81,
                     2.0 / 243,
                     {113.0 / 243, 113.0 / 243},
                     {{1, 162.0 / 243}, {2, 64.0 / 243}}},
        // A wild (0) and symbol 1 on the middle line, half the time each: every line of
        // them is a run of five. It pays five 1s (10) unless all five are wilds (50): two
        // to four wilds in front pay less than the 1s they lead. The bottom line shows
        // 1 or 2 (entries 1 and 2): 1/16 for three 1s, 1/32 for four, 1/32 for five.
        PaperMachine{"WildsInFront",
                     {0, 2, 1},
                     {kMiddle, kBottom},
                     {{1, 3, 1}, {1, 4, 3}, {1, 5, 10}, {0, 2, 1}, {0, 3, 4}, {0, 4, 6}, {0, 5, 50}},
                     375.0 / 32,
                     1.0,
                     50,
                     1.0 / 32,
                     {360.0 / 32, 15.0 / 32},
                     {{1, 325.0 / 32}, {0, 50.0 / 32}}}),
    [](const ::testing::TestParamInfo<PaperMachine>& machine) { return std::string(machine.param.name); });

// A reel's three cells: any entry but their own index, and never a loop among the first
// three steps of the cycle: for a strip of n entries, (n - 1)(n - 2)(n - 3) equal starts.
TEST(FirstDropOdds, ColumnsOfALongStripAreTheStartsOfACycle) {
    std::vector<int> strip(10);
    for (int i = 0; i < 10; ++i) strip[static_cast<size_t>(i)] = i;
    const auto columns = FirstDropOdds::columnsOf(strip);
    EXPECT_EQ(columns.size(), 9u * 8u * 7u);
    double total = 0;
    for (const auto& column : columns) {
        total += column.chance;
        // Bottom, middle, top are entries 0, 1, 2 of the cycle's start.
        EXPECT_NE(column.rows[2], 0);
        EXPECT_NE(column.rows[1], 1);
        EXPECT_NE(column.rows[0], 2);
        EXPECT_FALSE(column.rows[2] == 1 && column.rows[1] == 0) << "0 and 1 would swap";
        EXPECT_FALSE(column.rows[2] == 2 && column.rows[0] == 0) << "0 and 2 would swap";
    }
    EXPECT_NEAR(total, 1.0, 1e-12);
}

}  // namespace
