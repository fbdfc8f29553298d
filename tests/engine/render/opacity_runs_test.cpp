// The software canvas's copier: clear texels leave the pixel, opaque ones replace it,
// see-through ones are blended, for any part of a picture placed anywhere and clipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/render/OpacityRuns.h"

namespace {

using engine::ArgbImage;
using engine::PixelClip;

constexpr int kTarget = 64;

// 24 x 10 texels mixing all three kinds along each row, differently on every row.
std::vector<uint32_t> picture() {
    std::vector<uint32_t> texels(24 * 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 24; ++x) {
            // Runs of five clear, five opaque and seven see-through texels, shifted row by row.
            const int phase = (x + y * 3) % 17;
            const uint32_t alpha = phase < 5 ? 0 : phase < 10 ? 255 : 20 + (phase - 10) * 30;
            texels[y * 24 + x] =
                alpha << 24 | static_cast<uint32_t>(x * 10) << 16 | static_cast<uint32_t>(y * 20) << 8 | 0x90;
        }
    return texels;
}

std::vector<uint32_t> background() {
    std::vector<uint32_t> pixels(kTarget * kTarget);
    for (int i = 0; i < kTarget * kTarget; ++i) pixels[i] = 0xFF000000u | static_cast<uint32_t>(i % 251) << 8 | 0x30;
    return pixels;
}

// Straight-alpha "over", channel by channel in floating point.
uint32_t over(uint32_t texel, uint32_t pixel) {
    const double alpha = (texel >> 24) / 255.0;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double mixed = (texel >> shift & 255) * alpha + (pixel >> shift & 255) * (1 - alpha);
        out |= static_cast<uint32_t>(std::lround(mixed)) << shift;
    }
    const double outAlpha = 255 * alpha + (pixel >> 24) * (1 - alpha);
    return out | static_cast<uint32_t>(std::lround(outAlpha)) << 24;
}

int channelDifference(uint32_t p, uint32_t q) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(static_cast<int>(p >> shift & 255) - static_cast<int>(q >> shift & 255)));
    return worst;
}

