#pragma once
// The reels' shuffle: for i from the last index down to 1, exchange entry i with
// entry (r mod i), r a fresh 32-bit draw. The modulus is i, not i + 1, so no entry
// stays in place at its own step: the result is always one single cycle of the strip.
//
// The modulus is taken with precomputed reciprocals (exactly equal to r % i) because
// the shuffle runs five times per spin and dominates the simulator's time.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Classes/slot/rules/RandomSource.h"

class StripShuffle {
public:
    // Prepares the reciprocals for strips of up to `length` entries.
    explicit StripShuffle(size_t length = 0);
    void reserve(size_t length);
    void shuffle(int* data, size_t length, RandomSource& random);

    // r mod d with the reciprocal of d.
    static uint32_t fastMod(uint32_t r, uint64_t magic, uint32_t d) {
        __extension__ typedef unsigned __int128 Wide;
        const uint64_t low = magic * r;
        return static_cast<uint32_t>((static_cast<Wide>(low) * d) >> 64);
    }
    static uint64_t magicFor(uint32_t d) { return UINT64_C(0xFFFFFFFFFFFFFFFF) / d + 1; }

private:
    std::vector<uint64_t> magic_;  // magic_[i] for the divisor i
    std::vector<uint32_t> draws_;  // the draws of one shuffle, kept to avoid allocating
};
