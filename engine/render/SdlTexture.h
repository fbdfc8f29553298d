#pragma once
// A texture that lives on an SDL renderer. The renderer may go first (the caches can
// outlive a window): SDL frees its textures with it, so the texture then only forgets
// its handle instead of freeing it again.
#include <memory>

#include "engine/scene/Renderer.h"

struct SDL_Texture;

namespace engine {

class SdlTexture : public Texture {
public:
    // Takes ownership of `texture`; `rendererAlive` expires when its renderer is destroyed.
    SdlTexture(SDL_Texture* texture, int width, int height, std::weak_ptr<void> rendererAlive);
    ~SdlTexture() override;
    // nullptr once the renderer is gone.
    SDL_Texture* handle() const { return rendererAlive_.expired() ? nullptr : texture_; }

private:
    SDL_Texture* texture_;
    std::weak_ptr<void> rendererAlive_;
};

}  // namespace engine
