#pragma once
// Where a picture is wholly clear, by tiles of 8 x 8 texels, so the quad filler can step
// over the stretches of a turned sprite's rows that read only clear texels (the middle of
// a ring of lights, the corners around a star) instead of blending nothing into every
// pixel: a clear texel leaves the pixel as it was in either blending, tinted or not.
#include <cstdint>
#include <vector>

#include "engine/render/QuadFiller.h"

namespace engine {

class ClearTiles {
public:
    static constexpr int kTile = 8;  // texels a side

    explicit ClearTiles(const ArgbImage& texels);

    // True when every texel of the rectangle (inclusive texel bounds, inside the picture)
    // has alpha 0.
    bool allClear(int u0, int v0, int u1, int v1) const;
    // True when some tile the rectangle touches is wholly clear (false outside the picture).
    bool anyClear(int u0, int v0, int u1, int v1) const;
    // The share of tiles that are wholly clear, 0..1.
    double clearShare() const;

private:
    // Tiles with ink among those the rectangle touches, and how many it touches; -1 outside.
    int inkedTiles(int u0, int v0, int u1, int v1, int& touched) const;

    int tilesWide_, tilesHigh_;
    // Summed counts of tiles holding some ink, (tilesWide_ + 1) x (tilesHigh_ + 1).
    std::vector<int32_t> inked_;
};

}  // namespace engine
