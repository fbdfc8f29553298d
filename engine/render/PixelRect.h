#pragma once
// A rectangle of whole output pixels, y down: a clip, what one draw may touch, a part of
// the frame to draw again.
#include <algorithm>
#include <cstdint>

namespace engine {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;

    bool empty() const { return w <= 0 || h <= 0; }
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    int64_t area() const { return empty() ? 0 : int64_t{w} * h; }
    PixelRect intersection(const PixelRect& other) const {
        const int x0 = std::max(x, other.x), y0 = std::max(y, other.y);
        const int x1 = std::min(right(), other.right()), y1 = std::min(bottom(), other.bottom());
        return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    bool intersects(const PixelRect& other) const { return !intersection(other).empty(); }
    bool contains(const PixelRect& other) const {
        return other.x >= x && other.y >= y && other.right() <= right() && other.bottom() <= bottom();
    }
    // The smallest rectangle holding both (an empty one adds nothing).
    PixelRect united(const PixelRect& other) const {
        if (empty()) return other;
        if (other.empty()) return *this;
        const int x0 = std::min(x, other.x), y0 = std::min(y, other.y);
        return {x0, y0, std::max(right(), other.right()) - x0, std::max(bottom(), other.bottom()) - y0};
    }
    bool operator==(const PixelRect&) const = default;
};

}  // namespace engine
