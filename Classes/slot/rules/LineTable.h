#pragma once
// The line shapes as the grid evaluator reads them. A grid's cells are numbered
// reel * 3 + row; a set of cells is a 15-bit mask, a set of lines a 64-bit mask (bit l
// for line l + 1). For a set of cells holding one symbol (or a wild) the tables give,
// reel by reel, the lines whose cell on that reel is in the set, so the lines where the
// symbol runs over reels 1 to n come out of a few table reads and ANDs for every line
// at once.
#include <array>
#include <cstdint>

class LineTable {
public:
    static constexpr int kMaxLines = 50;
    using Shapes = std::array<std::array<int, 5>, kMaxLines>;

    void build(int numOfLines, const Shapes& rows);

    int numOfLines() const { return numOfLines_; }
    uint64_t allLines() const { return all_; }
    const uint8_t* cells(int line) const { return cells_[line].data(); }
    // The cells of reels 1 to n of a line.
    uint16_t runCells(int line, int n) const { return runCells_[line][n]; }
    uint16_t lineCells(int line) const { return runCells_[line][5]; }

    // Lines whose cells on reels 1 and 2 are both in `cells`.
    uint64_t linesThroughFirstTwo(uint16_t cells) const { return firstTwo_[cells & 63u]; }
    // Lines whose cell on `reel` (2 to 4) is in `cells`.
    uint64_t linesThrough(int reel, uint16_t cells) const { return onReel_[reel][(cells >> (reel * 3)) & 7u]; }
    // Byte l: the cell of line l + 1 on `reel` (0 to 4); lines past the last read the
    // grid's sixteenth byte, which holds no symbol's cell.
    const uint8_t* cellOfEachLine(int reel) const { return cellOfLine_[reel].data(); }

private:
    int numOfLines_ = 0;
    uint64_t all_ = 0;
    std::array<std::array<uint8_t, 5>, kMaxLines> cells_{};
    std::array<std::array<uint16_t, 6>, kMaxLines> runCells_{};
    std::array<uint64_t, 64> firstTwo_{};
    std::array<std::array<uint64_t, 8>, 5> onReel_{};
    std::array<std::array<uint8_t, 64>, 5> cellOfLine_{};
};
