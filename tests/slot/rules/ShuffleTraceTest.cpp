// The reels' shuffle read back through its exchanges: every entry a spin can take is
// the entry the whole shuffle would have put there, for one reel and for reels drawn
// side by side, and the result is always one cycle of the whole strip.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "Classes/slot/rules/ReelColumn.h"
#include "Classes/slot/rules/SeededRandomSource.h"
#include "Classes/slot/rules/ShuffleTrace.h"
#include "tests/slot/rules/ScriptedRandom.h"

namespace {

// The shuffle as it is written: exchange entry i with entry r mod i, i from the last
// index down, one draw per exchange.
std::vector<int> shuffledDirectly(std::vector<int> strip, RandomSource& random) {
    for (size_t i = strip.size(); i-- > 1;) std::swap(strip[i], strip[random.next32() % i]);
    return strip;
}

// The trace's inputs for draws already in place: the indexes, spread into rows.
std::vector<uint16_t> rowsFor(const ShuffleTrace& trace, const std::vector<uint32_t>& draws) {
    std::vector<uint32_t> scratch(trace.bufferSize());
    std::vector<uint16_t> rows(trace.rowsSize());
    trace.exchangeRows(draws.data(), scratch.data(), rows.data());
    return rows;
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
                const std::vector<uint16_t> rows = rowsFor(trace, draws);
                std::vector<int> identity(length);
                std::iota(identity.begin(), identity.end(), 0);
                for (int lane = 0; lane < lanes; ++lane) {
                    const std::vector<int> want = shuffledDirectly(identity, direct);
                    for (size_t first = 0; first < length; first += ShuffleTrace::kBlock) {
                        uint32_t origin[ShuffleTrace::kMaxLanes][ShuffleTrace::kBlock];
                        trace.trace(rows.data(), first, origin);
                        for (size_t k = 0; k < ShuffleTrace::kBlock && first + k < length; ++k)
                            ASSERT_EQ(static_cast<int>(origin[lane][k]), want[first + k])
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
            const std::vector<uint16_t> rows = rowsFor(trace, draws);
            std::vector<int> permutation;
            for (size_t first = 0; first < length; first += ShuffleTrace::kBlock) {
                uint32_t origin[ShuffleTrace::kMaxLanes][ShuffleTrace::kBlock];
                trace.trace(rows.data(), first, origin);
                for (size_t k = 0; k < ShuffleTrace::kBlock && first + k < length; ++k)
                    permutation.push_back(static_cast<int>(origin[0][k]));
            }
            for (size_t i = 0; i < length; ++i) ASSERT_NE(permutation[i], static_cast<int>(i));
            ASSERT_EQ(cycleLength(permutation), static_cast<int>(length));
        }
    }
}

// The longest strip the 16-bit lanes hold, at its first and last positions.
TEST(ShuffleTrace, LongestStripIsFollowedToo) {
    const size_t length = ShuffleTrace::kMaxLength;
    ShuffleTrace trace;
    trace.prepare(length, 2);
    SeededRandomSource batched(8), direct(8);
    std::vector<uint32_t> draws(trace.bufferSize());
    batched.fillInterleaved(draws.data(), 2, trace.steps());
    const std::vector<uint16_t> rows = rowsFor(trace, draws);
    std::vector<int> identity(length);
    std::iota(identity.begin(), identity.end(), 0);
    for (int lane = 0; lane < 2; ++lane) {
        const std::vector<int> want = shuffledDirectly(identity, direct);
        for (size_t first : {size_t{0}, size_t{3}, length - 3}) {
            uint32_t origin[ShuffleTrace::kMaxLanes][ShuffleTrace::kBlock];
            trace.trace(rows.data(), first, origin);
            for (size_t k = 0; k < ShuffleTrace::kBlock; ++k)
                ASSERT_EQ(static_cast<int>(origin[lane][k]), want[first + k]) << lane << " " << first + k;
        }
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

// The vector ways (where the processor has them) give the rows the plain remainders
// give, for extreme draws and the longest strips.
TEST(ShuffleTrace, VectorRemaindersEqualThePlainOnes) {
    if (!ShuffleTrace::hasAvx2() && !ShuffleTrace::hasIfma()) GTEST_SKIP() << "no vector remainders on this processor";
    SeededRandomSource random(17);
    for (size_t length : {size_t{2}, size_t{3}, size_t{44}, size_t{1000}, ShuffleTrace::kMaxLength}) {
        for (int lanes : {1, 5}) {
            ShuffleTrace trace;
            trace.prepare(length, lanes);
            std::vector<uint32_t> draws(trace.bufferSize()), plain(trace.bufferSize()), vector(trace.bufferSize());
            std::vector<uint16_t> plainRows(trace.rowsSize()), vectorRows(trace.rowsSize());
            for (int round = 0; round < 4; ++round) {
                for (size_t t = 0; t < draws.size(); ++t) {
                    const uint32_t r = random.next32();
                    draws[t] = round == 0 ? 0xFFFFFFFFu : round == 1 ? static_cast<uint32_t>(t) : r;
                }
                trace.exchangeIndexesPlain(draws.data(), plain.data());
                trace.spreadRows(plain.data(), plainRows.data());
                if (ShuffleTrace::hasAvx2()) {
                    trace.exchangeIndexesAvx2(draws.data(), vector.data());
                    ASSERT_EQ(plain, vector) << "AVX2, length " << length << " lanes " << lanes << " round " << round;
                }
                if (ShuffleTrace::hasIfma()) {
                    trace.exchangeRowsIfma(draws.data(), vectorRows.data());
                    // Lanes past the reels' own carry nothing anyone reads.
                    for (size_t step = 0; step < trace.steps(); ++step)
                        for (int k = 0; k < ShuffleTrace::kBlock; ++k)
                            for (int lane = 0; lane < lanes; ++lane) {
                                const size_t at = step * ShuffleTrace::kRowLanes + k * ShuffleTrace::kMaxLanes + lane;
                                ASSERT_EQ(plainRows[at], vectorRows[at])
                                    << "IFMA, length " << length << " step " << step;
                            }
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
        for (size_t runs : {1u, 2u, 5u}) {
            for (size_t runLength : {0u, 1u, 3u, 43u}) {
                SeededRandomSource single(5), batched(5);
                for (size_t i = 0; i < skip; ++i) {
                    single.next32();
                    batched.next32();
                }
                std::vector<uint32_t> got(runs * runLength);
                batched.fillInterleaved(got.data(), runs, runLength);
                for (size_t k = 0; k < runs; ++k)
                    for (size_t s = 0; s < runLength; ++s) ASSERT_EQ(got[s * runs + k], single.next32());
                ASSERT_EQ(batched.next32(), single.next32());
            }
        }
    }
}

}  // namespace
