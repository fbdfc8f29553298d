#pragma once
// The exact odds of the first drop (the grid a spin lands before any cascade), from
// the strips and the shuffle's rule alone, without playing a spin.
//
// The shuffle makes one cycle of the whole strip, uniformly among all cycles, and the
// three cells of a reel are its first three entries: the bottom cell shows strip
// entry a, the middle b, the top c, where (a, b, c) is uniform among the index triples
// that a cycle can start with (a is not 0, b not 1, c not 2, all three differ, and
// the three steps 0 -> a, 1 -> b, 2 -> c close no loop, unless the strip has only
// three entries). Each cell on its own therefore shows any entry but the one at its
// own index, uniformly. Reels are independent.
//
// From that: the expected pay of every line and of every paying symbol (a line's pay
// needs only the cells' own odds), the chance that some line pays, and the chance
// that some line shows the top award (both need each reel's three cells together,
// summed reel by reel over the lines' states).
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "Classes/slot/rules/MachineConfig.h"
#include "Classes/slot/rules/SymbolCode.h"

struct FirstDropFigures {
    // Expected pay, in units of the bet per line: of each line, and of each paying
    // symbol summed over the lines (index: symbol code; the wild pays as code 0).
    std::array<double, MachineConfig::kMaxLines> linePay{};
    std::array<double, SymbolCode::kCount> symbolPay{};
    double totalPay = 0;
    // The chance that at least one line pays coins.
    double hitFrequency = 0;
    // The largest pay of one line in the pay table, the symbol and run that pay it, and
    // the chance that at least one line of the first drop shows it.
    double topAwardPay = 0;
    int topAwardSymbol = -1;
    int topAwardCount = 0;
    double topAwardChance = 0;
};

class FirstDropOdds {
public:
    // One reel's three cells together: (top, middle, bottom) codes and their chance.
    struct Column {
        std::array<uint8_t, 3> rows;  // row 0 top, 1 middle, 2 bottom
        double chance;
    };
    static std::vector<Column> columnsOf(const std::vector<int>& strip);

    static FirstDropFigures compute(const MachineConfig& config);
};
