#pragma once
// The design area shown whole inside an output of another shape: scaled uniformly to
// fit and centred, bars on the two other sides. Maps design units (origin bottom left,
// y up) to output pixels (origin top left, y down) and back.
#include "engine/core/Geometry.h"

namespace engine {

class Letterbox {
public:
    Letterbox() = default;
    Letterbox(const Size& design, const Size& output);

    const Size& design() const { return design_; }
    const Size& output() const { return output_; }
    // Output pixels per design unit.
    float scale() const { return scale_; }
    // The design area in output pixels (top left origin).
    Rect viewport() const { return {offset_, Size(design_.width * scale_, design_.height * scale_)}; }

    Vec2 designToPixel(const Vec2& design) const;
    Vec2 pixelToDesign(const Vec2& pixel) const;
    // A design rectangle as the output-pixel rectangle that covers it (top left origin).
    Rect designRectToPixels(const Rect& design) const;

private:
    Size design_{1, 1};
    Size output_{1, 1};
    float scale_ = 1;
    Vec2 offset_;
};

}  // namespace engine
