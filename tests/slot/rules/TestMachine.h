#pragma once
// A small machine configuration built in code: five straight lines and three V
// shapes, a pay table with round numbers, and strips the test chooses.
#include <vector>

#include "Classes/slot/rules/MachineConfig.h"

namespace slottest {

constexpr int W = SymbolID::Wild;
constexpr int A = 1;
constexpr int B = 2;
constexpr int C = 3;
constexpr int BN = SymbolID::Bonus;
constexpr int SC = SymbolID::Scatter;

inline MachineConfig makeTestConfig(const std::vector<int>& strip = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3}) {
    MachineConfig config;
    for (auto& s : config.strips) s = strip;
    config.bets = {1, 2, 5, 10, 20, 25, 50, 100, 200, 500, 1000};
    const int shapes[][5] = {{1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, {2, 2, 2, 2, 2}, {0, 1, 2, 1, 0}, {2, 1, 0, 1, 2}};
    config.numOfLines = 5;
    for (int line = 0; line < 5; ++line)
        for (int reel = 0; reel < 5; ++reel) config.lineRows[line][reel] = shapes[line][reel];
    for (int id = 1; id <= 9; ++id) {
        config.payTable.setPay(id, 3, 5 * id);
        config.payTable.setPay(id, 4, 20 * id);
        config.payTable.setPay(id, 5, 100 * id);
    }
    config.payTable.setPay(W, 2, 4);
    config.payTable.setPay(W, 3, 50);
    config.payTable.setPay(W, 4, 200);
    config.payTable.setPay(W, 5, 1000);
    config.freeSpin3 = 5;
    config.freeSpin4 = 10;
    config.freeSpin5 = 20;
    config.slotUpgrade = {100, 200, 300, 400, 500};
    config.prepare();
    return config;
}

}  // namespace slottest
