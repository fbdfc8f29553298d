#pragma once
// Where the rules of a spin take their random numbers. The game plays on the
// process-wide engine source (`RandomSource::engine()`); the balance simulator gives
// every thread a stream of its own so that threads never share one generator.
#include <cstddef>
#include <cstdint>

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual uint32_t next32() = 0;
    // n fresh draws in order, the same numbers n calls of next32() would give; one call
    // for a whole shuffle keeps the per-draw cost low.
    virtual void fill(uint32_t* out, size_t n) {
        for (size_t i = 0; i < n; ++i) out[i] = next32();
    }
    // The same numbers as fill(), for `runs` runs of `runLength` draws one after the
    // other, stored run by run side by side: draw s of run k goes to out[s * runs + k].
    virtual void fillInterleaved(uint32_t* out, size_t runs, size_t runLength) {
        for (size_t k = 0; k < runs; ++k)
            for (size_t s = 0; s < runLength; ++s) out[s * runs + k] = next32();
    }
    // A range of n values is the unsigned draw modulo n (0 for n == 0).
    uint32_t below(uint32_t n) { return n == 0 ? 0 : next32() % n; }
    // A percent draw: a fresh number modulo 100.
    uint32_t percent() { return next32() % 100; }

    // The production source: engine::Random, seeded or replaced by tests.
    static RandomSource& engine();
};
