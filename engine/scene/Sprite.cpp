/*
 * Holds one sprite frame and draws it as a textured quad. The factories that take a picture narrow
 * their source down to a frame and end in setSpriteFrame(), which also sets the content size;
 * draw() then places the trimmed picture inside that size.
 */
#include "engine/scene/Sprite.h"

#include "engine/core/Log.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/QuadDrawing.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

namespace engine {

Sprite* Sprite::create() {
    return autoreleased(new Sprite());
}

Sprite* Sprite::create(const std::string& fileName) {
    Texture* texture = TextureCache::shared().addImage(fileName);
    if (!texture) {
        log("Sprite::create no picture %s", fileName.c_str());
        return nullptr;
    }
    return createWithTexture(texture);
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::shared().getSpriteFrameByName(frameName);
    if (!frame) {
        log("Sprite::createWithSpriteFrameName no frame %s", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    Sprite* sprite = create();
    sprite->setSpriteFrame(frame);
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    if (!texture) return nullptr;
    return createWithSpriteFrame(SpriteFrame::createWithTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    if (!texture) return nullptr;
    return createWithSpriteFrame(SpriteFrame::create(texture, rect));
}

Sprite* Sprite::createFromFrameOrFile(const std::string& name) {
    // The cache is asked directly, so falling back to a file does not write the "no frame" line of
    // createWithSpriteFrameName().
    if (SpriteFrame* frame = SpriteFrameCache::shared().getSpriteFrameByName(name)) return createWithSpriteFrame(frame);
    return create(name);
}

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // The reference held here keeps a frame made on the spot alive after the autorelease pool
    // drains. A null frame gives an empty size, and draw() then skips the sprite.
    frame_ = frame;
    setContentSize(frame ? frame->getOriginalSize() : Size{});
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::shared().getSpriteFrameByName(frameName);
    if (!frame) {
        log("Sprite::setSpriteFrame no frame %s", frameName.c_str());
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

void Sprite::setTexture(Texture* texture) {
    setSpriteFrame(texture ? SpriteFrame::createWithTexture(texture) : nullptr);
}

void Sprite::draw(Renderer& renderer, const DrawState& state) {
    if (!frame_ || !frame_->getTexture()) return;
    const Size& content = getContentSize();
    const Rect& rect = frame_->getRect();
    float w = rect.size.width, h = rect.size.height;
    // The trimmed picture sits where it was cut from, shifted by the frame's offset.
    float x0 = (content.width - w) / 2 + frame_->getOffset().x;
    float y0 = (content.height - h) / 2 + frame_->getOffset().y;
    Vec2 corners[4] = {{x0, y0}, {x0 + w, y0}, {x0, y0 + h}, {x0 + w, y0 + h}};
    for (Vec2& c : corners) {
        // Mirrors about the middle of the untrimmed size, so the trim margins swap sides too: x
        // from 30 to 90 in a width of 100 becomes 70 to 10. The texture coordinates stay with
        // their corners, which turns the picture over.
        if (flipX_) c.x = content.width - c.x;
        if (flipY_) c.y = content.height - c.y;
    }
    // Same order as the corners: bottom left, bottom right, top left, top right. Picture y counts
    // down from the top, so the bottom corners use h.
    const Vec2 uv[4] = {frame_->texCoordAt(0, h), frame_->texCoordAt(w, h), frame_->texCoordAt(0, 0),
                        frame_->texCoordAt(w, 0)};
    quad::draw(renderer, frame_->getTexture(), state, corners, uv, quad::vertexColor(state), blend_);
}

}  // namespace engine
