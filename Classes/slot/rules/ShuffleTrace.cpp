#include "Classes/slot/rules/ShuffleTrace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The helpers below that pass whole vectors are always inlined, so the calling convention
// for vectors (which differs with and without AVX) never applies to them.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// Lanes side by side; the compiler maps them onto the machine's vectors (a vector plus
// a number adds the number to every lane).
typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef uint8_t Bytes32 __attribute__((vector_size(32)));

// Lane (k, l) of a block starts at position first + k (Block::laneOf); the block's
// second half is its first three positions later.
constexpr Bytes32 kPositionOfLane = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 0,
                                     3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 0};
constexpr Bytes16 kPositionOfHalfLane = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 0};
__attribute__((always_inline)) inline Bytes32 startingPositions(size_t first) {
    return kPositionOfLane + static_cast<uint8_t>(first);
}

// The steps of following positions back, from exchange 1 up. Exchanges below `first`
// cannot reach the block's positions. Up to the block's last position a position on
// either end of an exchange moves to the other end (fullStep); after that every
// position is below the exchange's index, so it can only be the lower end and move up
// to the index. Two such exchanges are taken at a time (pairStep) so that a position
// waits on one decision, not two: a position moved up to i moves on to i + 1 when
// exchange i + 1 takes index i.
template <typename Bytes>
__attribute__((always_inline)) inline Bytes fullStep(Bytes q, Bytes j, Bytes at) {
    return (q == at) ? j : ((q == j) ? at : q);
}
template <typename Bytes>
__attribute__((always_inline)) inline Bytes pairStep(Bytes q, Bytes ja, Bytes jb, Bytes at) {
    const Bytes next = at + 1;
    const Bytes afterA = (jb == at) ? next : at;
    return (q == ja) ? afterA : ((q == jb) ? next : q);
}
template <typename Bytes>
__attribute__((always_inline)) inline Bytes lastStep(Bytes q, Bytes j, Bytes at) {
    return (q == j) ? at : q;
}
// The first exchange the block's positions can meet, and the first past its full steps.
size_t firstExchange(size_t first) {
    return std::max<size_t>(first, 1);
}
size_t pastFullSteps(size_t first, size_t length) {
    return std::min(first + ShuffleTrace::kBlock, length);
}

// The rows as they lie in memory, or the first half of each; exchange i is row
// length - 1 - i.
template <typename Bytes>
struct RowsInMemory {
    const uint8_t* rows;
    size_t length;

    __attribute__((always_inline)) Bytes operator()(size_t i) const {
        Bytes j;
        std::memcpy(&j, rows + (length - 1 - i) * ShuffleTrace::kRowBytes, sizeof j);
        return j;
    }
};

// Follows positions q back through exchanges 1 to length - 1, each exchange's row made
// by `row(i)`.
template <typename Bytes, typename Rows>
__attribute__((always_inline)) inline Bytes follow(const Rows& row, size_t length, size_t first, Bytes q) {
    const Bytes zero{};
    size_t i = firstExchange(first);
    for (const size_t end = pastFullSteps(first, length); i < end; ++i)
        q = fullStep(q, row(i), zero + static_cast<uint8_t>(i));
    Bytes at = zero + static_cast<uint8_t>(i);
    for (; i + 1 < length; i += 2, at += 2) q = pairStep(q, row(i), row(i + 1), at);
    if (i < length) q = lastStep(q, row(i), at);
    return q;
}

