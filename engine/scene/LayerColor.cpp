/*
 * Draws a layer as one untextured quad whose four vertex colours carry either the plain fill or
 * the gradient. A plain layer stores its colour in the node's own colour and opacity, while a
 * gradient keeps its two colours in separate fields and leaves the node white.
 */
#include "engine/scene/LayerColor.h"

#include "engine/scene/Autorelease.h"
#include "engine/scene/Director.h"
#include "engine/scene/QuadDrawing.h"

namespace engine {

LayerColor* LayerColor::create(const Color4B& color) {
    return autoreleased(new LayerColor(color, Director::shared().getVisibleSize()));
}

LayerColor* LayerColor::create(const Color4B& color, const Size& size) {
    return autoreleased(new LayerColor(color, size));
}

LayerColor* LayerColor::createGradient(const Color4B& bottom, const Color4B& top) {
    // White at full opacity leaves the gradient colours untinted; a later setColor or setOpacity
    // still multiplies into them.
    auto* layer = create(Color4B{255, 255, 255, 255});
    layer->gradient_ = true;
    layer->bottom_ = bottom;
    layer->top_ = top;
    return layer;
}

LayerColor::LayerColor(const Color4B& color, const Size& size) {
    setContentSize(size);
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
}

void LayerColor::draw(Renderer& renderer, const DrawState& state) {
    const Size& size = getContentSize();
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
    const Vec2 uv[4] = {};
    Color4B bottom = quad::vertexColor(state, gradient_ ? bottom_ : Color4B{});
    Color4B top = quad::vertexColor(state, gradient_ ? top_ : Color4B{});
    // Same order as corners: the two bottom ones first, then the two top ones.
    const Color4B colors[4] = {bottom, bottom, top, top};
    quad::drawColored(renderer, nullptr, state, corners, uv, colors);
}

}  // namespace engine
