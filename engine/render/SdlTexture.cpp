#include "engine/render/SdlTexture.h"

#include <SDL.h>

namespace engine {

SdlTexture::SdlTexture(SDL_Texture* texture, int width, int height, std::weak_ptr<void> rendererAlive)
    : Texture(width, height), texture_(texture), rendererAlive_(std::move(rendererAlive)) {}

SdlTexture::~SdlTexture() {
    if (!rendererAlive_.expired()) SDL_DestroyTexture(texture_);
}

}  // namespace engine
