#include "Classes/NoTouchLayer.h"

#include "engine/scene/Autorelease.h"
#include "engine/scene/Director.h"

NoTouchLayer::NoTouchLayer(const engine::Color4B& color)
    : engine::LayerColor(color, engine::Director::shared().getVisibleSize()) {
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
}

NoTouchLayer* NoTouchLayer::create(const engine::Color4B& color) {
    return engine::autoreleased(new NoTouchLayer(color));
}

// The layer covers the whole visible screen, so every touch starts on it.
bool NoTouchLayer::onTouchBegan(engine::Touch&) { return true; }
