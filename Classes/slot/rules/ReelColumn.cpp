#include "Classes/slot/rules/ReelColumn.h"

void ReelColumn::setStrip(const std::vector<int>& strip) {
    strip_ = strip;
    stack_ = strip;
    front_ = 0;
    shuffle_.reserve(strip.size());
    clearCells();
}

void ReelColumn::clearCells() {
    for (bool& exists : exists_) exists = false;
}

void ReelColumn::refreshStack(RandomSource& random) {
    stack_.assign(strip_.begin(), strip_.end());
    shuffle_.shuffle(stack_.data(), stack_.size(), random);
    front_ = 0;
}

int ReelColumn::takeFromStack(RandomSource& random) {
    // A long cascade can use up the stack; it goes on with a freshly shuffled copy of the strip.
    if (front_ >= stack_.size()) refreshStack(random);
    return stack_[front_++];
}

void ReelColumn::spinInit(RandomSource& random) {
    refreshStack(random);
    for (int position = SymbolBottom; position <= SymbolTop; ++position) {
        cells_[position] = takeFromStack(random);
        exists_[position] = true;
    }
}

FillPlan ReelColumn::fill(RandomSource& random) {
    FillPlan plan;
    int cells[kCells];
    int landed = 0;
    for (int position = SymbolBottom; position <= SymbolTop; ++position) {
        if (!exists_[position]) continue;
        if (position != landed) {
            FillMove& move = plan.moves[plan.count++];
            move.from = static_cast<SymbolPosition>(position);
            move.to = static_cast<SymbolPosition>(landed);
            move.fromRow = rowNumberOf(move.from);
            move.toRow = rowNumberOf(move.to);
            move.rowsFallen = move.toRow - move.fromRow;
            move.symbolID = cells_[position];
        }
        cells[landed++] = cells_[position];
    }
    for (int position = landed; position < kCells; ++position) {
        FillMove& move = plan.moves[plan.count++];
        move.isNew = true;
        move.to = static_cast<SymbolPosition>(position);
        move.fromRow = 3;
        move.toRow = rowNumberOf(move.to);
        move.rowsFallen = move.toRow - move.fromRow;
        move.wait = position == SymbolTop ? kTopFillWait : 0;
        move.symbolID = takeFromStack(random);
        cells[position] = move.symbolID;
    }
    for (int position = SymbolBottom; position <= SymbolTop; ++position) {
        cells_[position] = cells[position];
        exists_[position] = true;
    }
    return plan;
}
