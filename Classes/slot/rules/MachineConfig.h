#pragma once
// One machine's balance in plain numbers, read once from the configuration
// dictionaries: strips, bets, line shapes, pay table, free spins, upgrade steps,
// treasure-map multipliers and the special-symbol chances. The spin rules and the
// simulator read only this; `Slot` keeps the dictionaries beside it for the screens.
#include <array>
#include <string>
#include <vector>

#include "Classes/slot/rules/LineTable.h"
#include "Classes/slot/rules/PayTable.h"
#include "Classes/slot/rules/SlotEnums.h"
#include "Classes/slot/rules/SpecialWinConfig.h"
#include "engine/core/Value.h"

struct LineColor {
    int red = 255, green = 255, blue = 255;
};

class MachineConfig {
public:
    static constexpr int kReels = 5;
    static constexpr int kRows = 3;
    // Room for the line shapes without allocating per evaluation.
    static constexpr int kMaxLines = LineTable::kMaxLines;

    // The reels, bets, lines and pays come from `playData` (the level data itself in
    // normal play, the "MatchMode" dictionary in Lucky Mode); line shapes, free spins,
    // upgrade steps and treasure-map multipliers always from `levelData`.
    // False, with a log line, when something the rules cannot run without is missing.
    [[nodiscard]] bool load(const engine::Dictionary* levelData, const engine::Dictionary* playData,
                            const engine::Dictionary* specialWinData);
    // Derives the evaluator's tables from the line shapes; load() does it, and a
    // configuration built in code does it once its lines are set.
    void prepare() { lineTable.build(numOfLines, lineRows); }

    // Free spins granted for a scatter count: 3, 4 and 5 from the table, any other
    // count that count itself.
    int freeSpinsForScatters(int scatters) const;
    // Total machine experience needed to reach machine level n.
    long long needExpToLevel(int n) const;

    std::array<std::vector<int>, kReels> strips;
    std::vector<double> bets;
    int numOfLines = 0;
    // Row of each reel on a line: 0 top, 1 middle, 2 bottom.
    std::array<std::array<int, kReels>, kMaxLines> lineRows{};
    std::array<LineColor, kMaxLines> lineColors{};
    LineTable lineTable;
    PayTable payTable;
    int freeSpin3 = 0, freeSpin4 = 0, freeSpin5 = 0;
    std::vector<long long> slotUpgrade;
    std::vector<int> treasureMap;
    SpecialWinConfig specialWin;
    // Lucky Mode only: the length of one run in seconds.
    int matchModeTime = 0;
};
