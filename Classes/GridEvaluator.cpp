/*
 * Scores a grid of symbols into one result object that the caller supplies. evaluate() clears the
 * totals, then the line, scatter and special checks add to the same result in that order. The
 * order matters because the special check looks at winType, which the first two set when they find
 * a win.
 */
#include "Classes/GridEvaluator.h"

namespace {

SpecialWinType specialTypeOf(int id) {
    switch (id) {
        case SymbolID::ExpStar: return SpecialWinExp;
        case SymbolID::Puzzle: return SpecialWinPuzzle;
        case SymbolID::Diamond: return SpecialWinDiamond;
        // Callers filter with SymbolID::isSpecial() first, so this branch takes whichever special
        // symbol is not named above.
        default: return SpecialWinChest;
    }
}

void checkLines(const SymbolGrid& grid, const MachineConfig& config, GridEvaluation& out) {
    int bestBonus = 0;
    for (int line = 0; line < config.numOfLines; ++line) {
        const auto& rows = config.lineRows[line];
        int ids[MachineConfig::kReels];
        // A line is one row number per reel; this picks out the symbols it crosses, left to right.
        for (int reel = 0; reel < MachineConfig::kReels; ++reel) ids[reel] = grid.id[reel][rows[reel]];
        const LineOutcome lineOut = LineEvaluator::evaluate(ids, config.payTable);
        out.lines[line] = lineOut;
        if (lineOut.winType == LineWinCoins) {
            out.isWinCoins = true;
            out.winCoins += lineOut.winCoins;
            out.winType = SlotWinNormal;
            // Winning symbols are counted from reel 0, so a win of 3 marks the line's cells on
            // reels 0, 1 and 2. Cells shared by several lines are simply set again.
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
    // Two scatters still leave scatterCount at 2 and their cells in scatterMask, but numOfScatter
    // stays 0 and there is no win.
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
            // The scan goes down each reel in turn and stops at the first special symbol, so
            // further ones are ignored.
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
    // This is also the value of a real chest win, so it means something only when hasSpecial is
    // true.
    out.specialWinType = SpecialWinChest;
    out.specialReel = out.specialRow = -1;
    out.numOfLines = config.numOfLines;

    checkLines(grid, config, out);
    checkScatter(grid, out);
    if (checkType == SpinCheckLanded) checkSpecialWin(grid, out);
}
