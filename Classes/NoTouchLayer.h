#pragma once
// A full-screen colour layer that takes every touch starting on it (priority -256,
// swallowing), so nothing beneath it can be touched; the base of most pop-up screens.
// Dimmed backdrops use (0, 0, 0, 180); the message dialog is fully transparent.
#include "engine/core/Color.h"
#include "engine/scene/LayerColor.h"

class NoTouchLayer : public engine::LayerColor {
public:
    static constexpr int kTouchPriority = -256;
    // Autoreleased; nullptr when the layer cannot be set up.
    static NoTouchLayer* create(const engine::Color4B& color);
    const char* getTypeName() const override { return "NoTouchLayer"; }

    bool onTouchBegan(engine::Touch& touch) override;

protected:
    explicit NoTouchLayer(const engine::Color4B& color);
};