// Half a block at a time, in the 16-byte vectors every processor has (the halves share
// their rows).
void followRowsPlain(const uint8_t* rows, size_t length, size_t first, uint8_t* out) {
    const RowsInMemory<Bytes16> half{rows, length};
    for (size_t h = 0; h < 2; ++h) {
        const Bytes16 q = follow(half, length, first, kPositionOfHalfLane + static_cast<uint8_t>(first + 3 * h));
        std::memcpy(out + sizeof q * h, &q, sizeof q);
    }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void followRowsAvx2(const uint8_t* rows, size_t length, size_t first, uint8_t* out) {
    const Bytes32 q = follow(RowsInMemory<Bytes32>{rows, length}, length, first, startingPositions(first));
    std::memcpy(out, &q, sizeof q);
}
#endif

// Each step's five indexes repeated over the row in the Block layout.
void spreadPlain(const uint32_t* exchanges, size_t stride, size_t steps, uint8_t* rows) {
    for (size_t step = 0; step < steps; ++step) {
        const uint32_t* from = exchanges + step * stride;
        uint8_t half[16];
        for (size_t p = 0; p < 15; ++p) half[p] = static_cast<uint8_t>(from[p % 5]);
        half[15] = half[0];
        std::memcpy(rows + step * ShuffleTrace::kRowBytes, half, sizeof half);
        std::memcpy(rows + step * ShuffleTrace::kRowBytes + sizeof half, half, sizeof half);
    }
}

#if defined(__x86_64__)
// The step's five indexes gathered as bytes into both halves of a vector, then laid out
// over each half by one byte shuffle.
__attribute__((target("avx2"))) void spreadAvx2(const uint32_t* exchanges, size_t stride, size_t steps, uint8_t* rows) {
    const __m128i firstFour = _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i fifth = _mm_setr_epi8(-1, -1, -1, -1, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i layout = _mm256_setr_epi8(0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 0, 1, 2, 3, 4, 0, 1, 2, 3,
                                            4, 0, 1, 2, 3, 4, 0);
    for (size_t step = 0; step < steps; ++step) {
        const uint32_t* from = exchanges + step * stride;
        const __m128i bytes =
            _mm_or_si128(_mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), firstFour),
                         _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(from[4])), fifth));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows + step * ShuffleTrace::kRowBytes),
                            _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(bytes), layout));
    }
}

// r mod d in double precision: with the reciprocal of d rounded up, r times it rounds to
// a number at least r / d and below the next whole number, so its whole part is the
// quotient and r minus quotient times d, all exact in doubles, the remainder.
__attribute__((target("avx2,fma"))) void remaindersAvx2(const uint32_t* draws, const double* inverse,
                                                        const uint32_t* divisor, uint32_t* out, size_t count) {
    const __m128i signBit = _mm_set1_epi32(static_cast<int>(0x80000000u));
    const __m256d twoTo31 = _mm256_set1_pd(2147483648.0);
    for (size_t t = 0; t < count; t += 4) {
        // An unsigned draw as a double: flip the sign bit, convert as signed, add 2^31 back.
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(draws + t));
        const __m256d x = _mm256_add_pd(_mm256_cvtepi32_pd(_mm_xor_si128(r, signBit)), twoTo31);
        const __m256d d = _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(divisor + t)));
        const __m256d quotient =
            _mm256_round_pd(_mm256_mul_pd(x, _mm256_loadu_pd(inverse + t)), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        const __m256d remainder = _mm256_fnmadd_pd(quotient, d, x);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + t), _mm256_cvttpd_epi32(remainder));
    }
}

#define QUILL_IFMA_TARGET "avx2,avx512f,avx512ifma,avx512bw,avx512vl,avx512vbmi"

// The row of exchange i straight from the draws, by two 52-bit multiply-adds: with
// c = 2^52 / d rounded up, the low 52 bits of c * r times d, shifted down by 52, are the
// remainder for every r below 2^32 and every d up to 2^20. The step's lanes share d.
struct IfmaRows {
    const uint32_t* draws;
    size_t stride;
    size_t length;
    const uint64_t* magic52;
    const long long* indexOf;

    __attribute__((target(QUILL_IFMA_TARGET), always_inline)) Bytes32 operator()(size_t i) const {
        const size_t step = length - 1 - i;
        const __m512i zero = _mm512_setzero_si512();
        // Byte 8l of the products is lane l's index, repeated over the block's positions.
        const __m512i spread =
            _mm512_castsi256_si512(_mm256_setr_epi8(0, 8, 16, 24, 32, 0, 8, 16, 24, 32, 0, 8, 16, 24, 32, 0, 0, 8, 16,
                                                    24, 32, 0, 8, 16, 24, 32, 0, 8, 16, 24, 32, 0));
        const __m512i r =
            _mm512_cvtepu32_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(draws + step * stride)));
        const __m512i fraction =
            _mm512_madd52lo_epu64(zero, _mm512_set1_epi64(static_cast<long long>(magic52[step])), r);
        // Broadcast from memory, which takes no vector unit.
        const __m512i remainder = _mm512_madd52hi_epu64(zero, fraction, _mm512_set1_epi64(indexOf[step]));
        return reinterpret_cast<Bytes32>(_mm512_castsi512_si256(_mm512_permutexvar_epi8(spread, remainder)));
    }
};

