// The reels' shuffle read back through its exchanges: every entry a spin can take is
// the entry the whole shuffle would have put there, for one reel and for reels drawn
// side by side, and the result is always one cycle of the whole strip.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "Classes/slot/rules/ReelColumn.h"
#include "Classes/slot/rules/SeededRandomSource.h"
#include "Classes/slot/rules/ShuffleTrace.h"
#include "Classes/slot/rules/ShuffledStacks.h"
#include "tests/slot/rules/ScriptedRandom.h"

namespace {

// The shuffle as it is written: exchange entry i with entry r mod i, i from the last
// index down, one draw per exchange.
std::vector<int> shuffledDirectly(std::vector<int> strip, RandomSource& random) {
    for (size_t i = strip.size(); i-- > 1;) std::swap(strip[i], strip[random.next32() % i]);
    return strip;
}

// The trace's inputs for draws already in place: the indexes, spread into rows.
std::vector<uint8_t> rowsFor(const ShuffleTrace& trace, const std::vector<uint32_t>& draws) {
    std::vector<uint32_t> exchanges(trace.bufferSize());
    std::vector<uint8_t> rows(trace.rowsSize());
    trace.exchangeIndexesPlain(draws.data(), exchanges.data());
    trace.spreadRowsPlain(exchanges.data(), rows.data());
    return rows;
}

// One block by every way the processor has: from the rows, plainly and in vectors, and
// straight from the draws. All must agree.
ShuffleTrace::Block blockFor(const ShuffleTrace& trace, const std::vector<uint32_t>& draws,
                             const std::vector<uint8_t>& rows, size_t first) {
    ShuffleTrace::Block plain;
    trace.traceRowsPlain(rows.data(), first, plain);
    auto expectSame = [&](const ShuffleTrace::Block& other, const char* way) {
        for (int k = 0; k < ShuffleTrace::kBlock && first + static_cast<size_t>(k) < trace.length(); ++k)
            for (int lane = 0; lane < trace.lanes(); ++lane)
                EXPECT_EQ(other.origin(k, lane), plain.origin(k, lane))
                    << way << ", length " << trace.length() << " lane " << lane << " position " << first + k;
    };
    if (ShuffleTrace::hasAvx2()) {
        ShuffleTrace::Block vector;
        trace.traceRowsAvx2(rows.data(), first, vector);
        expectSame(vector, "AVX2");
    }
    if (ShuffleTrace::hasIfma()) {
        ShuffleTrace::Block fromDraws;
        trace.traceDraws(draws.data(), first, fromDraws);
        expectSame(fromDraws, "IFMA");
    }
    return plain;
}

int cycleLength(const std::vector<int>& permutation) {
    int length = 0;
    size_t at = 0;
    do {
        at = static_cast<size_t>(permutation[at]);
        ++length;
    } while (at != 0);
    return length;
}

// Every position of every lane, block by block, against the shuffle done in full.
TEST(ShuffleTrace, EveryPositionIsWhereTheWholeShuffleWouldPutIt) {
    for (int lanes : {1, 3, 5}) {
        for (size_t length = 2; length <= 60; ++length) {
            ShuffleTrace trace;
            trace.prepare(length, lanes);
            for (uint64_t round = 0; round < 20; ++round) {
                SeededRandomSource batched(round * 1000 + length), direct(round * 1000 + length);
                std::vector<uint32_t> draws(trace.bufferSize());
                batched.fillInterleaved(draws.data(), static_cast<size_t>(lanes), trace.steps());
                const std::vector<uint8_t> rows = rowsFor(trace, draws);
                std::vector<int> identity(length);
                std::iota(identity.begin(), identity.end(), 0);
                for (int lane = 0; lane < lanes; ++lane) {
                    const std::vector<int> want = shuffledDirectly(identity, direct);
                    for (size_t first = 0; first < length; first += ShuffleTrace::kBlock) {
                        const ShuffleTrace::Block block = blockFor(trace, draws, rows, first);
                        for (int k = 0; k < ShuffleTrace::kBlock && first + k < length; ++k)
                            ASSERT_EQ(static_cast<int>(block.origin(k, lane)), want[first + k])
                                << "length " << length << " lanes " << lanes << " lane " << lane << " position "
                                << first + k;
                    }
                }
            }
        }
    }
}

// With distinct entries the order is a permutation with no fixed point and one cycle.
TEST(ShuffleTrace, IsAlwaysOneCycleOfTheWholeStrip) {
    SeededRandomSource random(42);
    for (size_t length = 2; length <= 60; ++length) {
        ShuffleTrace trace;
        trace.prepare(length, 1);
        for (int round = 0; round < 50; ++round) {
            std::vector<uint32_t> draws(trace.bufferSize());
            random.fill(draws.data(), trace.steps());
            const std::vector<uint8_t> rows = rowsFor(trace, draws);
            std::vector<int> permutation;
            for (size_t first = 0; first < length; first += ShuffleTrace::kBlock) {
                const ShuffleTrace::Block block = blockFor(trace, draws, rows, first);
                for (int k = 0; k < ShuffleTrace::kBlock && first + k < length; ++k)
                    permutation.push_back(static_cast<int>(block.origin(k, 0)));
            }
            for (size_t i = 0; i < length; ++i) ASSERT_NE(permutation[i], static_cast<int>(i));
            ASSERT_EQ(cycleLength(permutation), static_cast<int>(length));
        }
    }
}

// The longest strip the byte lanes hold, at its first and last positions.
TEST(ShuffleTrace, LongestStripIsFollowedToo) {
    const size_t length = ShuffleTrace::kMaxLength;
    ShuffleTrace trace;
    trace.prepare(length, 2);
    SeededRandomSource batched(8), direct(8);
    std::vector<uint32_t> draws(trace.bufferSize());
    batched.fillInterleaved(draws.data(), 2, trace.steps());
    const std::vector<uint8_t> rows = rowsFor(trace, draws);
    std::vector<int> identity(length);
    std::iota(identity.begin(), identity.end(), 0);
    for (int lane = 0; lane < 2; ++lane) {
        const std::vector<int> want = shuffledDirectly(identity, direct);
        for (size_t first : {size_t{0}, size_t{6}, length - 3}) {
            const ShuffleTrace::Block block = blockFor(trace, draws, rows, first);
            for (int k = 0; k < ShuffleTrace::kBlock && first + k < length; ++k)
                ASSERT_EQ(static_cast<int>(block.origin(k, lane)), want[first + k]) << lane << " " << first + k;
        }
    }
}

// Strips too long for the byte lanes are shuffled in full: every entry of every stack
// is still where the shuffle puts it, and the batch draws what the reels draw in turn.
TEST(ShuffledStacks, StripsTooLongToTraceAreShuffledInFull) {
    for (size_t length : {ShuffleTrace::kMaxLength + 1, size_t{1000}, ShuffledStacks::kMaxLength}) {
        ShuffledStacks stacks;
        stacks.prepare(length, 3);
        SeededRandomSource batched(length), direct(length);
        stacks.draw(batched);
        std::vector<int> identity(length);
        std::iota(identity.begin(), identity.end(), 0);
        for (int lane = 0; lane < 3; ++lane) {
            const std::vector<int> want = shuffledDirectly(identity, direct);
            for (size_t position = 0; position < length; ++position)
                ASSERT_EQ(static_cast<int>(stacks.origin(lane, position)), want[position])
                    << length << " " << lane << " " << position;
        }
        ASSERT_EQ(batched.next32(), direct.next32());
    }
}

// Exchange entry i with entry r mod i, from the last index down: with the draws
// 7, 5, 0 a strip of four becomes this exact order.
TEST(ShuffleTrace, ExchangesEachEntryWithTheDrawModuloItsIndex) {
    ScriptedRandom random{7, 5, 0};
    ReelColumn reel;
    reel.setStrip({1, 2, 3, 4});
    reel.spinInit(random);
    // i=3: 7 % 3 = 1 -> {1,4,3,2}; i=2: 5 % 2 = 1 -> {1,3,4,2}; i=1: 0 -> {3,1,4,2}
    EXPECT_EQ(reel.symbolAt(SymbolBottom), 3);
    EXPECT_EQ(reel.symbolAt(SymbolMiddle), 1);
    EXPECT_EQ(reel.symbolAt(SymbolTop), 4);
    ASSERT_EQ(reel.stackSize(), 1u);
    EXPECT_EQ(reel.stackEntry(0), 2);
    EXPECT_EQ(random.draws(), 3u);
}

// The reciprocal modulus must equal r % d for every draw, including the extremes.
TEST(ShuffleTrace, FastModulusMatchesTheRemainder) {
    SeededRandomSource random(7);
    for (uint32_t d = 1; d < 300; ++d) {
        const uint64_t magic = ShuffleTrace::magicFor(d);
        for (uint32_t r : {0u, 1u, d - 1, d, d + 1, 0xFFFFFFFFu, 0x80000000u, random.next32(), random.next32()})
            ASSERT_EQ(ShuffleTrace::fastMod(r, magic, d), r % d) << r << " mod " << d;
    }
}

// The vector remainders (where the processor has them) are the plain ones, and the
// trace straight from the draws follows the rows, for extreme draws and the longest
// strips.
TEST(ShuffleTrace, VectorRemaindersEqualThePlainOnes) {
    if (!ShuffleTrace::hasAvx2() && !ShuffleTrace::hasIfma()) GTEST_SKIP() << "no vector remainders on this processor";
    SeededRandomSource random(17);
    for (size_t length : {size_t{2}, size_t{3}, size_t{44}, size_t{200}, ShuffleTrace::kMaxLength}) {
        for (int lanes : {1, 5}) {
            ShuffleTrace trace;
            trace.prepare(length, lanes);
            std::vector<uint32_t> draws(trace.bufferSize()), plain(trace.bufferSize()), vector(trace.bufferSize());
            std::vector<uint8_t> rows(trace.rowsSize());
            for (int round = 0; round < 4; ++round) {
                for (size_t t = 0; t < draws.size(); ++t) {
                    const uint32_t r = random.next32();
                    draws[t] = round == 0 ? 0xFFFFFFFFu : round == 1 ? static_cast<uint32_t>(t) : r;
                }
                trace.exchangeIndexesPlain(draws.data(), plain.data());
                if (ShuffleTrace::hasAvx2()) {
                    trace.exchangeIndexesAvx2(draws.data(), vector.data());
                    ASSERT_EQ(plain, vector) << "AVX2, length " << length << " lanes " << lanes << " round " << round;
                }
                trace.spreadRowsPlain(plain.data(), rows.data());
                if (ShuffleTrace::hasAvx2()) {
                    std::vector<uint8_t> vectorRows(trace.rowsSize());
                    trace.spreadRowsAvx2(plain.data(), vectorRows.data());
                    ASSERT_EQ(rows, vectorRows) << "AVX2 rows, length " << length << " lanes " << lanes;
                }
                for (size_t first = 0; first < length; first += ShuffleTrace::kBlock)
                    blockFor(trace, draws, rows, first);
                ASSERT_FALSE(HasFailure()) << "IFMA, length " << length << " lanes " << lanes << " round " << round;
            }
        }
    }
}

// Every way the processor has gives the stacks the plain way gives, for strips traced
// and strips shuffled in full, whatever position is asked for first.
TEST(ShuffledStacks, EveryWayGivesThePlainStacks) {
    using Way = ShuffleTrace::Way;
    for (size_t length :
         {size_t{2}, size_t{3}, size_t{7}, size_t{44}, ShuffleTrace::kMaxLength, ShuffleTrace::kMaxLength + 1}) {
        for (int lanes : {1, 3, 5}) {
            for (Way way : {Way::avx2, Way::ifma}) {
                if (!ShuffleTrace::has(way)) continue;
                ShuffledStacks plain, other;
                plain.prepare(length, lanes, Way::plain);
                other.prepare(length, lanes, way);
                for (uint64_t seed = 1; seed < 6; ++seed) {
                    SeededRandomSource a(seed), b(seed);
                    plain.draw(a);
                    other.draw(b);
                    // The first question may be for any position; the stacks are found in order after it.
                    const size_t firstAsked = seed * 7 % length;
                    ASSERT_EQ(other.origin(0, firstAsked), plain.origin(0, firstAsked));
                    for (int lane = 0; lane < lanes; ++lane)
                        for (size_t position = 0; position < length; ++position)
                            ASSERT_EQ(other.origin(lane, position), plain.origin(lane, position))
                                << "way " << static_cast<int>(way) << " length " << length << " lanes " << lanes
                                << " lane " << lane << " position " << position;
                    ASSERT_EQ(a.next32(), b.next32());
                }
            }
        }
    }
}

// Stacks drawn five at a time are the stacks five reels draw one after the other.
TEST(ShuffleTrace, ReelDrawnInABatchMatchesAReelDrawnAlone) {
    const std::vector<int> strip{1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 200, 0, 1, 2};
    ShuffledStacks batch;
    batch.prepare(strip.size(), 5);
    for (uint64_t seed = 1; seed < 50; ++seed) {
        SeededRandomSource together(seed), alone(seed);
        batch.draw(together);
        for (int lane = 0; lane < 5; ++lane) {
            ReelColumn reel;
            reel.setStrip(strip);
            reel.spinInit(alone);
            const int cells[3] = {reel.symbolAt(SymbolBottom), reel.symbolAt(SymbolMiddle), reel.symbolAt(SymbolTop)};
            for (size_t position = 0; position < strip.size(); ++position) {
                const int want = position < 3 ? cells[position] : reel.stackEntry(position - 3);
                ASSERT_EQ(strip[batch.origin(lane, position)], want) << seed << " " << lane << " " << position;
            }
        }
        ASSERT_EQ(together.next32(), alone.next32()) << "the batch draws what five reels draw in turn";
    }
}

}  // namespace

