#pragma once
// A picture: a whole texture, a rectangle of one, or a sprite frame from a sheet.
// Drawn as one textured quad tinted by the displayed colour, with the displayed
// opacity as vertex alpha. Anchor at the centre by default.
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class Sprite : public Node {
public:
    // A sprite with no picture (draws nothing; subclasses that draw themselves).
    static Sprite* create();
    // From a picture file through the texture cache; nullptr when it cannot be loaded.
    [[nodiscard]] static Sprite* create(const std::string& fileName);
    // From the sprite-frame cache; nullptr (with a log line) when there is no such frame.
    [[nodiscard]] static Sprite* createWithSpriteFrameName(const std::string& frameName);
    [[nodiscard]] static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    [[nodiscard]] static Sprite* createWithTexture(Texture* texture);
    [[nodiscard]] static Sprite* createWithTexture(Texture* texture, const Rect& rect);
    // A frame of that name when the cache has one, else the file of that name.
    [[nodiscard]] static Sprite* createFromFrameOrFile(const std::string& name);
    Sprite();
    const char* getTypeName() const override { return "Sprite"; }

    // Shows another picture; the content size becomes the frame's untrimmed size.
    void setSpriteFrame(SpriteFrame* frame);
    // False (picture unchanged) when there is no frame of that name.
    bool setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    Texture* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }
    // Shows the whole texture (or nothing for nullptr).
    void setTexture(Texture* texture);

    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    void setFlippedX(bool flip) { flipX_ = flip; }
    void setFlippedY(bool flip) { flipY_ = flip; }
    BlendMode getBlendMode() const { return blend_; }
    void setBlendMode(BlendMode blend) { blend_ = blend; }

    void draw(Renderer& renderer, const DrawState& state) override;

private:
    RefPtr<SpriteFrame> frame_;
    bool flipX_ = false, flipY_ = false;
    BlendMode blend_ = BlendMode::Normal;
};

}  // namespace engine
