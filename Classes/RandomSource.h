#pragma once
// Where the rules of a spin take their random numbers. The game plays on the
// process-wide engine source (`RandomSource::engine()`); the balance simulator gives
// every thread a stream of its own so that threads never share one generator.
#include <cstdint>

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual uint32_t next32() = 0;
    // A range of n values is the unsigned draw modulo n (0 for n == 0).
    uint32_t below(uint32_t n) { return n == 0 ? 0 : next32() % n; }
    // A percent draw: a fresh number modulo 100.
    uint32_t percent() { return next32() % 100; }

    // The production source: engine::Random, seeded or replaced by tests.
    static RandomSource& engine();
};
