#include "Classes/slot/rules/ShuffleTrace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Lanes side by side; the compiler maps them onto the machine's vectors (a vector plus
// a number adds the number to every lane).
typedef uint32_t Lanes32 __attribute__((vector_size(32)));
typedef uint16_t Lanes8 __attribute__((vector_size(16)));
typedef uint16_t Lanes16 __attribute__((vector_size(32)));

#if defined(__x86_64__)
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

// GCC 12's AVX-512 headers trip its own uninitialised-value warning in optimised builds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// r mod d by two 52-bit multiply-adds: with c = 2^52 / d rounded up, the low 52 bits of
// c * r times d, shifted down by 52, are the remainder for every r below 2^32 and every
// d up to 2^20. A step's lanes share d; their remainders go straight into the step's
// row, spread over the block's three positions.
__attribute__((target("avx512f,avx512ifma,avx512bw,avx512vl"))) void rowsIfma(const uint32_t* draws, size_t stride,
                                                                              size_t steps, size_t length,
                                                                              const uint64_t* magic52, uint16_t* rows) {
    const __m512i zero = _mm512_setzero_si512();
    const __m256i spread = _mm256_setr_epi16(0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0);
    for (size_t step = 0; step < steps; ++step) {
        const __m512i r =
            _mm512_cvtepu32_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(draws + step * stride)));
        const __m512i fraction =
            _mm512_madd52lo_epu64(zero, _mm512_set1_epi64(static_cast<long long>(magic52[step])), r);
        const __m512i remainder =
            _mm512_madd52hi_epu64(zero, fraction, _mm512_set1_epi64(static_cast<long long>(length - 1 - step)));
        const __m256i narrow = _mm256_castsi128_si256(_mm512_cvtepi64_epi16(remainder));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows + step * ShuffleTrace::kRowLanes),
                            _mm256_permutexvar_epi16(spread, narrow));
    }
}
#pragma GCC diagnostic pop
#endif

// One row of indexes (five lanes) spread over the lanes of the block's three positions.
__attribute__((target_clones("avx2", "default"))) void spreadAll(const uint32_t* exchanges, size_t stride, size_t steps,
                                                                 uint16_t* rows) {
    for (size_t step = 0; step < steps; ++step) {
        Lanes32 wide;
        std::memcpy(&wide, exchanges + step * stride, sizeof wide);
        const Lanes8 narrow = __builtin_convertvector(wide, Lanes8);
        const Lanes16 spread = __builtin_shufflevector(narrow, narrow, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0);
        std::memcpy(rows + step * ShuffleTrace::kRowLanes, &spread, sizeof spread);
    }
}

// Follows the block's positions back through exchanges 1 to n - 1 (the order opposite
// to the shuffle's); lane 5k + l follows position first + k of lane l. Exchanges below
// `first` cannot reach them. In the first three that can, a position on either end of
// the exchange moves to the other end; after that every position is below the
// exchange's index, so it can only be the lower end and move up to the index. Two
// exchanges are taken at a time so that a position waits on one decision, not two.
__attribute__((target_clones("avx2", "default"))) void followPositions(const uint16_t* rows, size_t length,
                                                                       size_t first, uint16_t out[16]) {
    const Lanes16 zero{};
    Lanes16 q = zero + static_cast<uint16_t>(first);
    q = q + Lanes16{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 0};
    // Exchange i is row length - 1 - i.
    auto row = [&](size_t i, Lanes16& j) {
        std::memcpy(&j, rows + (length - 1 - i) * ShuffleTrace::kRowLanes, sizeof j);
    };
    Lanes16 ja, jb;
    size_t i = std::max<size_t>(first, 1);
    for (; i < length && i < first + 3; ++i) {
        row(i, ja);
        const Lanes16 at = zero + static_cast<uint16_t>(i);
        q = (q == at) ? ja : ((q == ja) ? at : q);
    }
    Lanes16 at = zero + static_cast<uint16_t>(i);
    for (; i + 1 < length; i += 2) {
        row(i, ja);
        row(i + 1, jb);
        const Lanes16 next = at + 1;
        // A position moved up to i moves on to i + 1 when exchange i + 1 takes index i.
        const Lanes16 afterA = (jb == at) ? next : at;
        q = (q == ja) ? afterA : ((q == jb) ? next : q);
        at += 2;
    }
    if (i < length) {
        row(i, ja);
        q = (q == ja) ? at : q;
    }
    std::memcpy(out, &q, sizeof q);
}

}  // namespace

bool ShuffleTrace::hasAvx2() {
#if defined(__x86_64__)
    static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return supported;
#else
    return false;
#endif
}

bool ShuffleTrace::hasIfma() {
#if defined(__x86_64__)
    static const bool supported = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512ifma") &&
                                  __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    return supported;
#else
    return false;
#endif
}

void ShuffleTrace::prepare(size_t length, int lanes) {
    length_ = std::clamp<size_t>(length, 2, kMaxLength);
    lanes_ = std::clamp(lanes, 1, kMaxLanes);
    const size_t used = steps() * static_cast<size_t>(lanes_);
    // A row is read as eight entries from its start, and the wide passes take eight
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
    for (size_t step = 0; step < steps(); ++step) {
        const uint64_t d = length_ - 1 - step;
        magic52_[step] = ((uint64_t{1} << 52) + d - 1) / d;
    }
}

void ShuffleTrace::exchangeRows(const uint32_t* draws, uint32_t* scratch, uint16_t* rows) const {
    if (hasIfma()) {
        exchangeRowsIfma(draws, rows);
        return;
    }
    if (hasAvx2()) {
        exchangeIndexesAvx2(draws, scratch);
    } else {
        exchangeIndexesPlain(draws, scratch);
    }
    spreadRows(scratch, rows);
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

void ShuffleTrace::exchangeRowsIfma(const uint32_t* draws, uint16_t* rows) const {
#if defined(__x86_64__)
    rowsIfma(draws, static_cast<size_t>(lanes_), steps(), length_, magic52_.data(), rows);
#else
    std::vector<uint32_t> exchanges(divisor_.size());
    exchangeIndexesPlain(draws, exchanges.data());
    spreadRows(exchanges.data(), rows);
#endif
}

void ShuffleTrace::spreadRows(const uint32_t* exchanges, uint16_t* rows) const {
    spreadAll(exchanges, static_cast<size_t>(lanes_), steps(), rows);
}

void ShuffleTrace::trace(const uint16_t* rows, size_t first, uint32_t (*origin)[kBlock]) const {
    uint16_t q[kRowLanes];
    followPositions(rows, length_, first, q);
    for (int lane = 0; lane < lanes_; ++lane)
        for (int k = 0; k < kBlock; ++k) origin[lane][k] = q[k * kMaxLanes + lane];
}
