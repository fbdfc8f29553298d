/*
 * Keeps a picture as an SDL texture for SDL's drawing and, on request, as ARGB words for drawing
 * without it. The constructor derives opacity runs from the words before keeping or dropping them.
 * frame() is the step shared by framePixels() and clearTiles(): it checks the rectangle and finds
 * or makes its cache entry, which both then read.
 */
#include "engine/render/SdlTexture.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>

namespace engine {
namespace {
std::atomic<uint64_t> lastSerial{0};
}  // namespace

SdlTexture::SdlTexture(SDL_Texture* texture, int width, int height, std::weak_ptr<void> rendererAlive,
                       std::vector<uint32_t> texels, bool keepTexels)
    : Texture(width, height), texture_(texture), serial_(++lastSerial), rendererAlive_(std::move(rendererAlive)) {
    // With a word count that does not match the size, runs_ stays null and isOpaqueIn() answers
    // false.
    if (texels.size() != static_cast<size_t>(width) * height) return;
    runs_ = std::make_unique<OpacityRuns>(ArgbImage{texels.data(), width, height, width});
    if (keepTexels) texels_ = std::move(texels);
}

SdlTexture::~SdlTexture() {
    if (!rendererAlive_.expired()) SDL_DestroyTexture(texture_);
}

ArgbImage SdlTexture::texels() {
    if (texels_.size() != static_cast<size_t>(pixelWidth()) * pixelHeight()) return {};
    return {texels_.data(), pixelWidth(), pixelHeight(), pixelWidth()};
}

SdlTexture::Frame* SdlTexture::frame(int x, int y, int w, int h) {
    const ArgbImage whole = texels();
    if (!whole.pixels || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > whole.width || y + h > whole.height)
        return nullptr;
    // Sixteen bits each, so rectangles get distinct keys while every value fits: x 64, y 0, w 32,
    // h 32 gives 0x0040000000200020.
    const uint64_t key = uint64_t(x) << 48 | uint64_t(y) << 32 | uint64_t(w) << 16 | uint64_t(h);
    Frame& frame = frames_[key];
    // The whole picture's entry keeps no copy; framePixels() then returns texels() itself.
    if (frame.pixels.empty() && !(w == whole.width && h == whole.height)) {
        frame.pixels.resize(static_cast<size_t>(w) * h);
        for (int row = 0; row < h; ++row)
            std::copy_n(whole.pixels + static_cast<size_t>(y + row) * whole.pitch + x, w,
                        frame.pixels.data() + row * w);
    }
    return &frame;
}

ArgbImage SdlTexture::framePixels(int x, int y, int w, int h) {
    Frame* f = frame(x, y, w, h);
    if (!f) return {};
    if (f->pixels.empty()) return texels();
    return {f->pixels.data(), w, h, w};
}

const ClearTiles* SdlTexture::clearTiles(int x, int y, int w, int h) {
    Frame* f = frame(x, y, w, h);
    if (!f) return nullptr;
    if (!f->clearKnown) {
        // Set even when no tiles are kept, so a frame with too little clear is measured once.
        f->clearKnown = true;
        // Below this share the filler's look for clear stretches costs more than it saves.
        constexpr double kWorthwhileShare = 0.1;
        auto tiles = std::make_unique<ClearTiles>(framePixels(x, y, w, h));
        if (tiles->clearShare() >= kWorthwhileShare) f->clear = std::move(tiles);
    }
    return f->clear.get();
}

void SdlTexture::setDrawState(Color4B modulation, int blendMode) {
    if (modulation.r != modulation_.r || modulation.g != modulation_.g || modulation.b != modulation_.b)
        SDL_SetTextureColorMod(texture_, modulation.r, modulation.g, modulation.b);
    if (modulation.a != modulation_.a) SDL_SetTextureAlphaMod(texture_, modulation.a);
    // These must mirror SDL's state: white is its default for a new texture, while -1 makes the
    // first blend mode go through.
    modulation_ = modulation;
    if (blendMode != blendMode_) {
        SDL_SetTextureBlendMode(texture_, static_cast<SDL_BlendMode>(blendMode));
        blendMode_ = blendMode;
    }
}

}  // namespace engine
