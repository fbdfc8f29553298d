/*
 * Turns a 5 x 3 grid of symbols into the verdict that the spin cycle reads. The symbol IDs are
 * first copied into a plain SymbolGrid, which GridEvaluator judges without touching sprites or
 * arrays. Its answer is then mapped back onto the live symbols as line results, coin lines,
 * scatters and the special symbol. When a grid checked at spin preparation wins nothing, a last
 * step may paint a special symbol onto one of its cells.
 */
#include "Classes/slot/SpinResult.h"

#include "Classes/slot/Slot.h"
#include "Classes/slot/rules/GridEvaluator.h"
#include "Classes/slot/rules/RandomSource.h"
#include "Classes/slot/rules/SpecialPlacement.h"
#include "engine/core/Log.h"

SpinResult* SpinResult::makeWithSymbolsArray(engine::Array* grid, Slot* slot, SpinResultCheckType checkType) {
    auto* result = new SpinResult();
    if (!result->initWithSymbolsArray(grid, slot, checkType)) {
        // Not yet autoreleased, so a failed object is deleted directly. A successful one is
        // autoreleased, and a caller that keeps it must retain it.
        delete result;
        return nullptr;
    }
    result->autorelease();
    return result;
}

SpinResult::~SpinResult() {
    if (lines_) lines_->removeAllObjects();
    if (scatters_) scatters_->removeAllObjects();
    if (coinLines_) coinLines_->removeAllObjects();
    // The grid is shared with the caller, not copied, so its reel arrays end up empty for anyone
    // else still holding them.
    if (grid_)
        for (const auto& reel : *grid_)
            if (auto* symbols = dynamic_cast<engine::Array*>(reel.get())) symbols->removeAllObjects();
}

Symbol* SpinResult::symbolAt(int reel, int row) const {
    const engine::Array* symbols = grid_ ? grid_->arrayAt(static_cast<size_t>(reel)) : nullptr;
    return symbols ? symbols->at<Symbol>(static_cast<size_t>(row)) : nullptr;
}

engine::Array* SpinResult::getSymbolsOfLine(int lineID) const {
    engine::Array* symbols = engine::Array::create();
    const MachineConfig& config = slot_->getMachineConfig();
    if (!GUARD_CHECK(lineID >= 1 && lineID <= config.numOfLines)) return symbols;
    for (int reel = 0; reel < MachineConfig::kReels; ++reel)
        symbols->addObject(symbolAt(reel, config.lineRows[static_cast<size_t>(lineID - 1)][reel]));
    return symbols;
}

bool SpinResult::initWithSymbolsArray(engine::Array* grid, Slot* slot, SpinResultCheckType checkType) {
    if (!slot || !grid || grid->count() != MachineConfig::kReels) {
        engine::log("SpinResult::initWithSymbolsArray needs a machine and five reels");
        return false;
    }
    SymbolGrid ids;
    for (size_t reel = 0; reel < MachineConfig::kReels; ++reel) {
        const engine::Array* symbols = grid->arrayAt(reel);
        if (!symbols || symbols->count() != MachineConfig::kRows) {
            engine::log("SpinResult::initWithSymbolsArray reel %zu does not hold three symbols", reel + 1);
            return false;
        }
        for (size_t row = 0; row < MachineConfig::kRows; ++row) {
            const Symbol* symbol = symbols->at<Symbol>(row);
            if (!symbol) {
                engine::log("SpinResult::initWithSymbolsArray reel %zu row %zu is empty", reel + 1, row);
                return false;
            }
            ids.set(static_cast<int>(reel), static_cast<int>(row), symbol->getID());
        }
    }
    checkType_ = checkType;
    // Set before the steps below, because symbolAt reads grid_ and getSymbolsOfLine also needs
    // slot_.
    grid_ = grid;
    slot_ = slot;
    lines_ = engine::Array::create();
    scatters_ = engine::Array::create();
    coinLines_ = engine::Array::create();
    // Reel index 2, row 1 is the middle cell of the third reel.
    if (Symbol* centre = symbolAt(2, 1)) slot->setGridCenter(centre->getsprite()->getPosition());

    const MachineConfig& config = slot->getMachineConfig();
    GridEvaluator::evaluate(ids, config, checkType, evaluation_);
    winType_ = evaluation_.winType;
    winCoins_ = static_cast<float>(evaluation_.winCoins);
    isWinCoins_ = evaluation_.isWinCoins;
    isWinBonus_ = evaluation_.isWinBonus;
    isWinScatter_ = evaluation_.isWinScatter;
    numOfScatter_ = evaluation_.numOfScatter;

    for (int line = 1; line <= config.numOfLines; ++line) {
        LineResult* result = LineResult::makeWithSymbolArray(getSymbolsOfLine(line), line, this);
        if (!result) return false;
        lines_->addObject(result);
        if (result->getwinType() == LineWinCoins) coinLines_->addObject(result);
        if (line == evaluation_.winBonusLine) winBonusLine_ = result;
    }
    // The mask holds one bit per cell, so scatters are collected reel by reel, top to bottom.
    for (int reel = 0; reel < MachineConfig::kReels; ++reel)
        for (int row = 0; row < MachineConfig::kRows; ++row)
            if (evaluation_.scatterMask & (1u << SymbolGrid::cellIndex(reel, row))) scatters_->addObject(symbolAt(reel, row));

    if (evaluation_.hasSpecial) {
        specialWinSymbol_ = symbolAt(evaluation_.specialReel, evaluation_.specialRow);
        specialWinType_ = evaluation_.specialWinType;
    }
    // Runs last, so this result still says SlotWinNone after a symbol is painted; the special win
    // shows only when the grid is evaluated again.
    if (checkType == SpinCheckPrepare && winType_ == SlotWinNone) addSpecialWin2Reel();
    return true;
}

void SpinResult::addSpecialWin2Reel() {
    const PlacementDecision decision =
        SpecialPlacement::decide(RandomSource::engine(), slot_->getMachineConfig().specialWin, slot_->placementContext());
    if (!decision.placed) return;
    Symbol* symbol = symbolAt(decision.reel, decision.row);
    if (!symbol) return;
    symbol->tranform2SpecialSymbol(decision.symbolID);
    // A chest's reward is settled here and stored on the symbol itself, so it stays with the
    // symbol after this result is gone.
    if (decision.symbolID == SymbolID::Chest) {
        symbol->setchestWintype(decision.chestWinType);
        symbol->setchestWinCoinsReward(static_cast<float>(decision.chestWinCoinsReward));
    }
}
