#pragma once
// The shuffled stacks of one or more reels of one strip length, drawn together, and
// where each of their entries came from in the strip. Nothing is built: a stack entry
// is found from the shuffle's exchanges when it is first asked for, a block of three
// positions at a time, and one pass finds the block for every reel (`ShuffleTrace`).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Classes/slot/rules/RandomSource.h"
#include "Classes/slot/rules/ShuffleTrace.h"

class ShuffledStacks {
public:
    // Stacks of `length` entries (up to ShuffleTrace::kMaxLength) for `lanes` reels (1
    // to ShuffleTrace::kMaxLanes).
    void prepare(size_t length, int lanes);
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
    void findThrough(size_t position) const;

    size_t length_ = 0;
    int lanes_ = 1;
    ShuffleTrace trace_;
    std::vector<uint32_t> draws_, exchanges_;
    std::vector<uint16_t> rows_;
    // origins_[position * kMaxLanes + lane], found for the positions below found_.
    mutable std::vector<uint32_t> origins_;
    mutable size_t found_ = 0;
};
