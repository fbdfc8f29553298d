#pragma once
// A small, fast generator with a state of its own (xoshiro128**, seeded through
// splitmix64): one per simulator thread, reproducible from its seed.
#include <cstdint>

#include "Classes/RandomSource.h"

class SeededRandomSource final : public RandomSource {
public:
    explicit SeededRandomSource(uint64_t seed);
    uint32_t next32() override;

private:
    uint32_t s_[4];
};
