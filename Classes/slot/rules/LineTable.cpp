/*
 * Precomputes masks and cell numbers per line, so that whole sets of lines can be tested by table
 * reads.
 */
#include "Classes/slot/rules/LineTable.h"

// Rows must already be 0 to 2; the reset keeps bits of an earlier, longer build from surviving.
void LineTable::build(int numOfLines, const Shapes& rows) {
    *this = LineTable();
    numOfLines_ = numOfLines < 0 ? 0 : (numOfLines > kMaxLines ? kMaxLines : numOfLines);
    for (auto& reel : cellOfLine_) reel.fill(15);
    for (int line = 0; line < numOfLines_; ++line) {
        const uint64_t bit = uint64_t{1} << line;
        all_ |= bit;
        uint16_t run = 0;
        for (int reel = 0; reel < 5; ++reel) {
            const int cell = reel * 3 + rows[line][reel];
            cells_[line][reel] = static_cast<uint8_t>(cell);
            cellOfLine_[reel][line] = static_cast<uint8_t>(cell);
            run = static_cast<uint16_t>(run | (1u << cell));
            runCells_[line][reel + 1] = run;
            for (unsigned rowSet = 0; rowSet < 8; ++rowSet)
                if (rowSet >> rows[line][reel] & 1u) onReel_[reel][rowSet] |= bit;
        }
    }
    // Index 17 splits into 1 and 2: top row on reel 1, middle row on reel 2.
    for (unsigned cells = 0; cells < 64; ++cells) firstTwo_[cells] = onReel_[0][cells & 7u] & onReel_[1][cells >> 3];
}
