#pragma once
// A texture that lives on an SDL renderer. The renderer may go first (the caches can
// outlive a window): SDL frees its textures with it, so the texture then only forgets
// its handle instead of freeing it again.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Color.h"
#include "engine/render/ClearTiles.h"
#include "engine/render/OpacityRuns.h"
#include "engine/render/QuadFiller.h"
#include "engine/scene/Renderer.h"

struct SDL_Texture;

namespace engine {

class SdlTexture : public Texture {
public:
    // Takes ownership of `texture`; `rendererAlive` expires when its renderer is destroyed.
    // `texels` (width x height ARGB words, top row first) tell where the picture is
    // opaque; they are kept only when `keepTexels`, for drawing it without SDL (see
    // QuadFiller). Without texels nothing counts as opaque.
    SdlTexture(SDL_Texture* texture, int width, int height, std::weak_ptr<void> rendererAlive,
               std::vector<uint32_t> texels = {}, bool keepTexels = false);
    ~SdlTexture() override;
    // nullptr once the renderer is gone.
    SDL_Texture* handle() const { return rendererAlive_.expired() ? nullptr : texture_; }
    // Different for every texture ever made (never 0), so a new picture that takes the
    // memory of a freed one is still told apart from it.
    uint64_t serial() const { return serial_; }

    // True when every pixel of the rectangle (texels, top left origin) has full alpha, so
    // it may be copied without blending: a background cut from a sheet of cut-outs.
    bool isOpaqueIn(int x, int y, int w, int h) const { return runs_ && runs_->isOpaque(x, y, w, h); }

    // The picture's own pixels, or an empty image when they were not kept.
    ArgbImage texels();
    // One frame of them (texels, top left origin) copied out of the sheet once, so a
    // turned sprite reads rows that lie close together; empty as texels() is.
    ArgbImage framePixels(int x, int y, int w, int h);
    // Where that frame (or, for the whole picture's rectangle, the picture) is clear, for
    // the quad filler; nullptr without texels, or when too little of it is clear to pay.
    const ClearTiles* clearTiles(int x, int y, int w, int h);
    // Its rows as runs of clear, opaque and see-through texels; nullptr without texels.
    const OpacityRuns* opacityRuns() const { return runs_.get(); }

    // Colour and alpha modulation and blend mode for the next draw of this texture; SDL is
    // only called when they change (the handle must be alive). `blendMode` is an SDL_BlendMode.
    void setDrawState(Color4B modulation, int blendMode);

private:
    SDL_Texture* texture_;
    uint64_t serial_;
    std::weak_ptr<void> rendererAlive_;
    Color4B modulation_{255, 255, 255, 255};
    int blendMode_ = -1;  // not set yet
    std::unique_ptr<OpacityRuns> runs_;
    struct Frame {
        std::vector<uint32_t> pixels;       // empty for the whole picture
        std::unique_ptr<ClearTiles> clear;  // made when first asked for
        bool clearKnown = false;
    };
    Frame* frame(int x, int y, int w, int h);

    std::vector<uint32_t> texels_;                // kept only when asked for
    std::unordered_map<uint64_t, Frame> frames_;  // framePixels() copies and their clear tiles
};

}  // namespace engine
