#include "engine/render/Letterbox.h"

namespace engine {

Letterbox::Letterbox(const Size& design, const Size& output) : design_(design), output_(output) {
    if (design_.width <= 0 || design_.height <= 0 || output_.width <= 0 || output_.height <= 0) {
        // A minimised window reports a zero size: keep an identity mapping rather than
        // dividing by zero; nothing is visible anyway.
        scale_ = 1;
        offset_ = {};
        return;
    }
    scale_ = std::min(output_.width / design_.width, output_.height / design_.height);
    offset_ = {(output_.width - design_.width * scale_) / 2, (output_.height - design_.height * scale_) / 2};
}

Vec2 Letterbox::designToPixel(const Vec2& p) const {
    return {offset_.x + p.x * scale_, offset_.y + (design_.height - p.y) * scale_};
}

Vec2 Letterbox::pixelToDesign(const Vec2& p) const {
    return {(p.x - offset_.x) / scale_, design_.height - (p.y - offset_.y) / scale_};
}

Rect Letterbox::designRectToPixels(const Rect& r) const {
    Vec2 topLeft = designToPixel({r.minX(), r.maxY()});
    return {topLeft, Size(r.size.width * scale_, r.size.height * scale_)};
}

}  // namespace engine
