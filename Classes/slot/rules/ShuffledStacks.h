#pragma once
// The shuffled stacks of one or more reels of one strip length, drawn together, and
// where each of their entries came from in the strip. Nothing is built: a stack entry
// is found from the shuffle's exchanges when it is first asked for, six positions at a
// time, and one pass finds them for every reel (`ShuffleTrace`). A strip too long to
// be traced is shuffled in full instead.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Classes/slot/rules/RandomSource.h"
#include "Classes/slot/rules/ShuffleTrace.h"

class ShuffledStacks {
public:
    // The longest strip a stack holds.
    static constexpr size_t kMaxLength = 0xFFFF;

    // Stacks of `length` entries (up to kMaxLength) for `lanes` reels (1 to
    // ShuffleTrace::kMaxLanes), traced by `way` (one the processor has).
    void prepare(size_t length, int lanes, ShuffleTrace::Way way = ShuffleTrace::fastestWay());
    size_t length() const { return length_; }
    int lanes() const { return lanes_; }

    // A fresh shuffle for every lane, drawn lane by lane: the numbers that many
    // shuffles would draw one after the other. A strip shorter than 2 draws nothing.
    void draw(RandomSource& random);
    // The strip index that position `position` of lane `lane`'s stack came from.
    uint32_t origin(int lane, size_t position) const {
        if (position >= found_) findThrough(position);
        return origins_[position * ShuffleTrace::kMaxLanes + static_cast<size_t>(lane)];
    }

private:
    bool traced() const { return length_ <= ShuffleTrace::kMaxLength; }
    void findThrough(size_t position) const;
    void keep(const ShuffleTrace::Block& block) const;
    void shuffleInFull();

    size_t length_ = 0;
    int lanes_ = 1;
    ShuffleTrace::Way way_ = ShuffleTrace::Way::plain;
    ShuffleTrace trace_;
    std::vector<uint32_t> draws_;
    // The exchange indexes and their rows, made at the first trace of a shuffle where
    // the rows are not made from the draws as the trace goes.
    mutable std::vector<uint32_t> exchanges_;
    mutable std::vector<uint8_t> rows_;
    mutable bool rowsMade_ = false;
    // origins_[position * kMaxLanes + lane], found for the positions below found_.
    mutable std::vector<uint16_t> origins_;
    mutable size_t found_ = 0;
    std::vector<uint16_t> order_;  // one lane's whole shuffle, for long strips
};
