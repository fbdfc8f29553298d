#pragma once
// How one reel closes its gaps after an explosion, shared by the animated reel and the
// simulator: the symbols left fall to the lowest cells keeping their order, and new
// symbols taken from the front of the stack fill the cells above them, lowest first.
#include <cstdint>

namespace ColumnFill {

// cells[0] is the bottom cell, cells[2] the top; bit p of `kept` is set when cell p
// still holds its symbol. Returns how many symbols were kept.
template <class TakeNew>
inline int closeGaps(uint8_t cells[3], unsigned kept, TakeNew&& takeNew) {
    int landed = 0;
    for (int p = 0; p < 3; ++p)
        if (kept >> p & 1u) cells[landed++] = cells[p];
    const int survivors = landed;
    for (; landed < 3; ++landed) cells[landed] = takeNew();
    return survivors;
}

}  // namespace ColumnFill
