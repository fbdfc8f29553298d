/*
 * Keeps one reel's cells and the stack that feeds them. setStrip empties the cells, spinInit
 * shuffles and deals three symbols, and after explosions fill closes the gaps and returns the
 * moves. spinInit and fill both draw through takeFromStack, so taken_ carries on from the spin
 * into its cascade.
 */
#include "Classes/slot/rules/ReelColumn.h"

#include "Classes/slot/rules/ColumnFill.h"

void ReelColumn::setStrip(const std::vector<int>& strip) {
    strip_ = strip;
    codes_.clear();
    for (int id : strip) codes_.push_back(SymbolCode::of(id));
    // Until the first spin the stack is the strip in its own order.
    own_.prepare(strip.size(), 1);
    taken_ = 0;
    clearCells();
}

void ReelColumn::clearCells() {
    // The old codes stay in cells_; only these flags say whether a cell counts.
    for (bool& exists : exists_) exists = false;
}

uint8_t ReelColumn::takeFromStack(RandomSource& random) {
    if (strip_.empty()) return SymbolCode::Other;
    // A long cascade can use up the stack; it goes on with a freshly shuffled copy of the strip.
    if (taken_ >= strip_.size()) {
        // With five entries, a spin takes three, a cascade two more, and the sixth take
        // reshuffles.
        own_.draw(random);
        taken_ = 0;
    }
    return entryAt(taken_++);
}

void ReelColumn::spinInit(RandomSource& random) {
    own_.draw(random);
    taken_ = 0;
    for (int position = SymbolBottom; position <= SymbolTop; ++position) {
        cells_[position] = takeFromStack(random);
        exists_[position] = true;
    }
}

FillPlan ReelColumn::fill(RandomSource& random) {
    FillPlan plan;
    unsigned kept = 0;
    int landed = 0;
    // With only the middle exploded, the top symbol falls from 2 to 1 and one new symbol lands at
    // 2.
    for (int position = SymbolBottom; position <= SymbolTop; ++position) {
        if (!exists_[position]) continue;
        kept |= 1u << position;
        if (position != landed) {
            FillMove& move = plan.moves[plan.count++];
            move.from = static_cast<SymbolPosition>(position);
            move.to = static_cast<SymbolPosition>(landed);
            move.fromRow = rowNumberOf(move.from);
            move.toRow = rowNumberOf(move.to);
            move.rowsFallen = move.toRow - move.fromRow;
            move.symbolID = SymbolCode::idOf(cells_[position]);
        }
        ++landed;
    }
    // The old symbols' IDs are read above because this call rewrites cells_; the loop below reads
    // the new ones.
    ColumnFill::closeGaps(cells_, kept, [&] { return takeFromStack(random); });
    for (int position = landed; position < kCells; ++position) {
        FillMove& move = plan.moves[plan.count++];
        move.isNew = true;
        move.to = static_cast<SymbolPosition>(position);
        move.fromRow = 3;
        move.toRow = rowNumberOf(move.to);
        move.rowsFallen = move.toRow - move.fromRow;
        move.wait = position == SymbolTop ? kTopFillWait : 0;
        move.symbolID = SymbolCode::idOf(cells_[position]);
    }
    for (bool& exists : exists_) exists = true;
    return plan;
}
