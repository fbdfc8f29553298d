#pragma once
// The red strike-through across an old price: a 6-wide line of `width` through
// `centre`, drawn from (centre.x - width / 2) to (centre.x + width / 2).
#include "engine/scene/LineNode.h"
#include "engine/scene/Sprite.h"

class DelLineSprite : public engine::Sprite {
public:
    static constexpr float kLineWidth = 6;

    static DelLineSprite* makewithPointArray(const engine::Vec2& centre, float width);
    const char* getTypeName() const override { return "DelLineSprite"; }
    const engine::Vec2& getCentre() const { return centre_; }
    float getWidth() const { return width_; }
    const std::vector<engine::Vec2>& getDrawnPoints() const { return line_->getPoints(); }

private:
    DelLineSprite() = default;

    engine::Vec2 centre_;
    float width_ = 0;
    engine::LineNode* line_ = nullptr;  // a child, kept by the scene graph
};
