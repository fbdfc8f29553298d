/*
 * Moves a column of three symbols through clean, spin and fill, taking its decisions from column_
 * and its pictures from a pool. Each movement starts staggered drops on the screen node and
 * returns; symbolActionEndCallback() waits until all three cells have landed and then calls the
 * machine back according to state_. cells_ and column_ must change together, since one holds the
 * pictures and the other the ids of the same places.
 */
#include "Classes/slot/Reel.h"

#include <algorithm>

#include "Classes/slot/Slot.h"
#include "Classes/slot/SlotScreen.h"
#include "Classes/slot/rules/RandomSource.h"
#include "engine/core/Log.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"

namespace {

// The ids every reel keeps a ready-made symbol for.
constexpr int kPooledIDs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, SymbolID::Bonus, SymbolID::Scatter};

}  // namespace

Reel* Reel::makeWithSlot(Slot* slot, int reelID) {
    auto* reel = new Reel();
    if (!reel->initWithSlot(slot, reelID)) {
        delete reel;
        return nullptr;
    }
    reel->autorelease();
    return reel;
}

bool Reel::initWithSlot(Slot* slot, int reelID) {
    state_ = ReelInit;
    if (!slot) {
        engine::log("Reel::initWithSlot no machine for reel %d", reelID);
        return false;
    }
    slot_ = slot;
    reelID_ = reelID;
    reelWidth_ = kSymbolSize;
    rowGap_ = 0;
    reelData_ = slot->getReelDataWithReelID(reelID);
    if (!reelData_) {
        engine::log("Reel::initWithSlot no strip for reel %d", reelID);
        return false;
    }
    // Reel ids count from 1, the strips from 0.
    column_.setStrip(slot->getMachineConfig().strips[static_cast<size_t>(reelID - 1)]);
    state_ = ReelIdle;
    for (int id : kPooledIDs) {
        Symbol* symbol = Symbol::makeWithReel(this, id, SymbolTop);
        if (!symbol) return false;
        symbol->uninstall();
        pool_[id] = symbol;
    }
    return true;
}

Reel::~Reel() {
    // Symbols outlive no reel: their back pointer would dangle.
    for (auto& cell : cells_)
        if (cell) cell->setreel(nullptr);
    for (auto& [id, symbol] : pool_) symbol->setreel(nullptr);
    for (auto& symbol : surplus_) symbol->setreel(nullptr);
}

engine::Node* Reel::getScreenNode() const {
    return slot_ && slot_->getSlotLayer() ? slot_->getSlotLayer()->getSlotScreenNode() : nullptr;
}

int Reel::getSymbolSelect() const { return slot_ ? slot_->getSlotInfo().symbolSelect : 1; }

int Reel::getSymbolBomb() const { return slot_ ? slot_->getSlotInfo().symbolBomb : 1; }

std::string Reel::machineFile(const std::string& name) const { return slot_ ? slot_->machineFile(name) : name; }

engine::Array* Reel::getrandomSymbolStack() const {
    engine::Array* stack = engine::Array::create();
    for (size_t i = 0; i < column_.stackSize(); ++i)
        stack->addObject(engine::String::create(std::to_string(column_.stackEntry(i))));
    return stack;
}

bool Reel::isPooled(const Symbol* symbol) const {
    for (const auto& [id, pooled] : pool_)
        if (pooled.get() == symbol) return true;
    return false;
}

engine::Vec2 Reel::getSymbolPositionWithNumber(int n) const {
    // Rows count downwards while y grows upwards: with a gap of 0, row 4 lies 140 above
    // reelPosition_.y, row 5 lies 5 above it and row 6 lies 130 below it.
    return {reelPosition_.x, reelPosition_.y + static_cast<float>(5 - n) * (kSymbolSize + rowGap_) + 5};
}