namespace {

// A batch of draws must be the very numbers one draw at a time would give, whatever
// was drawn before, stored in order or interleaved run by run.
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
        for (auto way : {SeededRandomSource::Way::plain, SeededRandomSource::Way::avx512}) {
            if (!SeededRandomSource::has(way)) continue;
            for (size_t runs : {1u, 2u, 5u, 8u}) {
                for (size_t runLength : {0u, 1u, 2u, 3u, 43u, 44u}) {
                    SeededRandomSource single(5), batched(5, way);
                    for (size_t i = 0; i < skip; ++i) {
                        single.next32();
                        batched.next32();
                    }
                    // One entry past the batch shows a store that runs over.
                    std::vector<uint32_t> got(runs * runLength + 1, 0xA5A5A5A5u);
                    batched.fillInterleaved(got.data(), runs, runLength);
                    for (size_t k = 0; k < runs; ++k)
                        for (size_t s = 0; s < runLength; ++s)
                            ASSERT_EQ(got[s * runs + k], single.next32()) << runs << "x" << runLength << " " << k;
                    ASSERT_EQ(got.back(), 0xA5A5A5A5u);
                    // The generator goes on where the batch left it, spare draw and all.
                    for (int i = 0; i < 3; ++i) ASSERT_EQ(batched.next32(), single.next32());
                }
            }
        }
    }
}

}  // namespace
