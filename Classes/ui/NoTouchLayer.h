#pragma once
// A full-screen colour layer that takes every touch starting on it (priority -256,
// swallowing), so nothing beneath it can be touched; the base of most pop-up screens.
// Dimmed backdrops use (0, 0, 0, 180); the message dialog is fully transparent.
//
// The colour paints only the fill: the layer's own colour and opacity stay white and
// 255, because an engine node's colour and opacity cascade to its children and would
// darken and fade the pop-up on top of it.
//
// The back key: as it blocks the touches beneath, a pop-up also keeps the back key from
// the screen beneath while it is the topmost one. It runs its back action when one is
// set (the owner's close), or a subclass closes itself in closeByBackKey.
#include <functional>

#include "Classes/ui/DialogKeyHandler.h"
#include "engine/core/Color.h"
#include "engine/scene/LayerColor.h"

class NoTouchLayer : public engine::LayerColor, public DialogKeyHandler {
public:
    static constexpr int kTouchPriority = -256;
    // Autoreleased; nullptr when the layer cannot be set up.
    static NoTouchLayer* create(const engine::Color4B& color);
    const char* getTypeName() const override { return "NoTouchLayer"; }

    bool onTouchBegan(engine::Touch& touch) override;
    const engine::Color4B& getFillColor() const { return fill_; }
    void draw(engine::Renderer& renderer, const engine::DrawState& state) override;

    // What the back key does while this pop-up is the topmost one; nothing when unset.
    void setBackKeyAction(std::function<void()> action) { backKeyAction_ = std::move(action); }
    bool closeByBackKey() override;

protected:
    explicit NoTouchLayer(const engine::Color4B& color);
    void enterEngine() override;

private:
    engine::Color4B fill_;
    std::function<void()> backKeyAction_;
};
