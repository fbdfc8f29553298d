/*
 * Expands a 64-bit seed into the generator's four 32-bit state words, so equal seeds give equal
 * streams.
 */
#include "Classes/SeededRandomSource.h"

namespace {

uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

SeededRandomSource::SeededRandomSource(uint64_t seed) {
    // Each call advances `seed` through its reference, so a and b differ.
    uint64_t a = splitmix64(seed), b = splitmix64(seed);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    // xoshiro must not start from an all-zero state.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}
