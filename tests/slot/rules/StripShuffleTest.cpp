// The reels' shuffle is a single cycle: every entry leaves its place, and following
// the permutation from any entry visits all of them.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "Classes/slot/rules/SeededRandomSource.h"
#include "Classes/slot/rules/StripShuffle.h"
#include "tests/slot/rules/ScriptedRandom.h"

namespace {

int cycleLength(const std::vector<int>& permutation) {
    int length = 0;
    size_t at = 0;
    do {
        at = static_cast<size_t>(permutation[at]);
        ++length;
    } while (at != 0);
    return length;
}

TEST(StripShuffle, IsAlwaysOneCycleOfTheWholeStrip) {
    SeededRandomSource random(42);
    for (size_t length = 2; length <= 60; ++length) {
        StripShuffle shuffle(length);
        for (int round = 0; round < 50; ++round) {
            std::vector<int> strip(length);
            std::iota(strip.begin(), strip.end(), 0);
            shuffle.shuffle(strip.data(), length, random);
            for (size_t i = 0; i < length; ++i) ASSERT_NE(strip[i], static_cast<int>(i)) << "length " << length;
            ASSERT_EQ(cycleLength(strip), static_cast<int>(length)) << "length " << length;
        }
    }
}

// Exchange entry i with entry r mod i, from the last index down: with the draws
// 7, 5, 0 a strip of four becomes this exact order.
TEST(StripShuffle, ExchangesEachEntryWithTheDrawModuloItsIndex) {
    ScriptedRandom random{7, 5, 0};
    std::vector<int> strip{10, 11, 12, 13};
    StripShuffle(4).shuffle(strip.data(), strip.size(), random);
    // i=3: 7 % 3 = 1 -> {10,13,12,11}; i=2: 5 % 2 = 1 -> {10,12,13,11}; i=1: 0 -> {12,10,13,11}
    EXPECT_EQ(strip, (std::vector<int>{12, 10, 13, 11}));
    EXPECT_EQ(random.draws(), 3u);
}

// The reciprocal modulus must equal r % d for every draw, including the extremes.
TEST(StripShuffle, FastModulusMatchesTheRemainder) {
    SeededRandomSource random(7);
    for (uint32_t d = 1; d < 300; ++d) {
        const uint64_t magic = StripShuffle::magicFor(d);
        for (uint32_t r : {0u, 1u, d - 1, d, d + 1, 0xFFFFFFFFu, 0x80000000u, random.next32(), random.next32()})
            ASSERT_EQ(StripShuffle::fastMod(r, magic, d), r % d) << r << " mod " << d;
    }
}

// A strip longer than the prepared reciprocals still shuffles, by plain remainder.
TEST(StripShuffle, LongerStripThanPreparedStillOneCycle) {
    SeededRandomSource random(3);
    std::vector<int> strip(40);
    std::iota(strip.begin(), strip.end(), 0);
    StripShuffle(8).shuffle(strip.data(), strip.size(), random);
    EXPECT_EQ(cycleLength(strip), 40);
}

}  // namespace

namespace {

// A batch of draws must be the very numbers one draw at a time would give, whatever
// was drawn before: the shuffle takes its numbers in batches.
TEST(SeededRandomSource, BatchesGiveTheSameNumbersAsSingleDraws) {
    for (size_t skip : {0u, 1u, 2u, 3u}) {
        for (size_t n : {0u, 1u, 2u, 7u, 43u}) {
            SeededRandomSource single(99), batched(99);
            for (size_t i = 0; i < skip; ++i) {
                single.next32();
                batched.next32();
            }
            std::vector<uint32_t> got(n);
            batched.fill(got.data(), n);
            for (size_t i = 0; i < n; ++i) ASSERT_EQ(got[i], single.next32()) << skip << " " << n << " " << i;
            ASSERT_EQ(batched.next32(), single.next32());
        }
    }
}

}  // namespace
