#pragma once
// The verdict on one grid in plain numbers (what `SpinResult` shows as objects):
// the paying and bonus lines, the coin lines' sum, the bonus line, the scatters and the
// special symbol found. Fixed-size so an evaluation never allocates.
#include <array>
#include <cstdint>

#include "Classes/slot/rules/LineEvaluator.h"
#include "Classes/slot/rules/MachineConfig.h"
#include "Classes/slot/rules/SlotEnums.h"

struct GridEvaluation {
    SpinResultCheckType checkType = SpinCheckLanded;
    SlotWinType winType = SlotWinNone;
    double winCoins = 0;  // sum of the coin lines, in units of the bet per line
    bool isWinCoins = false;
    bool isWinBonus = false;
    bool isWinScatter = false;
    int numOfScatter = 0;   // set only when there are 3 or more
    int scatterCount = 0;   // every scatter on the grid
    uint16_t scatterMask = 0;
    int winBonusLine = 0;   // line number of the bonus line with the most bonus symbols, 0 for none
    // The cells of the coin lines' runs (what explodes) and whether a run was five long.
    uint16_t winningCellMask = 0;
    bool fiveInARow = false;
    bool hasSpecial = false;
    SpecialWinType specialWinType = SpecialWinChest;
    int specialReel = -1, specialRow = -1;
    int numOfLines = 0;
    // Bit l: line l + 1 pays coins, or is a bonus line. Every other line wins nothing.
    uint64_t coinLineMask = 0;
    uint64_t bonusLineMask = 0;
    // The outcome of line l + 1, kept only for the lines of the two masks above.
    std::array<LineOutcome, MachineConfig::kMaxLines> lines{};
};
