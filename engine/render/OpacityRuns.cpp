/*
 * Scans a picture once into per-row runs of texels of like opacity, then uses them to answer
 * opacity queries and to copy rectangles run by run. Both start from a lookup that jumps to a
 * column's bucket and walks forward. The runs hold no pixels, so a copy must be given the same
 * picture, unchanged since the scan.
 */
#include "engine/render/OpacityRuns.h"

#include <algorithm>
#include <cstring>

#include "engine/render/PixelBlend.h"

namespace engine {

OpacityRuns::OpacityRuns(const ArgbImage& texels) : bucketsPerRow_(texels.width / kBucket + 1) {
    rowStart_.reserve(texels.height);
    bucketRun_.reserve(static_cast<size_t>(texels.height) * bucketsPerRow_);
    for (int y = 0; y < texels.height; ++y) {
        rowStart_.push_back(static_cast<uint32_t>(runs_.size()));
        const uint32_t* row = texels.pixels + static_cast<size_t>(y) * texels.pitch;
        for (int x = 0; x < texels.width; ++x) {
            const uint32_t alpha = row[x] >> 24;
            const Kind kind = alpha == 0 ? Clear : alpha == 255 ? Opaque : SeeThrough;
            // Column 0 must start a run of its own: the last entry is then the previous row's
            // Clear sentinel, which a clear first texel would otherwise join.
            if (x == 0 || runs_.back().kind != kind) runs_.push_back({x, kind});
            if (x % kBucket == 0) bucketRun_.push_back(static_cast<uint32_t>(runs_.size() - 1));
        }
        runs_.push_back({texels.width, Clear});  // the row's end
        // Pads rows whose width is a multiple of kBucket: width 64 gives 3 buckets, but only
        // columns 0 and 32 added an entry above.
        while (bucketRun_.size() < static_cast<size_t>(y + 1) * bucketsPerRow_)
            bucketRun_.push_back(static_cast<uint32_t>(runs_.size() - 2));  // past the end: the last run
    }
}

void OpacityRuns::blendTinted(const uint32_t* texels, uint32_t* pixels, int count, Color4B tint) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i tints = pixel::tintLanes(tint);
    for (; i + 4 <= count; i += 4) pixel::blendFourTintedInARow(texels + i, pixels + i, tints);
#endif
    // Finishes the 0 to 3 pixels left over from the groups of four, or the whole count without
    // SSE2.
    for (; i < count; ++i) pixels[i] = pixel::blendTintedOnto<BlendMode::Normal>(pixels[i], texels[i], tint);
}

const OpacityRuns::Run* OpacityRuns::runAt(int row, int x) const {
    // From the run holding the column's bucket start, forward to the run holding x; the
    // row's sentinel is never reached (x past the end stays in the last run).
    const size_t bucket = std::min(static_cast<size_t>(std::max(x, 0) / kBucket), bucketsPerRow_ - 1);
    const Run* run = runs_.data() + bucketRun_[static_cast<size_t>(row) * bucketsPerRow_ + bucket];
    // One step back from the next row's first run is this row's sentinel, two steps back its last
    // real run.
    const Run* last =
        runs_.data() + (row + 1 < static_cast<int>(rowStart_.size()) ? rowStart_[row + 1] : runs_.size()) - 2;
    while (run < last && run[1].begin <= x) ++run;
    return run;
}

bool OpacityRuns::isOpaque(int x, int y, int w, int h) const {
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || y + h > static_cast<int>(rowStart_.size())) return false;
    for (int row = y; row < y + h; ++row) {
        const Run* run = runAt(row, x);
        // Neighbouring runs in a row differ in kind, so an opaque stretch lies within a single
        // run; the sentinel's begin, the picture's width, also rejects rectangles reaching past
        // the right edge.
        if (run->kind != Opaque || run[1].begin < x + w) return false;
    }
    return true;
}

void OpacityRuns::copy(const ArgbImage& texels, int sx, int sy, int w, int h, const ArgbImage& target,
                       const PixelClip& clip, int dx, int dy, Color4B tint) const {
    const bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255;
    // The part of the copy that lands inside the clip and the target, in target pixels.
    const int x0 = std::max({dx, clip.x, 0}), x1 = std::min({dx + w, clip.x + clip.w, target.width});
    const int y0 = std::max({dy, clip.y, 0}), y1 = std::min({dy + h, clip.y + clip.h, target.height});
    if (x0 >= x1 || y0 >= y1) return;
    // Clipping on the target shifts the source equally: sx = 10, dx = -4, w = 20 with x0 = 0 gives
    // from = 14. The source rectangle itself isn't clipped, so it must lie inside the picture.
    const int from = sx + (x0 - dx), to = sx + (x1 - dx);  // texel columns drawn
    for (int y = y0; y < y1; ++y) {
        const int row = sy + (y - dy);
        const uint32_t* source = texels.pixels + static_cast<size_t>(row) * texels.pitch;
        uint32_t* const out = target.pixels + static_cast<size_t>(y) * target.pitch + x0;  // column `from` lands here
        const Run* run = runAt(row, from);
        for (int x = from; x < to; ++run) {
            const int end = std::min(to, run[1].begin);
            // A tint can change an opaque texel's colour or alpha, so it can't be moved as is; a
            // clear one keeps alpha 0 under any tint and would leave the pixel unchanged.
            if (tinted && run->kind != Clear) {
                blendTinted(source + x, out + (x - from), end - x, tint);
            } else if (run->kind == Opaque) {
                std::memcpy(out + (x - from), source + x, static_cast<size_t>(end - x) * 4);
            } else if (run->kind == SeeThrough) {
                int i = x;
#if defined(__SSE2__)
                for (; i + 4 <= end; i += 4) pixel::blendFourInARow(source + i, out + (i - from));
#endif
                for (; i < end; ++i) {
                    const uint32_t texel = source[i];
                    uint32_t& dst = out[i - from];
                    dst = pixel::blendOnto<BlendMode::Normal>(dst, texel & 0x00FF00FFu, texel >> 8 & 255, texel >> 24);
                }
            }
            // The next run begins exactly here, so only the first run of a row can be entered
            // midway.
            x = end;
        }
    }
}

}  // namespace engine
