#pragma once
// One picture inside a texture (a sheet): where it is, whether it is stored turned,
// and how it sits in its untrimmed size.
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Renderer.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // `rect`: pixels from the texture's top left; width and height are the picture's
    // own (unturned). `rotated`: the picture is stored turned 90 degrees clockwise, so it
    // covers rect.height x rect.width pixels of the texture. `offset`: the centre of the
    // trimmed picture from the centre of the untrimmed one, y up. `originalSize`: the
    // untrimmed size (the sprite's content size).
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated = false, const Vec2& offset = {},
                               const Size& originalSize = {});
    // The whole texture as one picture.
    static SpriteFrame* createWithTexture(Texture* texture);

    Texture* getTexture() const { return texture_.get(); }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }
    // Texture coordinates (0..1, top left origin) of a point of the picture given in
    // pixels from the picture's top left, taking the stored turn into account.
    Vec2 texCoordAt(float pictureX, float pictureY) const;

private:
    SpriteFrame(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);
    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace engine
