#include "Classes/slot/rules/ShuffledStacks.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef uint16_t Wide16 __attribute__((vector_size(32)));

}  // namespace

void ShuffledStacks::prepare(size_t length, int lanes, ShuffleTrace::Way way) {
    length_ = std::min(length, kMaxLength);
    lanes_ = lanes;
    way_ = ShuffleTrace::has(way) ? way : ShuffleTrace::Way::plain;
    const size_t steps = length_ >= 2 ? length_ - 1 : 0;
    // Positions are found in whole blocks, each written as two runs of sixteen entries,
    // so the last block may run past the strip.
    origins_.assign((length_ + ShuffleTrace::kBlock) * ShuffleTrace::kMaxLanes + 16, 0);
    if (length_ >= 2) {
        trace_.prepare(length_, lanes);
        const size_t drawn = std::max(trace_.bufferSize(), steps * static_cast<size_t>(lanes));
        draws_.assign(drawn, 0);
        exchanges_.assign(trace_.bufferSize(), 0);
        rows_.assign(trace_.rowsSize(), 0);
        if (!traced()) order_.assign(length_, 0);
    }
    // Before any draw every stack is the strip in its own order.
    for (size_t position = 0; position < length_; ++position)
        for (size_t lane = 0; lane < ShuffleTrace::kMaxLanes; ++lane)
            origins_[position * ShuffleTrace::kMaxLanes + lane] = static_cast<uint16_t>(position);
    found_ = length_;
}

void ShuffledStacks::draw(RandomSource& random) {
    if (length_ < 2) return;
    random.fillInterleaved(draws_.data(), static_cast<size_t>(lanes_), length_ - 1);
    rowsMade_ = false;
    found_ = 0;
    if (!traced()) shuffleInFull();
}

void ShuffledStacks::findThrough(size_t position) const {
    while (found_ <= position) {
        ShuffleTrace::Block block;
        if (way_ == ShuffleTrace::Way::ifma) {
            trace_.traceDraws(draws_.data(), found_, block);
        } else {
            const bool avx2 = way_ == ShuffleTrace::Way::avx2;
            if (!rowsMade_) {
                if (avx2) {
                    trace_.exchangeIndexesAvx2(draws_.data(), exchanges_.data());
                    trace_.spreadRowsAvx2(exchanges_.data(), rows_.data());
                } else {
                    trace_.exchangeIndexesPlain(draws_.data(), exchanges_.data());
                    trace_.spreadRowsPlain(exchanges_.data(), rows_.data());
                }
                rowsMade_ = true;
            }
            if (avx2) {
                trace_.traceRowsAvx2(rows_.data(), found_, block);
            } else {
                trace_.traceRowsPlain(rows_.data(), found_, block);
            }
        }
        keep(block);
        found_ += ShuffleTrace::kBlock;
    }
}

// Positions found_ .. found_ + 2 are the block's first sixteen bytes, five lanes each,
// in the order of origins_; the next three the second sixteen. Each run's sixteenth
// entry is overwritten by the entry after it, or lies past the positions found.
void ShuffledStacks::keep(const ShuffleTrace::Block& block) const {
    for (int half = 0; half < 2; ++half) {
        Bytes16 bytes;
        std::memcpy(&bytes, block.lanes + 16 * half, sizeof bytes);
        const Wide16 wide = __builtin_convertvector(bytes, Wide16);
        const size_t position = found_ + static_cast<size_t>(3 * half);
        std::memcpy(&origins_[position * ShuffleTrace::kMaxLanes], &wide, sizeof wide);
    }
}

// The shuffle as it is written, lane by lane, for strips too long to trace.
void ShuffledStacks::shuffleInFull() {
    const auto lanes = static_cast<size_t>(lanes_);
    for (size_t lane = 0; lane < lanes; ++lane) {
        std::iota(order_.begin(), order_.end(), uint16_t{0});
        for (size_t i = length_ - 1; i >= 1; --i) {
            const uint32_t draw = draws_[(length_ - 1 - i) * lanes + lane];
            std::swap(order_[i], order_[draw % static_cast<uint32_t>(i)]);
        }
        for (size_t position = 0; position < length_; ++position)
            origins_[position * ShuffleTrace::kMaxLanes + lane] = order_[position];
    }
    found_ = length_;
}
