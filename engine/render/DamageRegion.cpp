#include "engine/render/DamageRegion.h"

#include <limits>

namespace engine {
namespace {
// Pixels a merge may add beyond the two rectangles: about one 24 x 24 tile, less than
// what a separate pass over the draws and a separate copy to the screen cost.
constexpr int64_t kMergeSlack = 24 * 24;

int64_t mergeCost(const PixelRect& a, const PixelRect& b) {
    return a.united(b).area() - a.area() - b.area();
}
}  // namespace

void DamageRegion::add(const PixelRect& rect) {
    if (rect.empty()) return;
    PixelRect grown = rect;
    // Absorb every rectangle the new one swallows or merges with cheaply; a merge can make
    // further merges cheap, so look again until none is left.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects_.size(); ++i) {
            if (grown.contains(rects_[i]) || mergeCost(grown, rects_[i]) <= kMergeSlack) {
                grown = grown.united(rects_[i]);
                rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    rects_.push_back(grown);
    while (rects_.size() > kMaxRects) {
        size_t bestA = 0, bestB = 1;
        int64_t best = std::numeric_limits<int64_t>::max();
        for (size_t a = 0; a < rects_.size(); ++a)
            for (size_t b = a + 1; b < rects_.size(); ++b)
                if (int64_t cost = mergeCost(rects_[a], rects_[b]); cost < best) best = cost, bestA = a, bestB = b;
        const PixelRect joined = rects_[bestA].united(rects_[bestB]);
        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bestB));
        rects_[bestA] = joined;
    }
}

int64_t DamageRegion::area() const {
    int64_t total = 0;
    for (const PixelRect& r : rects_) total += r.area();
    return total;
}

}  // namespace engine