TEST(OpacityRunsTest, CopiesAnyPartAnywhereAsOverBlending) {
    struct Case {
        const char* name;
        int sx, sy, w, h, dx, dy;
        PixelClip clip;
    };
    const Case cases[] = {
        {"the whole picture", 0, 0, 24, 10, 5, 7, {0, 0, kTarget, kTarget}},
        {"a part starting inside a run", 4, 3, 13, 6, 20, 30, {0, 0, kTarget, kTarget}},
        {"clipped on every side", 0, 0, 24, 10, 10, 10, {14, 12, 9, 5}},
        {"hanging over the top left corner", 2, 1, 20, 9, -7, -4, {0, 0, kTarget, kTarget}},
        {"hanging over the bottom right corner", 0, 0, 24, 10, 50, 58, {0, 0, kTarget, kTarget}},
        {"a single texel", 7, 8, 1, 1, 0, 0, {0, 0, kTarget, kTarget}},
        {"wholly outside the clip", 0, 0, 24, 10, 0, 0, {40, 40, 10, 10}},
    };
    std::vector<uint32_t> texels = picture();
    const ArgbImage image{texels.data(), 24, 10, 24};
    const engine::OpacityRuns runs(image);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> pixels = background();
        const std::vector<uint32_t> before = background();
        runs.copy(image, c.sx, c.sy, c.w, c.h, {pixels.data(), kTarget, kTarget, kTarget}, c.clip, c.dx, c.dy);
        int wrong = 0;
        for (int y = 0; y < kTarget; ++y)
            for (int x = 0; x < kTarget; ++x) {
                const int tx = c.sx + x - c.dx, ty = c.sy + y - c.dy;
                const bool covered = x - c.dx >= 0 && x - c.dx < c.w && y - c.dy >= 0 && y - c.dy < c.h &&
                                     x >= c.clip.x && x < c.clip.x + c.clip.w && y >= c.clip.y &&
                                     y < c.clip.y + c.clip.h;
                const uint32_t under = before[y * kTarget + x];
                const uint32_t expected = covered ? over(texels[ty * 24 + tx], under) : under;
                // Clear and opaque texels are exact; blending may round one step either way.
                if (channelDifference(expected, pixels[y * kTarget + x]) > 1) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(OpacityRunsTest, AClippedCopyPaintsWhatTheWholeCopyPaintsThere) {
    // Clips that start at every column move where the four-at-a-time blending begins; the
    // pixels inside must still be the whole copy's to the bit (a window redraws parts).
    const std::vector<uint32_t> texels = picture();
    const ArgbImage image{const_cast<uint32_t*>(texels.data()), 24, 10, 24};
    const engine::OpacityRuns runs(image);
    for (const engine::Color4B tint : {engine::Color4B{255, 255, 255, 255}, engine::Color4B{120, 84, 48, 120}}) {
        std::vector<uint32_t> whole = background();
        runs.copy(image, 0, 0, 24, 10, {whole.data(), kTarget, kTarget, kTarget}, {0, 0, kTarget, kTarget}, 13, 21,
                  tint);
        for (int left = 10; left < 40; ++left)
            for (int width : {1, 3, 6, 11}) {
                const PixelClip clip{left, 22, width, 7};
                std::vector<uint32_t> part = background();
                runs.copy(image, 0, 0, 24, 10, {part.data(), kTarget, kTarget, kTarget}, clip, 13, 21, tint);
                for (int y = clip.y; y < clip.y + clip.h; ++y)
                    for (int x = clip.x; x < clip.x + clip.w; ++x)
                        ASSERT_EQ(part[y * kTarget + x], whole[y * kTarget + x])
                            << "tint alpha " << int(tint.a) << ", clip at " << left << " wide " << width << "; pixel "
                            << x << ", " << y;
            }
    }
}

TEST(OpacityRunsTest, ATintedCopyPaintsWhatTheQuadFillerPaints) {
    // Tinted and faded sprites at one texel a pixel now take the copier; they must look
    // exactly as the filler drew them.
    const std::vector<uint32_t> texels = picture();
    const ArgbImage image{const_cast<uint32_t*>(texels.data()), 24, 10, 24};
    const engine::OpacityRuns runs(image);
    const engine::Color4B tints[] = {{120, 84, 48, 120}, {255, 255, 255, 77}, {10, 200, 255, 255}, {0, 0, 0, 1}};
    for (const engine::Color4B& tint : tints) {
        SCOPED_TRACE(::testing::Message()
                     << int(tint.r) << "," << int(tint.g) << "," << int(tint.b) << "," << int(tint.a));
        std::vector<uint32_t> copied = background(), filled = background();
        const PixelClip clip{0, 0, kTarget, kTarget};
        runs.copy(image, 3, 1, 19, 8, {copied.data(), kTarget, kTarget, kTarget}, clip, 17, 30, tint);
        // The same 19 x 8 texels as a quad with its corners on pixel edges.
        const engine::QuadCorner corners[4] = {{{17, 38}, {3 / 24.0f, 9 / 10.0f}},
                                               {{36, 38}, {22 / 24.0f, 9 / 10.0f}},
                                               {{17, 30}, {3 / 24.0f, 1 / 10.0f}},
                                               {{36, 30}, {22 / 24.0f, 1 / 10.0f}}};
        ASSERT_TRUE(engine::fillQuad({filled.data(), kTarget, kTarget, kTarget}, clip, image, corners, tint,
                                     engine::BlendMode::Normal));
        EXPECT_EQ(copied, filled);
        EXPECT_NE(copied, background());
    }
}

TEST(OpacityRunsTest, KnowsWhichRectanglesAreWhollyOpaque) {
    struct Case {
        int x, y, w, h;
        bool opaque;
    };
    // Row 0 is opaque at columns 5-9 and 22-23, row 1 at columns 2-6.
    const Case cases[] = {
        {5, 0, 5, 1, true},   {5, 0, 6, 1, false}, {2, 1, 5, 1, true},  {5, 0, 2, 2, true},  {5, 0, 3, 2, false},
        {22, 0, 3, 1, false}, {22, 0, 2, 1, true}, {0, 0, 0, 1, false}, {4, 0, 2, 1, false}, {5, 9, 1, 2, false},
    };
    std::vector<uint32_t> texels = picture();
    const engine::OpacityRuns runs({texels.data(), 24, 10, 24});
    for (const Case& c : cases)
        EXPECT_EQ(runs.isOpaque(c.x, c.y, c.w, c.h), c.opaque) << c.x << ", " << c.y << " " << c.w << " x " << c.h;
}

}  // namespace