// GCC 12's AVX-512 headers trip its own uninitialised-value warning in optimised builds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// The steps of `follow`, written out again: the rows made here are only inlined into a
// function built for the same instructions.
__attribute__((target(QUILL_IFMA_TARGET))) void followDraws(const IfmaRows& row, size_t first, uint8_t* out) {
    const size_t length = row.length;
    const Bytes32 zero{};
    Bytes32 q = startingPositions(first);
    size_t i = firstExchange(first);
    for (const size_t end = pastFullSteps(first, length); i < end; ++i)
        q = fullStep(q, row(i), zero + static_cast<uint8_t>(i));
    Bytes32 at = zero + static_cast<uint8_t>(i);
    for (; i + 1 < length; i += 2, at += 2) q = pairStep(q, row(i), row(i + 1), at);
    if (i < length) q = lastStep(q, row(i), at);
    std::memcpy(out, &q, sizeof q);
}
#pragma GCC diagnostic pop
#endif

}  // namespace

bool ShuffleTrace::has(Way way) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    static const bool ifma = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512ifma") &&
                             __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                             __builtin_cpu_supports("avx512vbmi");
    switch (way) {
        case Way::plain:
            return true;
        case Way::avx2:
            return avx2;
        case Way::ifma:
            return ifma;
    }
    return false;
#else
    return way == Way::plain;
#endif
}

ShuffleTrace::Way ShuffleTrace::fastestWay() {
    if (has(Way::ifma)) return Way::ifma;
    return has(Way::avx2) ? Way::avx2 : Way::plain;
}

void ShuffleTrace::prepare(size_t length, int lanes) {
    length_ = std::clamp<size_t>(length, 2, kMaxLength);
    lanes_ = std::clamp(lanes, 1, kMaxLanes);
    const size_t used = steps() * static_cast<size_t>(lanes_);
    // A step is read as eight entries from its start, and the wide passes take eight
    // entries at a time.
    const size_t size = (used + 8 + 7) / 8 * 8;
    divisor_.assign(size, 1);
    magic_.assign(size, magicFor(1));
    inverse_.assign(size, 1.0);
    for (size_t t = 0; t < used; ++t) {
        const auto d = static_cast<uint32_t>(length_ - 1 - t / static_cast<size_t>(lanes_));
        divisor_[t] = d;
        magic_[t] = magicFor(d);
        inverse_[t] = std::nextafter(1.0 / d, 2.0);
    }
    magic52_.assign(steps(), 0);
    indexOf_.assign(steps(), 0);
    for (size_t step = 0; step < steps(); ++step) {
        const uint64_t d = length_ - 1 - step;
        magic52_[step] = ((uint64_t{1} << 52) + d - 1) / d;
        indexOf_[step] = static_cast<long long>(d);
    }
}

void ShuffleTrace::traceDraws(const uint32_t* draws, size_t first, Block& out) const {
#if defined(__x86_64__)
    followDraws(IfmaRows{draws, static_cast<size_t>(lanes_), length_, magic52_.data(), indexOf_.data()}, first,
                out.lanes);
#else
    (void)draws;
    (void)first;
    (void)out;
#endif
}

void ShuffleTrace::exchangeIndexesPlain(const uint32_t* draws, uint32_t* exchanges) const {
    for (size_t t = 0; t < divisor_.size(); ++t) exchanges[t] = fastMod(draws[t], magic_[t], divisor_[t]);
}

void ShuffleTrace::exchangeIndexesAvx2(const uint32_t* draws, uint32_t* exchanges) const {
#if defined(__x86_64__)
    remaindersAvx2(draws, inverse_.data(), divisor_.data(), exchanges, divisor_.size());
#else
    exchangeIndexesPlain(draws, exchanges);
#endif
}

void ShuffleTrace::spreadRowsPlain(const uint32_t* exchanges, uint8_t* rows) const {
    spreadPlain(exchanges, static_cast<size_t>(lanes_), steps(), rows);
}

void ShuffleTrace::spreadRowsAvx2(const uint32_t* exchanges, uint8_t* rows) const {
#if defined(__x86_64__)
    spreadAvx2(exchanges, static_cast<size_t>(lanes_), steps(), rows);
#else
    spreadRowsPlain(exchanges, rows);
#endif
}

void ShuffleTrace::traceRowsPlain(const uint8_t* rows, size_t first, Block& out) const {
    followRowsPlain(rows, length_, first, out.lanes);
}

void ShuffleTrace::traceRowsAvx2(const uint8_t* rows, size_t first, Block& out) const {
#if defined(__x86_64__)
    followRowsAvx2(rows, length_, first, out.lanes);
#else
    followRowsPlain(rows, length_, first, out.lanes);
#endif
}
