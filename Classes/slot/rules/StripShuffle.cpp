/*
 * Shuffles a reel strip in place by drawing all the random numbers first, then swapping from the
 * last index down.
 */
#include "Classes/slot/rules/StripShuffle.h"

#include <utility>

StripShuffle::StripShuffle(size_t length) { reserve(length); }

void StripShuffle::reserve(size_t length) {
    if (draws_.size() < length) draws_.resize(length);
    for (size_t d = magic_.size(); d < length; ++d) magic_.push_back(d == 0 ? 0 : magicFor(static_cast<uint32_t>(d)));
}

void StripShuffle::shuffle(int* data, size_t length, RandomSource& random) {
    if (length < 2) return;
    const bool fast = length <= magic_.size();
    // One draw per step, in step order (i from the last index down).
    if (draws_.size() < length) draws_.resize(length);
    random.fill(draws_.data(), length - 1);
    for (size_t i = length, step = 0; i-- > 1; ++step) {
        const uint32_t r = draws_[step];
        const uint32_t d = static_cast<uint32_t>(i);
        // A strip longer than reserve prepared for takes the plain remainder, which gives the same
        // j, so the order never depends on reserve.
        const uint32_t j = fast ? fastMod(r, magic_[i], d) : r % d;
        std::swap(data[i], data[j]);
    }
}