// Puts a symbol into a cell, from the pool when its id is idle there and newly made otherwise. The
// pool holds one symbol per id, so a column of 7, 7 and 2 takes the pooled 7 for the first and
// makes another for the second. The caller gets a plain pointer; cells_ keeps the symbol alive.
Symbol* Reel::takeSymbol(int id, SymbolPosition position) {
    engine::RefPtr<Symbol> symbol;
    auto pooled = pool_.find(id);
    if (pooled != pool_.end()) {
        symbol = pooled->second;
        pool_.erase(pooled);
        symbol->setposition(position);
    } else {
        symbol = Symbol::makeWithReel(this, id, position);
    }
    symbol->install();
    cells_[position] = symbol;
    return symbol.get();
}

// Takes back a symbol that has left its cell. The original id is restored before the lookup
// because the pool is keyed by getID(). When another symbol already waits under that id, this one
// goes to surplus_, once at most, until the next spin discards it.
void Reel::putSymbol2Pool(Symbol* symbol) {
    if (!symbol) return;
    engine::RefPtr<Symbol> keep(symbol);
    symbol->uninstall();
    symbol->fixSpriteWithOriginalID();
    symbol->restoreState();
    auto pooled = pool_.find(symbol->getID());
    if (pooled == pool_.end()) {
        pool_[symbol->getID()] = symbol;
        return;
    }
    if (pooled->second.get() == symbol) return;
    const bool listed = std::any_of(surplus_.begin(), surplus_.end(), [&](const auto& s) { return s.get() == symbol; });
    if (!listed) surplus_.emplace_back(symbol);
}

void Reel::discardSurplus() {
    for (auto& symbol : surplus_) {
        if (engine::Sprite* sprite = symbol->getsprite()) sprite->removeFromParent();
        // The back pointer is cut because another owner may hold the symbol longer than this list
        // does.
        symbol->setreel(nullptr);
    }
    surplus_.clear();
}

// Without a screen node `then` runs inside this call, so a caller must have its own bookkeeping
// done before it gets here.
void Reel::afterWait(float wait, std::function<void()> then) {
    using namespace engine;
    Node* screen = getScreenNode();
    if (!screen) {
        then();
        return;
    }
    screen->runAction(Sequence::create({DelayTime::create(wait), CallFunc::create(std::move(then))}));
}

void Reel::reelSpinInit() {
    // Expects empty cells, as a finished clean leaves them: takeSymbol() overwrites a cell without
    // returning what it held to the pool.
    discardSurplus();
    state_ = ReelSpinInit;
    column_.spinInit(RandomSource::engine());
    for (int position = SymbolBottom; position <= SymbolTop; ++position) {
        const auto cell = static_cast<SymbolPosition>(position);
        Symbol* symbol = takeSymbol(column_.symbolAt(cell), cell);
        // Rows 1, 2 and 3: stacked above the window, ready to drop in.
        symbol->getsprite()->setPosition(getSymbolPositionWithNumber(position + 1));
    }
}

void Reel::cleanReel() {
    if (!cells_[0] && !cells_[1] && !cells_[2]) {
        // Nothing on the reel yet (no first draw): it is clean already.
        state_ = ReelCleanEnd;
        if (slot_) slot_->onReelCleanEndCallback();
        return;
    }
    // The waiting actions hold the reel and the symbol, so both are still there when the delay
    // ends.
    engine::RefPtr<Reel> self(this);
    for (int i = SymbolBottom; i <= SymbolTop; ++i) {
        Symbol* symbol = cells_[i].get();
        if (!symbol) continue;
        symbol->changeState2(SymbolReady);
        engine::RefPtr<Symbol> keep(symbol);
        afterWait(static_cast<float>(i) * kRowStagger, [self, keep, i] {
            self->state_ = ReelCleaning;
            keep->dropDestoryFrom(self->getSymbolPositionWithNumber(6 - i), self->getSymbolPositionWithNumber(9 - i),
                                  kCleanOrSpinDrop);
        });
    }
}

