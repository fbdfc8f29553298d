/*
 * Describes a picture's region in a texture and maps picture pixels to texture coordinates.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/scene/Autorelease.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    return autoreleased(new SpriteFrame(texture, rect, rotated, offset, originalSize));
}

// A null texture still yields a frame, with zero size and nothing to draw.
SpriteFrame* SpriteFrame::createWithTexture(Texture* texture) {
    Size size = texture ? texture->size() : Size{};
    return create(texture, Rect({0, 0}, size), false, {}, size);
}

// Without an original size the picture counts as untrimmed and its own size is used.
SpriteFrame::SpriteFrame(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize)
    : texture_(texture),
      rect_(rect),
      rotated_(rotated),
      offset_(offset),
      originalSize_(originalSize.width > 0 || originalSize.height > 0 ? originalSize : rect.size) {}

Vec2 SpriteFrame::texCoordAt(float px, float py) const {
    if (!texture_ || texture_->pixelWidth() == 0 || texture_->pixelHeight() == 0) return {};
    float sheetX, sheetY;
    if (rotated_) {
        // Stored turned clockwise: the picture's top edge runs down the region's right edge.
        sheetX = rect_.origin.x + (rect_.size.height - py);
        // For a 30 x 20 picture at (100, 50), the top left maps to pixel (120, 50) and the top
        // right to (120, 80).
        sheetY = rect_.origin.y + px;
    } else {
        sheetX = rect_.origin.x + px;
        sheetY = rect_.origin.y + py;
    }
    return {sheetX / texture_->pixelWidth(), sheetY / texture_->pixelHeight()};
}

}  // namespace engine
