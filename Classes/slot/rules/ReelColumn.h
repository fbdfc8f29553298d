#pragma once
// The decisions of one reel without any pictures: its strip, the shuffled stack the
// new symbols come from, the three cells, and the moves that close the gaps after an
// explosion. `Reel` animates what this decides; the simulator plays it directly.
//
// The stack is never built: a spin needs only its first few entries, and each is
// found from the shuffle's exchanges when it is first taken (`ShuffledStacks`).
//
// Cells are indexed by SymbolPosition (bottom 0, middle 1, top 2). Row numbers are the
// screen rows of a drop: 3 is just above the window, 4 top, 5 middle, 6 bottom.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Classes/slot/rules/RandomSource.h"
#include "Classes/slot/rules/ShuffledStacks.h"
#include "Classes/slot/rules/SlotEnums.h"
#include "Classes/slot/rules/SymbolCode.h"

struct FillMove {
    bool isNew = false;
    SymbolPosition from = SymbolBottom;  // the cell an old symbol leaves (old symbols only)
    SymbolPosition to = SymbolBottom;
    int fromRow = 3;
    int toRow = 4;
    int rowsFallen = 1;  // k: the drop lasts k drop units
    float wait = 0;      // seconds before the drop starts
    int symbolID = 0;
};

struct FillPlan {
    int count = 0;
    FillMove moves[3];
};

class ReelColumn {
public:
    static constexpr int kCells = 3;
    // The last new symbol of a fill, the one for the top cell, starts this much later.
    static constexpr float kTopFillWait = 0.05f;

    void setStrip(const std::vector<int>& strip);
    const std::vector<int>& strip() const { return strip_; }

    // A fresh shuffle of the strip with this reel's own draws; its first three entries
    // go to the bottom, middle and top cells.
    void spinInit(RandomSource& random);
    // Closes the gaps: old symbols fall to the lowest free cells keeping their order,
    // new ones from the front of the stack fill the rest from the bottom up.
    FillPlan fill(RandomSource& random);
    void explode(SymbolPosition position) { exists_[position] = false; }

    bool hasSymbol(SymbolPosition position) const { return exists_[position]; }
    int symbolAt(SymbolPosition position) const { return SymbolCode::idOf(cells_[position]); }
    uint8_t codeAt(SymbolPosition position) const { return cells_[position]; }
    // Paints a special symbol over a cell (the strip and stack are untouched).
    void setSymbolAt(SymbolPosition position, int id) { cells_[position] = SymbolCode::of(id); }
    void clearCells();

    size_t stackSize() const { return strip_.size() - taken_; }
    int stackEntry(size_t i) const { return SymbolCode::idOf(entryAt(taken_ + i)); }

    static int rowNumberOf(SymbolPosition position) { return 6 - static_cast<int>(position); }

private:
    uint8_t takeFromStack(RandomSource& random);
    uint8_t entryAt(size_t position) const { return codes_[own_.origin(0, position)]; }

    std::vector<int> strip_;
    std::vector<uint8_t> codes_;
    // The reel's own shuffle (one lane), drawn at each spin and again for a stack used
    // up mid-cascade, and how many of its entries were taken.
    ShuffledStacks own_;
    size_t taken_ = 0;
    uint8_t cells_[kCells]{};
    bool exists_[kCells]{};
};
