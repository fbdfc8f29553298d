/*
 * Marks the tiles that hold any texel with non-zero alpha, then turns the marks into a summed-area
 * table. Queries round a texel rectangle out to whole tiles and count the inked ones from four
 * table entries, whatever its size.
 */
#include "engine/render/ClearTiles.h"

namespace engine {

// Sizes round up, so a width of 17 gives 3 tiles. The table's extra first row and column stay 0,
// which spares the sums a special case at the edges.
ClearTiles::ClearTiles(const ArgbImage& texels)
    : tilesWide_((texels.width + kTile - 1) / kTile),
      tilesHigh_((texels.height + kTile - 1) / kTile),
      inked_(static_cast<size_t>(tilesWide_ + 1) * (tilesHigh_ + 1), 0) {
    std::vector<uint8_t> inked(static_cast<size_t>(tilesWide_) * tilesHigh_, 0);
    for (int y = 0; y < texels.height; ++y) {
        const uint32_t* row = texels.pixels + static_cast<size_t>(y) * texels.pitch;
        for (int x = 0; x < texels.width; ++x)
            if (row[x] >> 24) inked[static_cast<size_t>(y / kTile) * tilesWide_ + x / kTile] = 1;
    }
    const int stride = tilesWide_ + 1;
    for (int ty = 0; ty < tilesHigh_; ++ty)
        for (int tx = 0; tx < tilesWide_; ++tx)
            inked_[(ty + 1) * stride + tx + 1] = inked[static_cast<size_t>(ty) * tilesWide_ + tx] +
                                                 inked_[ty * stride + tx + 1] + inked_[(ty + 1) * stride + tx] -
                                                 inked_[ty * stride + tx];
}

// The upper tile bounds are exclusive: texels 5 to 9 span tiles 0 and 1, so tx0 is 0 and tx1 is 2.
int ClearTiles::inkedTiles(int u0, int v0, int u1, int v1, int& touched) const {
    if (u0 < 0 || v0 < 0 || u0 > u1 || v0 > v1) return -1;
    const int tx0 = u0 / kTile, ty0 = v0 / kTile, tx1 = u1 / kTile + 1, ty1 = v1 / kTile + 1;
    if (tx1 > tilesWide_ || ty1 > tilesHigh_) return -1;
    touched = (tx1 - tx0) * (ty1 - ty0);
    const int stride = tilesWide_ + 1;
    return inked_[ty1 * stride + tx1] - inked_[ty0 * stride + tx1] - inked_[ty1 * stride + tx0] +
           inked_[ty0 * stride + tx0];
}

// Errs towards false: ink elsewhere in a touched tile counts, and the -1 for outside is not 0.
bool ClearTiles::allClear(int u0, int v0, int u1, int v1) const {
    int touched = 0;
    return inkedTiles(u0, v0, u1, v1, touched) == 0;
}

bool ClearTiles::anyClear(int u0, int v0, int u1, int v1) const {
    int touched = 0;
    const int inked = inkedTiles(u0, v0, u1, v1, touched);
    return inked >= 0 && inked < touched;
}

}  // namespace engine

namespace engine {

// The table's last entry is the count of all inked tiles: 1 inked of 4 gives 0.75. A picture
// without tiles gives 0.
double ClearTiles::clearShare() const {
    const int64_t tiles = int64_t{tilesWide_} * tilesHigh_;
    return tiles > 0 ? 1.0 - static_cast<double>(inked_.back()) / static_cast<double>(tiles) : 0.0;
}

}  // namespace engine
