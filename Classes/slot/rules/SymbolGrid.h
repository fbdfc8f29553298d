#pragma once
// The 5 x 3 symbol ids a spin shows: reel 0 to 4, row 0 (top) to 2 (bottom), the
// numbering of the line shapes.
#include "Classes/slot/rules/MachineConfig.h"

struct SymbolGrid {
    int id[MachineConfig::kReels][MachineConfig::kRows]{};

    int idAt(int reel, int row) const { return id[reel][row]; }

    // Cells are numbered reel * 3 + row in masks of cells.
    static constexpr int cellIndex(int reel, int row) { return reel * MachineConfig::kRows + row; }
    // A reel's cell (bottom, middle, top) is row 2, 1, 0 of the grid.
    static constexpr int rowOfPosition(int position) { return MachineConfig::kRows - 1 - position; }
};
