#pragma once
// A small, fast generator with a state of its own: one per simulator thread,
// reproducible from its seed. Each 64-bit splitmix output gives two draws; the outputs
// depend only on a counter, so a batch of draws computes in parallel.
#include <cstddef>
#include <cstdint>

#include "Classes/slot/rules/RandomSource.h"

class SeededRandomSource final : public RandomSource {
public:
    // How interleaved batches are drawn: one output at a time, or eight side by side
    // with AVX-512 (the same numbers either way).
    enum class Way { plain, avx512 };
    static bool has(Way way);
    static Way fastestWay();

    explicit SeededRandomSource(uint64_t seed, Way way = fastestWay())
        : counter_(seed), vectors_(way == Way::avx512 && has(Way::avx512)) {}

    uint32_t next32() override {
        if (hasSpare_) {
            hasSpare_ = false;
            return spare_;
        }
        const uint64_t z = mix(counter_ += kGolden);
        spare_ = static_cast<uint32_t>(z >> 32);
        hasSpare_ = true;
        return static_cast<uint32_t>(z);
    }

    // The same numbers as n calls of next32(), in order.
    void fill(uint32_t* out, size_t n) override { fillStrided(out, n, 1); }

    void fillInterleaved(uint32_t* out, size_t runs, size_t runLength) override;

private:
    static constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;
    static uint64_t mix(uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // n draws in order into out[0], out[stride], out[2 * stride], ...
    void fillStrided(uint32_t* out, size_t n, size_t stride) {
        size_t i = 0;
        if (hasSpare_ && n > 0) {
            out[0] = spare_;
            hasSpare_ = false;
            i = 1;
        }
        const uint64_t base = counter_;
        const size_t pairs = (n - i) / 2;
        for (size_t k = 0; k < pairs; ++k) {
            const uint64_t z = mix(base + (k + 1) * kGolden);
            out[(i + 2 * k) * stride] = static_cast<uint32_t>(z);
            out[(i + 2 * k + 1) * stride] = static_cast<uint32_t>(z >> 32);
        }
        counter_ = base + pairs * kGolden;
        i += 2 * pairs;
        if (i < n) out[i * stride] = next32();
    }
    // Runs of at least two draws, two to eight runs side by side.
    void fillInterleavedAvx512(uint32_t* out, size_t runs, size_t runLength);

    uint64_t counter_;
    uint32_t spare_ = 0;
    bool hasSpare_ = false;
    bool vectors_;
};
