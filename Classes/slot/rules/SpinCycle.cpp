#include "Classes/slot/rules/SpinCycle.h"

#include "Classes/slot/rules/GridEvaluator.h"
#include "engine/core/Log.h"

SpinCycle::SpinCycle(const MachineConfig& config, PlayType playType) : config_(config), playType_(playType) {
    for (int reel = 0; reel < MachineConfig::kReels; ++reel) reels_[reel].setStrip(config.strips[reel]);
}

void SpinCycle::readGrid(const std::array<ReelColumn, MachineConfig::kReels>& reels, SymbolGrid& grid) {
    for (int reel = 0; reel < MachineConfig::kReels; ++reel)
        for (int position = SymbolBottom; position <= SymbolTop; ++position)
            grid.id[reel][SymbolGrid::rowOfPosition(position)] = reels[reel].symbolAt(static_cast<SymbolPosition>(position));
}

void SpinCycle::explodeCells(std::array<ReelColumn, MachineConfig::kReels>& reels, uint16_t cellMask) {
    for (int reel = 0; reel < MachineConfig::kReels; ++reel)
        for (int row = 0; row < MachineConfig::kRows; ++row)
            if (cellMask & (1u << SymbolGrid::cellIndex(reel, row)))
                reels[reel].explode(static_cast<SymbolPosition>(SymbolGrid::rowOfPosition(row)));
}

void SpinCycle::play(RandomSource& random, const PlacementContext& context, SpinCycleOutcome& out) {
    out = SpinCycleOutcome();
    for (auto& reel : reels_) reel.spinInit(random);
    readGrid(reels_, grid_);

    // Strips hold no special symbols, so the landed grid looks exactly like the drawn one
    // unless a special symbol was painted on it: only then is it evaluated again.
    GridEvaluator::evaluate(grid_, config_, SpinCheckPrepare, evaluation_);
    evaluation_.checkType = SpinCheckLanded;
    if (playType_ == PlayTypeNormal && evaluation_.winType == SlotWinNone) {
        out.placement = SpecialPlacement::decide(random, config_.specialWin, context);
        if (out.placement.placed) {
            out.specialPlaced = true;
            const int position = SymbolGrid::rowOfPosition(out.placement.row);
            reels_[out.placement.reel].setSymbolAt(static_cast<SymbolPosition>(position), out.placement.symbolID);
            grid_.id[out.placement.reel][out.placement.row] = out.placement.symbolID;
            GridEvaluator::evaluate(grid_, config_, SpinCheckLanded, evaluation_);
        }
    }
    while (evaluation_.winType == SlotWinNormal && evaluation_.isWinCoins) {
        if (out.coinSteps == kMaxCascadeSteps) {
            engine::log("SpinCycle::play cascade stopped after %d steps: every grid wins", kMaxCascadeSteps);
            out.cascadeCut = true;
            break;
        }
        out.winCoins += evaluation_.winCoins;
        ++out.coinSteps;
        out.fiveInARow = out.fiveInARow || evaluation_.fiveInARow;
        explodeCells(reels_, evaluation_.winningCellMask);
        for (auto& reel : reels_) reel.fill(random);
        readGrid(reels_, grid_);
        GridEvaluator::evaluate(grid_, config_, SpinCheckFill, evaluation_);
    }

    out.endWinType = evaluation_.winType;
    if (out.cascadeCut) return;
    if (evaluation_.winType == SlotWinNormal) {
        // A bonus line takes the spin cycle; scatters on the same grid are not looked at.
        if (evaluation_.isWinBonus) {
            out.bonus = true;
            out.bonusCount = evaluation_.lines[evaluation_.winBonusLine - 1].numOfBonus;
        } else if (evaluation_.isWinScatter) {
            out.scatter = true;
            out.numOfScatter = evaluation_.numOfScatter;
            out.freeSpinsGranted = config_.freeSpinsForScatters(evaluation_.numOfScatter);
        }
    } else if (evaluation_.winType == SlotWinSpecial) {
        out.special = true;
        out.specialWinType = evaluation_.specialWinType;
    }
}
