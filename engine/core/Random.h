#pragma once
// The one uniform 32-bit random source. Nothing else in the code draws random
// numbers: tests seed it or replace it. A range of n values is taken as the
// unsigned value modulo n, as the game's rules are written.
#include <cstdint>
#include <functional>

namespace engine {

class Random {
public:
    static uint32_t next32();
    // next32() % n; n must be positive (0 yields 0).
    static uint32_t below(uint32_t n);
    static void seed(uint32_t seed);
    // Replaces the source (tests); an empty function restores the seeded generator.
    static void setSource(std::function<uint32_t()> source);
};

}  // namespace engine
