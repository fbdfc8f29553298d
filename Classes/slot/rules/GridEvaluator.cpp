#include "Classes/slot/rules/GridEvaluator.h"

namespace {

SpecialWinType specialTypeOf(int id) {
    switch (id) {
        case SymbolID::ExpStar: return SpecialWinExp;
        case SymbolID::Puzzle: return SpecialWinPuzzle;
        case SymbolID::Diamond: return SpecialWinDiamond;
        default: return SpecialWinChest;
    }
}

void checkLines(const SymbolGrid& grid, const MachineConfig& config, GridEvaluation& out) {
    // Most lines start with two different symbols and no wild: they pay nothing and
    // only their bonus symbols need counting. Which of the nine row pairs of reels 1
    // and 2 start such a line is known once per grid; these lines then skip the full
    // rule, which would give them the same outcome.
    bool deadStart[MachineConfig::kRows][MachineConfig::kRows];
    for (int r0 = 0; r0 < MachineConfig::kRows; ++r0) {
        for (int r1 = 0; r1 < MachineConfig::kRows; ++r1) {
            const int a = grid.id[0][r0], b = grid.id[1][r1];
            deadStart[r0][r1] = a != b && a != SymbolID::Wild && b != SymbolID::Wild;
        }
    }
    bool anyBonus = false;
    for (const auto& reel : grid.id)
        for (int id : reel) anyBonus = anyBonus || id == SymbolID::Bonus;

    int bestBonus = 0;
    for (int line = 0; line < config.numOfLines; ++line) {
        const auto& rows = config.lineRows[line];
        LineOutcome& lineOut = out.lines[line];
        if (deadStart[rows[0]][rows[1]]) {
            lineOut = LineOutcome();
            lineOut.numOfWinSymbol = 1;
            if (!anyBonus) continue;
            for (int reel = 0; reel < MachineConfig::kReels; ++reel) {
                if (grid.id[reel][rows[reel]] == SymbolID::Bonus) {
                    lineOut.bonusMask |= static_cast<uint8_t>(1u << reel);
                    ++lineOut.numOfBonus;
                }
            }
            if (lineOut.numOfBonus < 3) continue;
            lineOut.winType = LineWinBonus;
            lineOut.numOfWinSymbol = lineOut.numOfBonus;
        } else {
            int ids[MachineConfig::kReels];
            for (int reel = 0; reel < MachineConfig::kReels; ++reel) ids[reel] = grid.id[reel][rows[reel]];
            lineOut = LineEvaluator::evaluate(ids, config.payTable);
        }
        if (lineOut.winType == LineWinCoins) {
            out.isWinCoins = true;
            out.winCoins += lineOut.winCoins;
            out.winType = SlotWinNormal;
            for (int reel = 0; reel < lineOut.numOfWinSymbol; ++reel)
                out.winningCellMask |= static_cast<uint16_t>(1u << SymbolGrid::cellIndex(reel, rows[reel]));
            if (lineOut.numOfWinSymbol == 5) out.fiveInARow = true;
        } else if (lineOut.winType == LineWinBonus) {
            out.isWinBonus = true;
            out.winType = SlotWinNormal;
            // On a tie the lower line number stays.
            if (lineOut.numOfBonus > bestBonus) {
                bestBonus = lineOut.numOfBonus;
                out.winBonusLine = line + 1;
            }
        }
    }
}

void checkScatter(const SymbolGrid& grid, GridEvaluation& out) {
    for (int reel = 0; reel < MachineConfig::kReels; ++reel) {
        for (int row = 0; row < MachineConfig::kRows; ++row) {
            if (grid.id[reel][row] != SymbolID::Scatter) continue;
            ++out.scatterCount;
            out.scatterMask |= static_cast<uint16_t>(1u << SymbolGrid::cellIndex(reel, row));
        }
    }
    if (out.scatterCount >= 3) {
        out.numOfScatter = out.scatterCount;
        out.isWinScatter = true;
        out.winType = SlotWinNormal;
    }
}

void checkSpecialWin(const SymbolGrid& grid, GridEvaluation& out) {
    if (out.winType != SlotWinNone) return;
    for (int reel = 0; reel < MachineConfig::kReels; ++reel) {
        for (int row = 0; row < MachineConfig::kRows; ++row) {
            const int id = grid.id[reel][row];
            if (!SymbolID::isSpecial(id)) continue;
            out.hasSpecial = true;
            out.specialReel = reel;
            out.specialRow = row;
            out.specialWinType = specialTypeOf(id);
            out.winType = SlotWinSpecial;
            return;
        }
    }
}

}  // namespace

void GridEvaluator::evaluate(const SymbolGrid& grid, const MachineConfig& config, SpinResultCheckType checkType,
                             GridEvaluation& out) {
    // Only the fields that accumulate need resetting; the line slots are overwritten.
    out.checkType = checkType;
    out.winType = SlotWinNone;
    out.winCoins = 0;
    out.isWinCoins = out.isWinBonus = out.isWinScatter = false;
    out.numOfScatter = out.scatterCount = 0;
    out.scatterMask = 0;
    out.winBonusLine = 0;
    out.winningCellMask = 0;
    out.fiveInARow = false;
    out.hasSpecial = false;
    out.specialWinType = SpecialWinChest;
    out.specialReel = out.specialRow = -1;
    out.numOfLines = config.numOfLines;

    checkLines(grid, config, out);
    checkScatter(grid, out);
    if (checkType == SpinCheckLanded) checkSpecialWin(grid, out);
}
