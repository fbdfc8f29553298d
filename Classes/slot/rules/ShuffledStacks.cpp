#include "Classes/slot/rules/ShuffledStacks.h"

void ShuffledStacks::prepare(size_t length, int lanes) {
    length_ = length;
    lanes_ = lanes;
    // Positions are found in whole blocks, so the last block may run past the strip.
    origins_.assign((length + ShuffleTrace::kBlock) * ShuffleTrace::kMaxLanes, 0);
    if (length >= 2) {
        trace_.prepare(length, lanes);
        draws_.assign(trace_.bufferSize(), 0);
        exchanges_.assign(trace_.bufferSize(), 0);
        rows_.assign(trace_.rowsSize(), 0);
    }
    // Before any draw every stack is the strip in its own order.
    for (size_t position = 0; position < length; ++position)
        for (size_t lane = 0; lane < ShuffleTrace::kMaxLanes; ++lane)
            origins_[position * ShuffleTrace::kMaxLanes + lane] = static_cast<uint32_t>(position);
    found_ = length;
}

void ShuffledStacks::draw(RandomSource& random) {
    if (length_ < 2) return;
    random.fillInterleaved(draws_.data(), static_cast<size_t>(lanes_), trace_.steps());
    trace_.exchangeRows(draws_.data(), exchanges_.data(), rows_.data());
    found_ = 0;
}

void ShuffledStacks::findThrough(size_t position) const {
    while (found_ <= position) {
        uint32_t origin[ShuffleTrace::kMaxLanes][ShuffleTrace::kBlock];
        trace_.trace(rows_.data(), found_, origin);
        for (size_t k = 0; k < ShuffleTrace::kBlock; ++k)
            for (int lane = 0; lane < lanes_; ++lane)
                origins_[(found_ + k) * ShuffleTrace::kMaxLanes + static_cast<size_t>(lane)] = origin[lane][k];
        found_ += ShuffleTrace::kBlock;
    }
}
