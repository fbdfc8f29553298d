#pragma once
// A texture that lives on an SDL renderer. The renderer may go first (the caches can
// outlive a window): SDL frees its textures with it, so the texture then only forgets
// its handle instead of freeing it again.
#include <memory>

#include "engine/core/Color.h"
#include "engine/scene/Renderer.h"

struct SDL_Texture;

namespace engine {

class SdlTexture : public Texture {
public:
    // Takes ownership of `texture`; `rendererAlive` expires when its renderer is destroyed.
    // `opaque`: every pixel has full alpha, so it may be copied without blending.
    SdlTexture(SDL_Texture* texture, int width, int height, std::weak_ptr<void> rendererAlive, bool opaque = false);
    ~SdlTexture() override;
    // nullptr once the renderer is gone.
    SDL_Texture* handle() const { return rendererAlive_.expired() ? nullptr : texture_; }
    bool isOpaque() const { return opaque_; }

    // Colour and alpha modulation and blend mode for the next draw of this texture; SDL is
    // only called when they change (the handle must be alive). `blendMode` is an SDL_BlendMode.
    void setDrawState(Color4B modulation, int blendMode);

private:
    SDL_Texture* texture_;
    std::weak_ptr<void> rendererAlive_;
    bool opaque_;
    Color4B modulation_{255, 255, 255, 255};
    int blendMode_ = -1;  // not set yet
};

}  // namespace engine
