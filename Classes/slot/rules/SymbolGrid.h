#pragma once
// The 5 x 3 symbols a spin shows, as symbol codes: reel 0 to 4, row 0 (top) to 2
// (bottom), the numbering of the line shapes. Cell reel * 3 + row; a sixteenth byte
// pads the grid to a whole vector.
#include <cstdint>

#include "Classes/slot/rules/MachineConfig.h"
#include "Classes/slot/rules/SymbolCode.h"

struct SymbolGrid {
    static constexpr int kCells = MachineConfig::kReels * MachineConfig::kRows;
    uint8_t code[16]{};

    int idAt(int reel, int row) const { return SymbolCode::idOf(code[cellIndex(reel, row)]); }
    void set(int reel, int row, int id) { code[cellIndex(reel, row)] = SymbolCode::of(id); }

    // Cells are numbered reel * 3 + row in masks of cells.
    static constexpr int cellIndex(int reel, int row) { return reel * MachineConfig::kRows + row; }
    // A reel's cell (bottom, middle, top) is row 2, 1, 0 of the grid.
    static constexpr int rowOfPosition(int position) { return MachineConfig::kRows - 1 - position; }
};
