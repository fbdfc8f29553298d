#pragma once
// The reels' shuffle, read without building the shuffled strip. The shuffle exchanges
// entry i with entry (r mod i), r a fresh 32-bit draw, for i from the last index down
// to 1. The modulus is i, not i + 1, so no entry stays in place at its own step: the
// result is always one single cycle of the strip.
//
// A spin reads only the first few entries of the result. Where an entry came from is
// found by following its position back through the exchanges, last exchange first:
// exchange i moves a position that is one of its two ends to the other end. Every
// exchange index is computed in one pass over the draws, then three positions of up to
// five reels are followed side by side, one exchange at a time.
//
// Several reels of one strip length share a pass: their draws and exchange indexes are
// interleaved step by step, [step * lanes + lane], step 0 being the exchange at the
// last index. A reel drawn alone is one lane. For the pass that follows positions the
// indexes are spread into rows of sixteen 16-bit lanes, one row a step, lane 5k + l
// holding lane l's index for position k of the block.
#include <cstddef>
#include <cstdint>
#include <vector>

class ShuffleTrace {
public:
    static constexpr int kMaxLanes = 5;
    static constexpr int kBlock = 3;  // positions followed in one pass
    static constexpr int kRowLanes = 16;
    // The positions are followed in 16-bit lanes.
    static constexpr size_t kMaxLength = 0xFFFF;

    // Strips of `length` entries (2 to kMaxLength), `lanes` reels (1 to kMaxLanes).
    void prepare(size_t length, int lanes);
    size_t length() const { return length_; }
    int lanes() const { return lanes_; }
    size_t steps() const { return length_ - 1; }
    // Entries of the draw and index buffers, with room for whole vectors at the end.
    size_t bufferSize() const { return divisor_.size(); }
    // Entries of the spread rows.
    size_t rowsSize() const { return steps() * kRowLanes; }

    // The spread rows of exchange indexes for `draws`, by the fastest of the ways below
    // that the processor has; `scratch` (bufferSize() entries) holds the indexes on the
    // way where a way needs it.
    void exchangeRows(const uint32_t* draws, uint32_t* scratch, uint16_t* rows) const;

    // exchanges[t] = draws[t] mod (the index of t's step), exactly: one remainder at a
    // time by reciprocal, or four at a time in double precision where hasAvx2().
    void exchangeIndexesPlain(const uint32_t* draws, uint32_t* exchanges) const;
    void exchangeIndexesAvx2(const uint32_t* draws, uint32_t* exchanges) const;
    // The indexes spread into one row of sixteen lanes a step.
    void spreadRows(const uint32_t* exchanges, uint16_t* rows) const;
    // The rows straight from the draws, a step at a time by 52-bit multiply-adds; only
    // where hasIfma().
    void exchangeRowsIfma(const uint32_t* draws, uint16_t* rows) const;
    static bool hasAvx2();
    static bool hasIfma();
    // For positions first .. first + 2 of each lane's shuffled strip, the strip index the
    // entry came from: origin[lane][k] for position first + k (positions past the strip
    // read as the position itself).
    void trace(const uint16_t* rows, size_t first, uint32_t (*origin)[kBlock]) const;

    // r mod d with the reciprocal of d (exact for every 32-bit r).
    static uint32_t fastMod(uint32_t r, uint64_t magic, uint32_t d) {
        __extension__ typedef unsigned __int128 Wide;
        const uint64_t low = magic * r;
        return static_cast<uint32_t>((static_cast<Wide>(low) * d) >> 64);
    }
    static uint64_t magicFor(uint32_t d) { return UINT64_C(0xFFFFFFFFFFFFFFFF) / d + 1; }

private:
    size_t length_ = 2;
    int lanes_ = 1;
    std::vector<uint32_t> divisor_;  // per entry: the index of its step
    std::vector<uint64_t> magic_;    // per entry: 2^64 / divisor, rounded up
    std::vector<double> inverse_;    // per entry: 1 / divisor, rounded up
    std::vector<uint64_t> magic52_;  // per step: 2^52 / its index, rounded up
};
