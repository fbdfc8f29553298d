#pragma once
// A picture's rows cut into runs of clear, opaque and see-through texels, so an upright
// copy at one texel a pixel skips what is clear, moves what is opaque as whole rows of
// memory and blends only the rest: the software canvas's copier for sprites and text,
// most of whose area is one or the other.
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/render/QuadFiller.h"

namespace engine {

class OpacityRuns {
public:
    explicit OpacityRuns(const ArgbImage& texels);

    // True when every texel of the rectangle has full alpha, so it may be copied without
    // blending; false for a rectangle not inside the picture.
    bool isOpaque(int x, int y, int w, int h) const;

    // Copies the texels (sx, sy, w, h) with their top left at pixel (dx, dy), blending
    // what is see-through over the target; only pixels inside `clip` change. A tint
    // multiplies every texel first (as the quad filler tints), so only clear texels are
    // skipped and every other one is blended.
    void copy(const ArgbImage& texels, int sx, int sy, int w, int h, const ArgbImage& target, const PixelClip& clip,
              int dx, int dy, Color4B tint = {255, 255, 255, 255}) const;

private:
    enum Kind : uint8_t { Clear, Opaque, SeeThrough };
    struct Run {
        int begin;  // first texel of the run; it lasts until the next run's begin
        Kind kind;
    };
    // The run of `row` holding column `x` (the row's last one for x past its end).
    const Run* runAt(int row, int x) const;
    static void blendTinted(const uint32_t* texels, uint32_t* pixels, int count, Color4B tint);

    static constexpr int kBucket = 32;  // columns a bucket

    std::vector<Run> runs_;           // all rows' runs, each row ending with a sentinel
    std::vector<uint32_t> rowStart_;  // index of each row's first run
    // For each row and each kBucket columns, the run holding the bucket's first column:
    // a sheet's rows cross many frames, so finding a column's run would otherwise search.
    size_t bucketsPerRow_;
    std::vector<uint32_t> bucketRun_;
};

}  // namespace engine
