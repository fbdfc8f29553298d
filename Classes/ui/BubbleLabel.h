#pragma once
// A short-lived text over a screen ("Not enough coins. Please buy more"): it fades in
// over 0.1 s, stays `duration` seconds, fades out over 0.5 s and is then removed.
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/scene/Node.h"

class BubbleLabel : public engine::Node {
public:
    // Adds the bubble to `parent` at draw order 10 and returns it (the parent keeps it
    // until it removes itself).
    static BubbleLabel* popTipsShadow(const std::string& text, const std::string& fontName, float fontSize,
                                      const engine::Color3B& textColor, const engine::Vec2& shadowV,
                                      const engine::Color3B& shadowColor, engine::Node* parent,
                                      const engine::Vec2& position, float duration);
    const char* getTypeName() const override { return "BubbleLabel"; }
};
