/*
 * Draws the left part of a sprite's current frame in proportion to a percentage. The sprite serves
 * only as a source of frame, colour and blend mode, read afresh on each draw, while the content
 * size is copied once in the constructor.
 */
#include "engine/scene/ProgressBar.h"

#include <algorithm>

#include "engine/scene/Autorelease.h"
#include "engine/scene/QuadDrawing.h"

namespace engine {

ProgressBar* ProgressBar::create(Sprite* sprite) {
    if (!sprite) return nullptr;
    return autoreleased(new ProgressBar(sprite));
}

ProgressBar::ProgressBar(Sprite* sprite) : sprite_(sprite) {
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(sprite->getContentSize());
}

void ProgressBar::setPercentage(float percent) {
    percent_ = std::clamp(percent, 0.0f, 100.0f);
}

void ProgressBar::draw(Renderer& renderer, const DrawState& state) {
    SpriteFrame* frame = sprite_->getSpriteFrame();
    if (!frame || !frame->getTexture() || percent_ <= 0) return;
    const Size& content = getContentSize();
    const Rect& rect = frame->getRect();
    float w = rect.size.width * percent_ / 100, h = rect.size.height;
    // Centred with the full frame width, not w, so the left edge stays put as the bar fills:
    // content 120 and frame 100 give 10 at 25% and at 80%, before the frame's offset.
    float x0 = (content.width - rect.size.width) / 2 + frame->getOffset().x;
    float y0 = (content.height - h) / 2 + frame->getOffset().y;
    const Vec2 corners[4] = {{x0, y0}, {x0 + w, y0}, {x0, y0 + h}, {x0 + w, y0 + h}};
    // Frame coordinates run downwards, so the bottom corners take h.
    const Vec2 uv[4] = {frame->texCoordAt(0, h), frame->texCoordAt(w, h), frame->texCoordAt(0, 0),
                        frame->texCoordAt(w, 0)};
    DrawState tinted = state;
    tinted.color = {static_cast<uint8_t>(state.color.r * sprite_->getColor().r / 255),
                    static_cast<uint8_t>(state.color.g * sprite_->getColor().g / 255),
                    static_cast<uint8_t>(state.color.b * sprite_->getColor().b / 255)};
    quad::draw(renderer, frame->getTexture(), tinted, corners, uv, quad::vertexColor(tinted), sprite_->getBlendMode());
}

}  // namespace engine
