#pragma once
// A full-screen colour layer that takes every touch starting on it (priority -256,
// swallowing), so nothing beneath it can be touched; the base of most pop-up screens.
// Dimmed backdrops use (0, 0, 0, 180); the message dialog is fully transparent.
//
// The colour paints only the fill: the layer's own colour and opacity stay white and
// 255, because an engine node's colour and opacity cascade to its children and would
// darken and fade the pop-up on top of it.
#include "engine/core/Color.h"
#include "engine/scene/LayerColor.h"

class NoTouchLayer : public engine::LayerColor {
public:
    static constexpr int kTouchPriority = -256;
    // Autoreleased; nullptr when the layer cannot be set up.
    static NoTouchLayer* create(const engine::Color4B& color);
    const char* getTypeName() const override { return "NoTouchLayer"; }

    bool onTouchBegan(engine::Touch& touch) override;
    const engine::Color4B& getFillColor() const { return fill_; }
    void draw(engine::Renderer& renderer, const engine::DrawState& state) override;

protected:
    explicit NoTouchLayer(const engine::Color4B& color);

private:
    engine::Color4B fill_;
};
