/*
 * Shuffles an array in place by swaps from the end, using precomputed per-divisor values in place
 * of division where the table is long enough.
 */
#include "Classes/StripShuffle.h"

#include <utility>

StripShuffle::StripShuffle(size_t length) { reserve(length); }

void StripShuffle::reserve(size_t length) {
    // Only appends, so a smaller length changes nothing; entry 0 is a filler that shuffle() never
    // reads.
    for (size_t d = magic_.size(); d < length; ++d) magic_.push_back(d == 0 ? 0 : magicFor(static_cast<uint32_t>(d)));
}

void StripShuffle::shuffle(int* data, size_t length, RandomSource& random) const {
    const bool fast = length <= magic_.size();
    for (size_t i = length; i-- > 1;) {
        const uint32_t r = random.next32();
        const uint32_t d = static_cast<uint32_t>(i);
        const uint32_t j = fast ? fastMod(r, magic_[i], d) : r % d;
        std::swap(data[i], data[j]);
    }
}
