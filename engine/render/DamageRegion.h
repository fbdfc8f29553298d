#pragma once
// The parts of the output a frame draws again, as a few rectangles. Touching or nearly
// touching rectangles are merged while the merge costs little more than the two apart,
// so a dozen small sprites moving side by side become one rectangle, and past a limit
// the two that merge most cheaply are joined: every rectangle costs a pass over the
// frame's draws and one copy to the screen.
#include <vector>

#include "engine/render/PixelRect.h"

namespace engine {

class DamageRegion {
public:
    // Most rectangles kept apart.
    static constexpr size_t kMaxRects = 24;

    void add(const PixelRect& rect);
    void clear() { rects_.clear(); }
    bool empty() const { return rects_.empty(); }
    const std::vector<PixelRect>& rects() const { return rects_; }
    // Pixels covered (overlaps counted once per rectangle).
    int64_t area() const;

private:
    std::vector<PixelRect> rects_;
};

}  // namespace engine
