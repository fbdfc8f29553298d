#pragma once
// A small, fast generator with a state of its own (xoshiro128**, seeded through
// splitmix64): one per simulator thread, reproducible from its seed.
#include <cstdint>

#include "Classes/RandomSource.h"

class SeededRandomSource final : public RandomSource {
public:
    explicit SeededRandomSource(uint64_t seed);
    uint32_t next32() override { return step(s_); }
    void fill(uint32_t* out, size_t n) override {
        // The state works in locals: `out` could alias the member as far as the
        // compiler knows, which would force a reload after every store.
        uint32_t s[4] = {s_[0], s_[1], s_[2], s_[3]};
        for (size_t i = 0; i < n; ++i) out[i] = step(s);
        for (int k = 0; k < 4; ++k) s_[k] = s[k];
    }

private:
    static constexpr uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
    static uint32_t step(uint32_t* s) {
        const uint32_t result = rotl(s[1] * 5, 7) * 9;
        const uint32_t t = s[1] << 9;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 11);
        return result;
    }

    uint32_t s_[4];
};
