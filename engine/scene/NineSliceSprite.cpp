/*
 * Stretches a picture to the node's content size by cutting it into a grid of three columns and
 * three rows. The corners keep their size where there is room, the edges stretch along one axis
 * and the centre along both. The insets are stored in picture units, and draw derives from them
 * two sets of cut lines, one for the node and one for the picture, which are paired cell by cell.
 */
#include "engine/scene/NineSliceSprite.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/QuadDrawing.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

namespace engine {

NineSliceSprite* NineSliceSprite::create(const std::string& name, CapInsets insets) {
    // A sprite frame of that name is preferred; otherwise the name is loaded as an image and the
    // whole texture becomes the frame.
    SpriteFrame* frame = SpriteFrameCache::shared().getSpriteFrameByName(name);
    if (!frame) {
        Texture* texture = TextureCache::shared().addImage(name);
        if (!texture) {
            log("NineSliceSprite::create no picture %s", name.c_str());
            return nullptr;
        }
        frame = SpriteFrame::createWithTexture(texture);
    }
    return createWithSpriteFrame(frame, insets);
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrame(SpriteFrame* frame, CapInsets insets) {
    if (!frame) return nullptr;
    return autoreleased(new NineSliceSprite(frame, insets));
}

NineSliceSprite::NineSliceSprite(SpriteFrame* frame, CapInsets insets) : frame_(frame) {
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(frame->getRect().size);
    // Needs frame_ already set, because zero insets are worked out from the picture's size.
    setCapInsets(insets);
}

void NineSliceSprite::setCapInsets(const CapInsets& insets) {
    const Size& picture = frame_->getRect().size;
    if (insets.isZero()) {
        // Zero insets mean equal thirds: a picture 90 wide and 60 high is cut every 30 across and
        // every 20 down.
        insets_ = {picture.width / 3, picture.height / 3, picture.width / 3, picture.height / 3};
    } else {
        insets_ = insets;
    }
}

void NineSliceSprite::draw(Renderer& renderer, const DrawState& state) {
    if (!frame_->getTexture()) return;
    const Size& picture = frame_->getRect().size;
    const Size& size = getContentSize();
    // Caps keep their size unless the size is too small for both; then they share it.
    auto fit = [](float a, float b, float room) {
        float total = a + b;
        // Caps of 30 and 30 in a room of 40 are scaled by 40 / 60 to 20 each, which leaves no
        // middle strip. The test for a positive total prevents a division by zero.
        float k = total > room && total > 0 ? room / total : 1;
        return std::pair{a * k, b * k};
    };
    auto [left, right] = fit(insets_.left, insets_.right, size.width);
    auto [top, bottom] = fit(insets_.top, insets_.bottom, size.height);
    // Columns and rows in node space (y up) and in picture pixels (y down).
    const float xs[4] = {0, left, size.width - right, size.width};
    const float ys[4] = {0, bottom, size.height - top, size.height};
    // These cuts use the stored insets, not the fitted ones, so a shrunken cap still shows its
    // whole part of the picture, squeezed.
    const float px[4] = {0, insets_.left, picture.width - insets_.right, picture.width};
    // Runs from the picture's height down to 0 because row 0 is the bottom row in node space.
    const float py[4] = {picture.height, picture.height - insets_.bottom, insets_.top, 0};
    Color4B color = quad::vertexColor(state);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Drops cells with no area, such as the middle column when the two side caps fill the
            // width.
            if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
            const Vec2 corners[4] = {
                {xs[col], ys[row]}, {xs[col + 1], ys[row]}, {xs[col], ys[row + 1]}, {xs[col + 1], ys[row + 1]}};
            // The corner order must match corners above, or the picture would be twisted within
            // the cell.
            const Vec2 uv[4] = {frame_->texCoordAt(px[col], py[row]), frame_->texCoordAt(px[col + 1], py[row]),
                                frame_->texCoordAt(px[col], py[row + 1]), frame_->texCoordAt(px[col + 1], py[row + 1])};
            quad::draw(renderer, frame_->getTexture(), state, corners, uv, color);
        }
    }
}

}  // namespace engine
