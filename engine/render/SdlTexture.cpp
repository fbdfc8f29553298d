#include "engine/render/SdlTexture.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

SdlTexture::SdlTexture(SDL_Texture* texture, int width, int height, std::weak_ptr<void> rendererAlive,
                       const uint8_t* rgba, std::vector<uint32_t> texels)
    : Texture(width, height), texture_(texture), rendererAlive_(std::move(rendererAlive)), texels_(std::move(texels)) {
    if (!rgba) return;
    const size_t words = (static_cast<size_t>(width) + 63) / 64;
    std::vector<uint64_t> bits(words * height, 0);
    bool all = true;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] == 255)
                bits[y * words + x / 64] |= uint64_t{1} << (x % 64);
            else
                all = false;
        }
    opacity_ = all ? Opacity::Opaque : Opacity::Mixed;
    if (!all) opaqueBits_ = std::move(bits);
}

SdlTexture::~SdlTexture() {
    if (!rendererAlive_.expired()) SDL_DestroyTexture(texture_);
}

bool SdlTexture::isOpaqueIn(int x, int y, int w, int h) {
    if (opacity_ != Opacity::Mixed) return opacity_ == Opacity::Opaque;
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > pixelWidth() || y + h > pixelHeight()) return false;
    const uint64_t key = uint64_t(x) << 48 | uint64_t(y) << 32 | uint64_t(w) << 16 | uint64_t(h);
    auto known = opaqueRects_.find(key);
    if (known != opaqueRects_.end()) return known->second;
    const size_t words = (static_cast<size_t>(pixelWidth()) + 63) / 64;
    bool opaque = true;
    for (int row = y; row < y + h && opaque; ++row)
        for (int col = x; col < x + w; ++col)
            if (!(opaqueBits_[row * words + col / 64] >> (col % 64) & 1)) {
                opaque = false;
                break;
            }
    opaqueRects_.emplace(key, opaque);
    return opaque;
}

ArgbImage SdlTexture::texels() {
    if (texels_.size() != static_cast<size_t>(pixelWidth()) * pixelHeight()) return {};
    return {texels_.data(), pixelWidth(), pixelHeight(), pixelWidth()};
}

ArgbImage SdlTexture::framePixels(int x, int y, int w, int h) {
    const ArgbImage whole = texels();
    if (!whole.pixels || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > whole.width || y + h > whole.height) return {};
    if (w == whole.width && h == whole.height) return whole;
    const uint64_t key = uint64_t(x) << 48 | uint64_t(y) << 32 | uint64_t(w) << 16 | uint64_t(h);
    std::vector<uint32_t>& frame = frames_[key];
    if (frame.empty()) {
        frame.resize(static_cast<size_t>(w) * h);
        for (int row = 0; row < h; ++row)
            std::copy_n(whole.pixels + static_cast<size_t>(y + row) * whole.pitch + x, w, frame.data() + row * w);
    }
    return {frame.data(), w, h, w};
}

const OpacityRuns* SdlTexture::opacityRuns() {
    if (!runs_) {
        const ArgbImage whole = texels();
        if (!whole.pixels) return nullptr;
        runs_ = std::make_unique<OpacityRuns>(whole);
    }
    return runs_.get();
}

void SdlTexture::setDrawState(Color4B modulation, int blendMode) {
    if (modulation.r != modulation_.r || modulation.g != modulation_.g || modulation.b != modulation_.b)
        SDL_SetTextureColorMod(texture_, modulation.r, modulation.g, modulation.b);
    if (modulation.a != modulation_.a) SDL_SetTextureAlphaMod(texture_, modulation.a);
    modulation_ = modulation;
    if (blendMode != blendMode_) {
        SDL_SetTextureBlendMode(texture_, static_cast<SDL_BlendMode>(blendMode));
        blendMode_ = blendMode;
    }
}

}  // namespace engine
