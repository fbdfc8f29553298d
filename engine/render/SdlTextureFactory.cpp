/*
 * Turns image files and RGBA8 buffers into SdlTexture objects. loadTexture() decodes a file to
 * packed RGBA8 and hands it to createTexture(), which converts it to ARGB words, uploads those and
 * then moves them into the new texture. The factory only watches its renderer through a weak
 * pointer, so a call after the renderer's end fails instead of using a dead handle.
 */
#include "engine/render/SdlTextureFactory.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/SdlTexture.h"

namespace engine {

SdlTextureFactory::SdlTextureFactory(SDL_Renderer* renderer, std::weak_ptr<void> rendererAlive)
    : renderer_(renderer), rendererAlive_(std::move(rendererAlive)) {
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

// The output arguments are written only once loading and conversion have both succeeded; on
// failure they keep their old values.
bool SdlTextureFactory::decodeImage(const std::string& fullPath, int& width, int& height, std::vector<uint8_t>& rgba) {
    SDL_Surface* loaded = IMG_Load(fullPath.c_str());
    if (!loaded) {
        log("SdlTextureFactory::loadTexture cannot read %s: %s", fullPath.c_str(), IMG_GetError());
        return false;
    }
    // RGBA32 names a byte order, so red comes first in memory on little and big endian machines
    // alike, whatever format the file had.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!converted) {
        log("SdlTextureFactory::loadTexture cannot convert %s: %s", fullPath.c_str(), SDL_GetError());
        return false;
    }
    width = converted->w;
    height = converted->h;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    SDL_LockSurface(converted);
    // Copied row by row because a surface's pitch may exceed width * 4, while the result has no
    // padding between rows.
    for (int y = 0; y < height; ++y)
        std::memcpy(rgba.data() + static_cast<size_t>(y) * width * 4,
                    static_cast<const uint8_t*>(converted->pixels) + static_cast<size_t>(y) * converted->pitch,
                    static_cast<size_t>(width) * 4);
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return true;
}

Texture* SdlTextureFactory::loadTexture(const std::string& fullPath) {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    if (!decodeImage(fullPath, width, height, rgba)) return nullptr;
    return createTexture(width, height, rgba.data());
}

Texture* SdlTextureFactory::createTexture(int width, int height, const uint8_t* rgba) {
    // Checked before renderer_ is used, since that raw pointer dangles once the renderer is
    // destroyed.
    if (rendererAlive_.expired()) {
        log("SdlTextureFactory::createTexture the renderer is gone");
        return nullptr;
    }
    if (width <= 0 || height <= 0 || !rgba) {
        log("SdlTextureFactory::createTexture empty picture %d x %d", width, height);
        return nullptr;
    }
    // ARGB8888: the layout SDL's renderers and blitters handle natively.
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) {
        log("SdlTextureFactory::createTexture %d x %d failed: %s", width, height, SDL_GetError());
        return nullptr;
    }
    std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
    // The bytes 10 20 30 FF (hex) become the word 0xFF102030. The caller's buffer is only read
    // here and may be freed after the call.
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, width * 4, SDL_PIXELFORMAT_ARGB8888, argb.data(),
                      width * 4);
    SDL_UpdateTexture(texture, nullptr, argb.data(), width * 4);
    // Pictures are drawn scaled (letterboxing, high-DPI): smooth them where the backend can.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    // The words are moved only after the upload has read them.
    return new SdlTexture(texture, width, height, rendererAlive_, std::move(argb), keepsTexels_);
}

}  // namespace engine
