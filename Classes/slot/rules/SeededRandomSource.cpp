#include "Classes/slot/rules/SeededRandomSource.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

bool SeededRandomSource::has(Way way) {
#if defined(__x86_64__)
    static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    return way == Way::plain || avx512;
#else
    return way == Way::plain;
#endif
}

SeededRandomSource::Way SeededRandomSource::fastestWay() {
    return has(Way::avx512) ? Way::avx512 : Way::plain;
}

void SeededRandomSource::fillInterleaved(uint32_t* out, size_t runs, size_t runLength) {
    if (vectors_ && runs >= 2 && runs <= 8 && runLength >= 2) {
        fillInterleavedAvx512(out, runs, runLength);
        return;
    }
    for (size_t k = 0; k < runs; ++k) fillStrided(out + k, runLength, runs);
}

#if defined(__x86_64__)
namespace {

// Eight outputs side by side; the compiler maps the operators onto AVX-512.
typedef uint64_t Lanes __attribute__((vector_size(64)));
typedef int64_t SignedLanes __attribute__((vector_size(64)));
typedef int32_t Dwords __attribute__((vector_size(64)));
typedef uint32_t UnsignedDwords __attribute__((vector_size(64)));

__attribute__((target("avx512f,avx512dq"), always_inline)) inline Lanes mixLanes(Lanes z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

// Draw t of the fresh stream (after the spare, if one is kept) is half t % 2 of output
// t / 2 + 1 past the counter; the spare is the high half of the output at the counter,
// so it is draw -1. Run k's step s is draw k * runLength + s - spare. Each 64-bit lane
// k follows run k's outputs, one a round: round m holds steps 2m and 2m + 1 of every
// run, which come either from the lane's output m alone or, where run k starts on a high
// half, from its outputs m and m + 1. One permutation of two rounds' outputs lays both
// steps of every run side by side, as they are stored.
__attribute__((target("avx512f,avx512dq"))) void SeededRandomSource::fillInterleavedAvx512(uint32_t* out, size_t runs,
                                                                                           size_t runLength) {
    const int64_t spare = hasSpare_ ? 1 : 0;
    const auto length = static_cast<int64_t>(runLength);
    // Made in registers: tables stored and loaded back whole would wait on their stores.
    const SignedLanes first = SignedLanes{0, 1, 2, 3, 4, 5, 6, 7} * length - spare;
    Lanes counter = counter_ + reinterpret_cast<Lanes>((first >> 1) + 1) * kGolden;
    const auto runsOf = static_cast<int32_t>(runs);
    const Dwords slot = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const Dwords lane = slot < runsOf ? slot : slot - runsOf;
    // Only the parity of the run's first draw counts, which wrapping arithmetic keeps.
    const auto start =
        reinterpret_cast<UnsignedDwords>(lane) * static_cast<uint32_t>(runLength) - static_cast<uint32_t>(spare);
    const auto high = reinterpret_cast<Dwords>(start & 1u);
    const Dwords pick = slot < runsOf ? 2 * lane + high : (high != 0 ? 16 + 2 * lane : 2 * lane + 1);
    const auto picks = reinterpret_cast<__m512i>(pick);
    const __mmask16 both = static_cast<__mmask16>((1u << (2 * runs)) - 1);
    const __mmask16 one = static_cast<__mmask16>((1u << runs) - 1);
    // Rounds are stored last first: a trace reads a shuffle's last steps first, so those
    // stores are the oldest when it reads them, and it need not wait for them.
    const size_t rounds = (runLength + 1) / 2;
    counter += (rounds - 1) * kGolden;
    Lanes next = mixLanes(counter + kGolden);
    for (size_t m = rounds; m-- > 0; counter -= kGolden) {
        const Lanes now = mixLanes(counter);
        const __m512i steps =
            _mm512_permutex2var_epi32(reinterpret_cast<__m512i>(now), picks, reinterpret_cast<__m512i>(next));
        _mm512_mask_storeu_epi32(out + 2 * m * runs, 2 * m + 1 < runLength ? both : one, steps);
        next = now;
    }

    const uint64_t fresh = runs * runLength - static_cast<uint64_t>(spare);
    counter_ += (fresh / 2) * kGolden;
    hasSpare_ = false;
    if (fresh % 2 != 0) {
        counter_ += kGolden;
        spare_ = static_cast<uint32_t>(mix(counter_) >> 32);
        hasSpare_ = true;
    }
}
#else
void SeededRandomSource::fillInterleavedAvx512(uint32_t* out, size_t runs, size_t runLength) {
    for (size_t k = 0; k < runs; ++k) fillStrided(out + k, runLength, runs);
}
#endif
