#pragma once
// The reels' shuffle, read without building the shuffled strip. The shuffle exchanges
// entry i with entry (r mod i), r a fresh 32-bit draw, for i from the last index down
// to 1. The modulus is i, not i + 1, so no entry stays in place at its own step: the
// result is always one single cycle of the strip.
//
// A spin reads only the first few entries of the result. Where an entry came from is
// found by following its position back through the exchanges, last exchange first:
// exchange i moves a position that is one of its two ends to the other end. Six
// positions of up to five reels are followed side by side in byte lanes, one exchange
// at a time, so strips of up to 255 entries are traced.
//
// Several reels of one strip length share a pass: their draws and exchange indexes are
// interleaved step by step, [step * lanes + lane], step 0 being the exchange at the
// last index. A reel drawn alone is one lane. The pass reads the indexes as rows of 32
// bytes, one row a step, that repeat the step's five indexes in the layout of a `Block`.
// Where the processor has 52-bit multiply-adds the rows are made from the draws as the
// pass goes; elsewhere they are made once per shuffle and kept.
#include <cstddef>
#include <cstdint>
#include <vector>

class ShuffleTrace {
public:
    static constexpr int kMaxLanes = 5;
    static constexpr int kBlock = 6;  // positions followed in one pass
    static constexpr size_t kRowBytes = 32;
    // The positions are followed in byte lanes.
    static constexpr size_t kMaxLength = 255;

    // Where positions first .. first + 5 of each lane's shuffled strip came from: the
    // strip index of position first + k of lane l is origin(k, l). Positions past the
    // strip read as nothing anyone uses.
    struct Block {
        static constexpr int laneOf(int k, int lane) { return 16 * (k / 3) + 5 * (k % 3) + lane; }
        uint8_t origin(int k, int lane) const { return lanes[laneOf(k, lane)]; }
        alignas(32) uint8_t lanes[kRowBytes];
    };

    // The ways a processor may have to find the indexes and follow the positions. All
    // give the same positions; `plain` runs on every processor.
    enum class Way { plain, avx2, ifma };
    static bool has(Way way);
    static Way fastestWay();

    // Strips of `length` entries (2 to kMaxLength), `lanes` reels (1 to kMaxLanes).
    void prepare(size_t length, int lanes);
    size_t length() const { return length_; }
    int lanes() const { return lanes_; }
    size_t steps() const { return length_ - 1; }
    // Entries of the draw and index buffers, with room for whole vectors at the end.
    size_t bufferSize() const { return divisor_.size(); }
    // Bytes of the rows.
    size_t rowsSize() const { return steps() * kRowBytes; }

    // Positions first .. first + 5 of every lane straight from the draws; only where
    // hasIfma().
    void traceDraws(const uint32_t* draws, size_t first, Block& out) const;

    // exchanges[t] = draws[t] mod (the index of t's step), exactly: one remainder at a
    // time by reciprocal, or four at a time in double precision where hasAvx2().
    void exchangeIndexesPlain(const uint32_t* draws, uint32_t* exchanges) const;
    void exchangeIndexesAvx2(const uint32_t* draws, uint32_t* exchanges) const;
    // The indexes as rows: plainly, or in vectors where hasAvx2().
    void spreadRowsPlain(const uint32_t* exchanges, uint8_t* rows) const;
    void spreadRowsAvx2(const uint32_t* exchanges, uint8_t* rows) const;
    // Positions first .. first + 5 of every lane from the rows: plainly, or in whole
    // vectors where hasAvx2().
    void traceRowsPlain(const uint8_t* rows, size_t first, Block& out) const;
    void traceRowsAvx2(const uint8_t* rows, size_t first, Block& out) const;

    static bool hasAvx2() { return has(Way::avx2); }
    static bool hasIfma() { return has(Way::ifma); }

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
    std::vector<long long> indexOf_;  // per step: its index
};
