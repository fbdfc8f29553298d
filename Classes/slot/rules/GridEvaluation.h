#pragma once
// The verdict on one grid in plain numbers (what `SpinResult` shows as objects):
// every line's outcome, the coin lines' sum, the bonus line, the scatters and the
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
    std::array<LineOutcome, MachineConfig::kMaxLines> lines{};
};
