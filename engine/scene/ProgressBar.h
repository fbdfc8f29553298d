#pragma once
// A horizontal bar that fills from the left: the picture of a sprite shown up to the
// percentage of its width (0 to 100). Anchor at the centre; the content size is the
// sprite's.
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

class ProgressBar : public Node {
public:
    // nullptr when the sprite is null.
    [[nodiscard]] static ProgressBar* create(Sprite* sprite);
    const char* getTypeName() const override { return "ProgressBar"; }

    // Clamped to 0..100.
    void setPercentage(float percent);
    float getPercentage() const { return percent_; }
    Sprite* getSprite() const { return sprite_.get(); }

    void draw(Renderer& renderer, const DrawState& state) override;

private:
    explicit ProgressBar(Sprite* sprite);
    RefPtr<Sprite> sprite_;
    float percent_ = 0;
};

}  // namespace engine
