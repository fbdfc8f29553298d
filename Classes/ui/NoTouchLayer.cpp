/*
 * Blocks touches and the back key for whatever lies beneath, and paints its own fill. The wanted
 * colour is kept in fill_ and the base layer is made opaque white; draw joins the two only for the
 * layer's own painting. Entering the scene installs the key rule that later calls closeByBackKey.
 */
#include "Classes/ui/NoTouchLayer.h"

#include "Classes/ui/DialogKeys.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/Director.h"

NoTouchLayer::NoTouchLayer(const engine::Color4B& color)
    : engine::LayerColor({255, 255, 255, 255}, engine::Director::shared().getVisibleSize()), fill_(color) {
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
}

NoTouchLayer* NoTouchLayer::create(const engine::Color4B& color) {
    return engine::autoreleased(new NoTouchLayer(color));
}

// The layer covers the whole visible screen, so every touch starts on it.
bool NoTouchLayer::onTouchBegan(engine::Touch&) {
    return true;
}

void NoTouchLayer::draw(engine::Renderer& renderer, const engine::DrawState& state) {
    if (fill_.a == 0) return;
    // Scales two 0-255 values: an inherited opacity of 128 with a fill of 180 gives 23040 / 255 =
    // 90. The product is computed as int, so it does not overflow.
    auto times = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a * b / 255); };
    engine::DrawState fill = state;
    fill.opacity = times(state.opacity, fill_.a);
    fill.color = {times(state.color.r, fill_.r), times(state.color.g, fill_.g), times(state.color.b, fill_.b)};
    engine::LayerColor::draw(renderer, fill);
}

void NoTouchLayer::enterEngine() {
    engine::LayerColor::enterEngine();
    // Repeated on each entry, which puts the rule back in front of delegates registered since.
    DialogKeys::install();
}

bool NoTouchLayer::closeByBackKey() {
    if (backKeyAction_) {
        auto action = backKeyAction_;  // the action may clear or replace it
        action();
    }
    // True even with no action set, so the key stops here.
    return true;
}
