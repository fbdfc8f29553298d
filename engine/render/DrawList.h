#pragma once
// One frame's drawing as the backend received it, already in output pixels: each draw's
// picture, blending, clip, corners and triangles. A window that redraws only what
// changed keeps the last frame's list, compares the new one with it, and replays the new
// one inside the parts where the two differ.
//
// Why that is exact: a pixel's final colour depends only on the draws that may touch it,
// in their order. Matching equal draws of the two frames in order (a draw equal to one
// of the frame before, byte for byte, with the same picture) leaves some draws of either
// frame unmatched; a pixel none of the unmatched ones may touch is touched by the same
// draws in the same order in both frames, so it has not changed. Pictures never change
// once made; each has a serial number of its own, so a new picture that happens to take
// the memory of a freed one still counts as different.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/DamageRegion.h"
#include "engine/render/PixelRect.h"
#include "engine/scene/Renderer.h"

namespace engine {

// A corner in output pixels, laid out as SDL_Vertex (the backend copies them as they are).
struct PixelVertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};

class DrawList {
public:
    struct Draw {
        Texture* texture;        // nullptr: solid colour; held until releaseTextures()
        uint64_t textureSerial;  // 0 for solid colour
        BlendMode blend;
        PixelRect clip;    // the clip it is drawn in
        PixelRect bounds;  // every pixel it may change, inside the clip
        uint32_t firstVertex, vertexCount, firstIndex, indexCount;
        uint64_t hash;  // of all the above but the bounds and the texture pointer
    };

    void clear();
    // Appends one draw; `vertices` in output pixels. A draw whose bounds miss the clip is
    // kept out: it changes no pixel.
    void add(Texture* texture, uint64_t textureSerial, BlendMode blend, const PixelRect& clip,
             const PixelVertex* vertices, size_t vertexCount, const uint16_t* indices, size_t indexCount);
    size_t size() const { return draws_.size(); }
    const Draw& operator[](size_t i) const { return draws_[i]; }
    const PixelVertex* vertices(const Draw& draw) const { return vertices_.data() + draw.firstVertex; }
    const uint16_t* indices(const Draw& draw) const { return indices_.data() + draw.firstIndex; }
    // Drops the references to this frame's pictures; serials stay for the comparison.
    void releaseTextures();

    // Whether draw `i` of this list paints every pixel of the rectangle over whatever lies
    // beneath (an opaque copy does).
    using PaintsOver = std::function<bool(size_t i, const PixelRect& rect)>;

    // Adds to `changed` the bounds of every draw of this list or of `before` left
    // unmatched by an in-order matching of equal draws (see above), but for a draw that
    // a later matched draw of its own frame paints over entirely (a sprite wholly behind a
    // picture): what it did is painted over the same way in both frames. `paintsOver`
    // answers for this list's draws; a matched draw of `before` is its partner here.
    void addChangesSince(const DrawList& before, DamageRegion& changed, const PaintsOver& paintsOver = {}) const;

    // The pixels a draw with these corners may touch: their bounding box widened to
    // whole pixels plus one for the rasterisers' rounding, inside `clip`.
    static PixelRect boundsOf(const PixelVertex* vertices, size_t count, const PixelRect& clip);

private:
    bool same(size_t mine, const DrawList& other, size_t theirs) const;

    std::vector<Draw> draws_;
    std::vector<PixelVertex> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<RefPtr<Texture>> held_;
    mutable std::vector<int> partners_, theirPartners_;  // scratch of addChangesSince
};

}  // namespace engine
