#include "Classes/slot/rules/SpinCycle.h"

#include "Classes/slot/rules/ColumnFill.h"
#include "Classes/slot/rules/GridEvaluator.h"
#include "engine/core/Log.h"

SpinCycle::SpinCycle(const MachineConfig& config, PlayType playType) : config_(config), playType_(playType) {
    for (int reel = 0; reel < MachineConfig::kReels; ++reel) {
        for (int id : config.strips[reel]) strips_[reel].push_back(SymbolCode::of(id));
        own_[reel].prepare(strips_[reel].size(), 1);
        stack_[reel] = &own_[reel];
    }
    // One batch needs one length, and at least three entries so a spin never reshuffles
    // a reel between the others' draws.
    const size_t length = strips_[0].size();
    batched_ = length >= 3;
    for (const auto& strip : strips_) batched_ = batched_ && strip.size() == length;
    if (batched_) batch_.prepare(length, MachineConfig::kReels);
}

void SpinCycle::drawReels(RandomSource& random) {
    if (batched_) batch_.draw(random);
    for (int reel = 0; reel < MachineConfig::kReels; ++reel) {
        if (batched_) {
            stack_[reel] = &batch_;
            lane_[reel] = reel;
        } else {
            own_[reel].draw(random);
            stack_[reel] = &own_[reel];
            lane_[reel] = 0;
        }
        // Bottom, middle, top: rows 2, 1, 0 of the grid, from the front of the stack.
        const std::vector<uint8_t>& strip = strips_[reel];
        const ShuffledStacks& stack = *stack_[reel];
        uint8_t* column = &grid_.code[SymbolGrid::cellIndex(reel, 0)];
        if (strip.size() >= 3) {
            column[2] = strip[stack.origin(lane_[reel], 0)];
            column[1] = strip[stack.origin(lane_[reel], 1)];
            column[0] = strip[stack.origin(lane_[reel], 2)];
            taken_[reel] = 3;
        } else {
            taken_[reel] = 0;
            for (int row = MachineConfig::kRows - 1; row >= 0; --row) column[row] = take(reel, random);
        }
    }
}

uint8_t SpinCycle::take(int reel, RandomSource& random) {
    const std::vector<uint8_t>& strip = strips_[reel];
    if (strip.empty()) return SymbolCode::Other;
    if (taken_[reel] >= strip.size()) {
        own_[reel].draw(random);
        stack_[reel] = &own_[reel];
        lane_[reel] = 0;
        taken_[reel] = 0;
    }
    return strip[stack_[reel]->origin(lane_[reel], taken_[reel]++)];
}

void SpinCycle::explodeAndFill(uint16_t cellMask, RandomSource& random) {
    for (int reel = 0; reel < MachineConfig::kReels; ++reel) {
        const unsigned gone = (cellMask >> SymbolGrid::cellIndex(reel, 0)) & 7u;
        // Reels left whole take nothing from their stacks.
        if (gone == 0) continue;
        uint8_t* column = &grid_.code[SymbolGrid::cellIndex(reel, 0)];
        uint8_t cells[3] = {column[2], column[1], column[0]};
        // Bit p of `kept` is cell p from the bottom, row 2 - p of the grid.
        const unsigned kept = ((gone & 4u) ? 0u : 1u) | ((gone & 2u) ? 0u : 2u) | ((gone & 1u) ? 0u : 4u);
        ColumnFill::closeGaps(cells, kept, [&] { return take(reel, random); });
        column[2] = cells[0];
        column[1] = cells[1];
        column[0] = cells[2];
    }
}

void SpinCycle::play(RandomSource& random, const PlacementContext& context, SpinCycleOutcome& out) {
    // Copied from a constant rather than built in place: a fresh object is written field
    // by field and then read back whole, which the processor cannot pass on from its
    // store queue and waits for.
    static const SpinCycleOutcome kFresh;
    out = kFresh;
    drawReels(random);

    // Strips hold no special symbols, so the landed grid looks exactly like the drawn one
    // unless a special symbol was painted on it: only then is it evaluated again.
    GridEvaluator::evaluate(grid_, config_, SpinCheckPrepare, firstDrop_);
    firstDrop_.checkType = SpinCheckLanded;
    last_ = &firstDrop_;
    if (playType_ == PlayTypeNormal && firstDrop_.winType == SlotWinNone) {
        out.placement = SpecialPlacement::decide(random, config_.specialWin, context);
        if (out.placement.placed) {
            out.specialPlaced = true;
            grid_.set(out.placement.reel, out.placement.row, out.placement.symbolID);
            GridEvaluator::evaluate(grid_, config_, SpinCheckLanded, evaluation_);
            last_ = &evaluation_;
        }
    }
    while (last_->winType == SlotWinNormal && last_->isWinCoins) {
        if (out.coinSteps == kMaxCascadeSteps) {
            engine::log("SpinCycle::play cascade stopped after %d steps: every grid wins", kMaxCascadeSteps);
            out.cascadeCut = true;
            break;
        }
        out.winCoins += last_->winCoins;
        ++out.coinSteps;
        out.fiveInARow = out.fiveInARow || last_->fiveInARow;
        explodeAndFill(last_->winningCellMask, random);
        GridEvaluator::evaluate(grid_, config_, SpinCheckFill, evaluation_);
        last_ = &evaluation_;
    }

    const GridEvaluation& last = *last_;
    out.endWinType = last.winType;
    if (out.cascadeCut) return;
    if (last.winType == SlotWinNormal) {
        // A bonus line takes the spin cycle; scatters on the same grid are not looked at.
        if (last.isWinBonus) {
            out.bonus = true;
            out.bonusCount = last.lines[last.winBonusLine - 1].numOfBonus;
        } else if (last.isWinScatter) {
            out.scatter = true;
            out.numOfScatter = last.numOfScatter;
            out.freeSpinsGranted = config_.freeSpinsForScatters(last.numOfScatter);
        }
    } else if (last.winType == SlotWinSpecial) {
        out.special = true;
        out.specialWinType = last.specialWinType;
    }
}
