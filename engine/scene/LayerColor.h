#pragma once
// A layer filled with one colour (the node's colour and opacity), or with a vertical
// gradient from a bottom colour to a top colour. The size is the visible size unless set.
#include "engine/core/Color.h"
#include "engine/scene/Layer.h"

namespace engine {

class LayerColor : public Layer {
public:
    // The colour's alpha becomes the node's opacity.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, const Size& size);
    // A vertical gradient, bottom colour to top colour (alphas included).
    static LayerColor* createGradient(const Color4B& bottom, const Color4B& top);
    const char* getTypeName() const override { return "LayerColor"; }

    bool isGradient() const { return gradient_; }
    void draw(Renderer& renderer, const DrawState& state) override;

protected:
    LayerColor(const Color4B& color, const Size& size);

private:
    bool gradient_ = false;
    Color4B bottom_, top_;
};

}  // namespace engine