// Every symbol falls three rows: the bottom one (i = 0) from row 3 to row 6 at once, the top one
// (i = 2) from row 1 to row 4 after 0.1 seconds.
void Reel::reelSpin() {
    engine::RefPtr<Reel> self(this);
    for (int i = SymbolBottom; i <= SymbolTop; ++i) {
        engine::RefPtr<Symbol> keep(cells_[i].get());
        if (!keep) continue;
        afterWait(static_cast<float>(i) * kRowStagger, [self, keep, i] {
            self->state_ = ReelSpinning;
            keep->dropFrom(self->getSymbolPositionWithNumber(3 - i), self->getSymbolPositionWithNumber(6 - i),
                           kCleanOrSpinDrop);
        });
    }
}

// Empties the symbol's place in cells_ and in column_, so that the next fill() sees the gap. A
// symbol that no longer sits in its cell is ignored; the place may already belong to another.
void Reel::bombSymbol(Symbol* symbol) {
    if (!symbol) return;
    const SymbolPosition position = symbol->getposition();
    if (cells_[position].get() != symbol) return;
    cells_[position] = nullptr;
    column_.explode(position);
}

void Reel::reelFillSpin() {
    const FillPlan plan = column_.fill(RandomSource::engine());
    // Without gaps no drop will ever land and report, so the reel reports here; the machine would
    // otherwise wait for it forever.
    if (plan.count == 0) {
        state_ = ReelFillEnd;
        if (slot_) slot_->onReelFillEndCallback();
        return;
    }
    // The survivors are lifted out of their cells before any is set down, since the target of one
    // move may be the source of another.
    engine::RefPtr<Symbol> moved[3];
    for (int i = 0; i < plan.count; ++i) {
        const FillMove& move = plan.moves[i];
        if (!move.isNew) {
            moved[i] = cells_[move.from];
            cells_[move.from] = nullptr;
        }
    }
    engine::RefPtr<Reel> self(this);
    for (int i = 0; i < plan.count; ++i) {
        const FillMove& move = plan.moves[i];
        engine::RefPtr<Symbol> symbol = moved[i];
        if (move.isNew) {
            symbol = takeSymbol(move.symbolID, move.to);
            symbol->getsprite()->setPosition(getSymbolPositionWithNumber(3));
        } else {
            symbol->setposition(move.to);
            cells_[move.to] = symbol;
        }
        // Time grows with distance, 0.1 seconds a row, so a fall of two rows takes 0.2 seconds.
        const float duration = kDropUnit * static_cast<float>(move.rowsFallen);
        const int fromRow = move.fromRow, toRow = move.toRow;
        afterWait(move.wait, [self, symbol, fromRow, toRow, duration] {
            self->state_ = ReelFillSpin;
            symbol->dropFrom(self->getSymbolPositionWithNumber(fromRow), self->getSymbolPositionWithNumber(toRow),
                             duration);
        });
    }
}

void Reel::symbolActionEndCallback() {
    // An empty cell counts as not landed, so only a full column can finish a movement.
    for (const auto& cell : cells_)
        if (!cell || cell->getstate() != SymbolLanded) return;
    switch (state_) {
        case ReelSpinning:
            if (slot_) slot_->playMachineEffect("reel_down.wav");
            // Set before the callback, in which the machine looks for this state on all reels.
            state_ = ReelSpinEnd;
            if (slot_) slot_->onReelSpinEndCallback();
            break;
        case ReelCleaning: {
            state_ = ReelCleanEnd;
            if (slot_) slot_->onReelCleanEndCallback();
            // The symbols are held here while the cells let go of them, or they could be destroyed
            // before the pool takes them.
            engine::RefPtr<Symbol> gone[3] = {cells_[0], cells_[1], cells_[2]};
            for (auto& cell : cells_) cell = nullptr;
            column_.clearCells();
            for (auto& symbol : gone) putSymbol2Pool(symbol.get());
            break;
        }
        case ReelFillSpin:
            state_ = ReelFillEnd;
            if (slot_) slot_->onReelFillEndCallback();
            break;
        default:
            break;
    }
}
