#include "engine/render/SdlTexture.h"

#include <SDL.h>

namespace engine {

SdlTexture::SdlTexture(SDL_Texture* texture, int width, int height, std::weak_ptr<void> rendererAlive, bool opaque)
    : Texture(width, height), texture_(texture), rendererAlive_(std::move(rendererAlive)), opaque_(opaque) {}

SdlTexture::~SdlTexture() {
    if (!rendererAlive_.expired()) SDL_DestroyTexture(texture_);
}

void SdlTexture::setDrawState(Color4B modulation, int blendMode) {
    if (modulation.r != modulation_.r || modulation.g != modulation_.g || modulation.b != modulation_.b) {
        SDL_SetTextureColorMod(texture_, modulation.r, modulation.g, modulation.b);
    }
    if (modulation.a != modulation_.a) SDL_SetTextureAlphaMod(texture_, modulation.a);
    modulation_ = modulation;
    if (blendMode != blendMode_) {
        SDL_SetTextureBlendMode(texture_, static_cast<SDL_BlendMode>(blendMode));
        blendMode_ = blendMode;
    }
}

}  // namespace engine
