// The software canvas's own sprite filler: upright, scaled, turned, mirrored, tinted and
// glowing quads against the rule computed plainly pixel by pixel, clipping, sheet
// neighbours and corners it must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/render/ClearTiles.h"
#include "engine/render/QuadFiller.h"

namespace {

using engine::ArgbImage;
using engine::BlendMode;
using engine::Color4B;
using engine::QuadCorner;
using engine::Vec2;

// Side of the square canvas. Placements are centred near its middle at 64.
constexpr int kSize = 128;

// A 16 x 16 picture: four coloured quarters, alpha falling from left to right, a clear column.
std::vector<uint32_t> testPicture() {
    std::vector<uint32_t> texels(16 * 16);
    // Colours without alpha, in the order top left, top right, bottom left, bottom right, as the
    // index (y / 8) * 2 + x / 8 picks them.
    const uint32_t quarters[4] = {0xE02020, 0x20C040, 0x3040F0, 0xF0E0D0};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Alpha falls from 255 in column 0 to 87 in column 14, and column 15 is fully clear,
            // so one picture covers opaque, see-through and clear texels.
            const uint32_t alpha = x == 15 ? 0 : 255 - x * 12;
            texels[y * 16 + x] = alpha << 24 | quarters[(y / 8) * 2 + x / 8];
        }
    return texels;
}

// An opaque gradient to blend onto.
std::vector<uint32_t> background() {
    std::vector<uint32_t> pixels(kSize * kSize);
    // Doubling the coordinates gives at most 254, which fits a channel without spilling into the
    // next. No two pixels of the background are equal, so paint in a wrong place shows.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) pixels[y * kSize + x] = 0xFF000000u | (x * 2) << 16 | (y * 2) << 8 | 0x40;
    return pixels;
}

// One way to draw the 16 x 16 picture. A scale of 1 is one pixel a texel, and positive degrees
// turn clockwise on screen because y points down.
struct Placement {
    const char* name;
    float degrees, scaleX, scaleY;
    bool mirrored;
    Color4B tint;
    BlendMode blend;
};

// The picture's corners (bottom left, bottom right, top left, top right) around the centre.
void place(const Placement& p, QuadCorner corners[4]) {
    // The cosine and sine are shared by all four corners, so they stay an exact turn of one
    // rectangle, as fillQuad needs a parallelogram.
    const float rad = p.degrees * static_cast<float>(M_PI) / 180, c = std::cos(rad), s = std::sin(rad);
    // Half the drawn size: at scale 2.5 the picture is 40 pixels wide and hx is 20.
    const float hx = 8 * p.scaleX, hy = 8 * p.scaleY;
    const Vec2 local[4] = {{-hx, hy}, {hx, hy}, {-hx, -hy}, {hx, -hy}};  // y down: bottom is +y
    const Vec2 tex[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        // The uneven centre keeps simple placements off the pixel grid. At scale 1 the left edge
        // lies at 64.3 - 8 = 56.3, while the nearest pixel centre is 56.5.
        corners[i].position = {64.3f + local[i].x * c - local[i].y * s, 63.6f + local[i].x * s + local[i].y * c};
        // Mirroring swaps only the texture's left and right; the corners stay where they are on
        // screen.
        corners[i].texCoord = p.mirrored ? Vec2{1 - tex[i].x, tex[i].y} : tex[i];
    }
}

// Where a pixel centre falls on the picture: s across, t down, both 0..1 inside.
Vec2 onPicture(const QuadCorner corners[4], float x, float y) {
    // Corner 0 is the origin, with one edge running to corner 1 and the other to corner 2. Corner
    // 3 is not read, so the answer holds only for a parallelogram.
    const Vec2 o = corners[0].position;
    const Vec2 a{corners[1].position.x - o.x, corners[1].position.y - o.y};
    const Vec2 b{corners[2].position.x - o.x, corners[2].position.y - o.y};
    // Solves the point as s * a + t * b by Cramer's rule. An upright 16-pixel quad has a = (16, 0)
    // and b = (0, -16), so det is -256, and its middle at (8, -8) gives s = t = 0.5. A quad
    // without area would divide by zero.
    const float det = a.x * b.y - a.y * b.x, dx = x - o.x, dy = y - o.y;
    return {(dx * b.y - dy * b.x) / det, (a.x * dy - a.y * dx) / det};
}

// The rule written plainly, one pixel at a time in floating point: the nearest texel to
// the pixel's centre, tinted, then straight-alpha "over" or added light.
uint32_t expectedPixel(const Placement& p, const QuadCorner corners[4], uint32_t under, float x, float y) {
    const Vec2 st = onPicture(corners, x, y);
    // The lower edges belong to the quad and the upper ones do not, so two quads sharing an edge
    // would not both claim a centre lying on it.
    if (st.x < 0 || st.x >= 1 || st.y < 0 || st.y >= 1) return under;
    const Vec2 t0 = corners[0].texCoord, t1 = corners[1].texCoord, t2 = corners[2].texCoord;
    // The same s and t are applied to the texture corners, then multiplied by 16 to count in
    // texels. This also handles mirrored quads, where the coordinate falls from corner 0 to corner
    // 1.
    const float u = (t0.x + st.x * (t1.x - t0.x) + st.y * (t2.x - t0.x)) * 16;
    const float v = (t0.y + st.x * (t1.y - t0.y) + st.y * (t2.y - t0.y)) * 16;
    // The clamp matters when rounding makes the coordinate exactly 16, which would otherwise read
    // past the last row or column.
    const uint32_t texel = testPicture()[std::clamp(int(v), 0, 15) * 16 + std::clamp(int(u), 0, 15)];
    // Texel and tint alpha multiply: an opaque texel with a tint alpha of 128 covers about half,
    // 0.502.
    const double alpha = (texel >> 24) / 255.0 * p.tint.a / 255.0;
    const int tint[3] = {p.tint.r, p.tint.g, p.tint.b};
    // The background is opaque and both blends leave it so: "over" gives 255 * a + 255 * (1 - a) =
    // 255. The old alpha can therefore be kept.
    uint32_t out = under & 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        // Shifts of 16, 8 and 0 read red, green and blue from an ARGB value, in the order of the
        // tint array.
        const int shift = 16 - 8 * c;
        const double src = (texel >> shift & 255) * tint[c] / 255.0, dst = under >> shift & 255;
        const double mixed =
            p.blend == BlendMode::Additive ? std::min(255.0, dst + src * alpha) : src * alpha + dst * (1 - alpha);
        out |= static_cast<uint32_t>(std::lround(mixed)) << shift;
    }
    return out;
}

// True when the centre is so near the quad's rim or a texel border that rounding may
// rightly pick either side.
bool onABorder(const QuadCorner corners[4], float x, float y) {
    const Vec2 st = onPicture(corners, x, y);
    const Vec2 t0 = corners[0].texCoord, t1 = corners[1].texCoord, t2 = corners[2].texCoord;
    // The same mapping as in expectedPixel, kept without truncation so that the distance to the
    // next texel border can be measured.
    const float u = (t0.x + st.x * (t1.x - t0.x) + st.y * (t2.x - t0.x)) * 16;
    const float v = (t0.y + st.x * (t1.y - t0.y) + st.y * (t2.y - t0.y)) * 16;
    // Whole numbers are texel borders, and the quad's rim falls on 0 and 16, so one test finds
    // both. At a margin of 0.02, a coordinate of 7.99 is left out and 7.95 is compared.
    auto near = [](float value) { return std::fabs(value - std::round(value)) < 0.02f; };
    return near(u) || near(v);
}

// Paints one placement on a fresh background with the clip open to the whole canvas.
std::vector<uint32_t> drawnByFiller(const Placement& p, const QuadCorner corners[4]) {
    std::vector<uint32_t> pixels = background();
    std::vector<uint32_t> picture = testPicture();
    // Both images only point into the vectors above, which must stay alive and keep their size
    // until fillQuad returns.
    const ArgbImage target{pixels.data(), kSize, kSize, kSize}, texture{picture.data(), 16, 16, 16};
    // EXPECT is used because ASSERT needs a function that returns void.
    EXPECT_TRUE(engine::fillQuad(target, {0, 0, kSize, kSize}, texture, corners, p.tint, p.blend));
    return pixels;
}

// Gives the largest difference over the four channels, alpha included. Channels are cast to int
// first, since an unsigned difference would wrap to a huge number.
int channelDifference(uint32_t p, uint32_t q) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(static_cast<int>(p >> shift & 255) - static_cast<int>(q >> shift & 255)));
    return worst;
}

TEST(QuadFillerTest, FillsEveryPixelWhoseCentreIsInside) {
    // The largest diagonal here is about 79 pixels, from the 56-pixel square at scale 3.5, so
    // every placement fits on the canvas whatever its angle.
    const Placement placements[] = {
        {"upright, one texel a pixel", 0, 1, 1, false, {255, 255, 255, 255}, BlendMode::Normal},
        {"scaled unevenly", 0, 2.5f, 1.5f, false, {255, 255, 255, 255}, BlendMode::Normal},
        {"turned 30 degrees", 30, 3, 3, false, {255, 255, 255, 255}, BlendMode::Normal},
        {"turned a quarter", 90, 2, 2, false, {255, 255, 255, 255}, BlendMode::Normal},
        {"mirrored and turned back", -50, 2.2f, 3.1f, true, {255, 255, 255, 255}, BlendMode::Normal},
        {"tinted and half faded", 200, 2.8f, 2.8f, false, {255, 120, 60, 128}, BlendMode::Normal},
        {"glowing", 15, 3.5f, 3.5f, false, {255, 255, 255, 255}, BlendMode::Additive},
        {"glowing tinted", 120, 2.5f, 4, false, {200, 90, 255, 170}, BlendMode::Additive},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        QuadCorner corners[4];
        place(p, corners);
        const std::vector<uint32_t> actual = drawnByFiller(p, corners), under = background();
        int differences = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // A pixel is judged at its centre, half a unit in from its top left corner.
                const float cx = x + 0.5f, cy = y + 0.5f;
                if (onABorder(corners, cx, cy)) continue;
                const size_t i = static_cast<size_t>(y) * kSize + x;
                // Two steps a channel are allowed for rounding against the floating-point rule.
                // Pixels outside the quad go through the same check, with the background as the
                // expected value.
                if (channelDifference(expectedPixel(p, corners, under[i], cx, cy), actual[i]) > 2) ++differences;
            }
        // Counting first gives one failure for a bad placement instead of one for each pixel.
        EXPECT_EQ(differences, 0);
    }
}

TEST(QuadFillerTest, AFrameCutFromASheetNeverShowsItsNeighbour) {
    // Left half: the frame (red); right half: the next frame on the sheet (green).
    std::vector<uint32_t> sheet(8 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) sheet[y * 8 + x] = x < 4 ? 0xFFFF0000u : 0xFF00FF00u;
    std::vector<uint32_t> pixels(kSize * kSize, 0xFF000000u);
    QuadCorner corners[4];
    // The empty tint is not used: place reads only the angle, scales and mirroring, and fillQuad
    // is given its own tint below.
    place({"big", 10, 12, 12, false, {}, BlendMode::Normal}, corners);
    // Texture coordinates 0 to 1 become 0 to 0.5, which is columns 0 to 3 of the 8-column sheet.
    for (QuadCorner& c : corners) c.texCoord.x *= 0.5f;  // only the left frame
    ASSERT_TRUE(engine::fillQuad({pixels.data(), kSize, kSize, kSize}, {0, 0, kSize, kSize}, {sheet.data(), 8, 4, 8},
                                 corners, {255, 255, 255, 255}, BlendMode::Normal));
    int red = 0;
    for (uint32_t p : pixels) {
        EXPECT_NE(p, 0xFF00FF00u);
        red += p == 0xFFFF0000u;
    }
    // Without a minimum the test would also pass if nothing were drawn. The limit is 6400 of the
    // canvas's 16384 pixels.
    EXPECT_GT(red, 80 * 80);
}

TEST(QuadFillerTest, NoPlacementReadsPastItsFrame) {
    // Three 4 x 4 frames side by side: green, red (the one drawn), green.
    std::vector<uint32_t> sheet(12 * 4);
    // With a green frame on both sides of the red one, a texel picked one too far left or right
    // shows as green.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 12; ++x) sheet[y * 12 + x] = x >= 4 && x < 8 ? 0xFFFF0000u : 0xFF00FF00u;
    int drawn = 0;
    // Twelve angles and sixteen sizes give 192 draws. The side is 8 * scale pixels, from about 3
    // pixels at step 0 to about 76 at step 15, so a texel covers from under one pixel to about 19.
    for (int turn = 0; turn < 12; ++turn)
        for (int step = 0; step < 16; ++step) {
            // Edges on, just off and between pixel centres, at scales up and down.
            const float scale = 0.37f + 0.61f * static_cast<float>(step), degrees = turn * 30.0f;
            std::vector<uint32_t> pixels(kSize * kSize, 0xFF000000u);
            QuadCorner corners[4];
            place({"frame", degrees, scale / 2, scale / 2, step % 2 == 1, {}, BlendMode::Normal}, corners);
            for (QuadCorner& c : corners) {
                // All four corners move by the same amount, so the quad keeps its shape. The
                // sideways shift runs from -0.3 to 0.5 in steps of 0.2, which puts the edges at
                // different places between pixel centres.
                c.position = {c.position.x + 0.2f * static_cast<float>(step % 5) - 0.3f, c.position.y + 0.5f};
                // Coordinates 0 and 1 become 4 / 12 and 8 / 12, the two edges of the middle frame.
                // Mirrored steps use the same range backwards.
                c.texCoord.x = (4 + c.texCoord.x * 4) / 12;
            }
            ASSERT_TRUE(engine::fillQuad({pixels.data(), kSize, kSize, kSize}, {0, 0, kSize, kSize},
                                         {sheet.data(), 12, 4, 12}, corners, {255, 255, 255, 255}, BlendMode::Normal));
            for (uint32_t p : pixels) {
                ASSERT_NE(p, 0xFF00FF00u) << "turned " << degrees << ", scale " << scale;
                drawn += p == 0xFFFF0000u;
            }
        }
    // The count runs over all 192 draws, so it shows only that the loop painted something, not
    // that each draw did.
    EXPECT_GT(drawn, 1000);
}

TEST(QuadFillerTest, DrawsOnlyInsideTheClip) {
    std::vector<uint32_t> picture = testPicture();
    std::vector<uint32_t> pixels = background();
    QuadCorner corners[4];
    // At scale 6 the quad is 96 pixels wide, so it reaches well past the 30 x 20 clip on all
    // sides.
    place({"big", 20, 6, 6, false, {}, BlendMode::Normal}, corners);
    ASSERT_TRUE(engine::fillQuad({pixels.data(), kSize, kSize, kSize}, {40, 50, 30, 20}, {picture.data(), 16, 16, 16},
                                 corners, {255, 255, 255, 255}, BlendMode::Normal));
    const std::vector<uint32_t> untouched = background();
    int inside = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // The clip {40, 50, 30, 20} is a position and a size, so its far edges 70 and 70 are
            // already outside.
            const bool clipped = x >= 40 && x < 70 && y >= 50 && y < 70;
            if (!clipped) {
                EXPECT_EQ(pixels[y * kSize + x], untouched[y * kSize + x]) << x << ", " << y;
            }
            inside += clipped && pixels[y * kSize + x] != untouched[y * kSize + x];
        }
    // More than 500 of the clip's 600 pixels must change. The count is not exact because a blend
    // may happen to give the colour that was there before.
    EXPECT_GT(inside, 500);
}

TEST(QuadFillerTest, AClippedDrawPaintsWhatTheWholeDrawPaintsThere) {
    // A window redraws the parts of a frame that changed, each draw clipped to the part:
    // the pixels inside must be the whole draw's to the bit. A picture of noise shows any
    // texel picked one off.
    std::vector<uint32_t> noise(16 * 16);
    // The multiplication scatters the index over the colour bits, so neighbouring texels look
    // unrelated. The alpha is forced to 255, so no texel hides a wrong choice by being
    // see-through.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    const ArgbImage texture{noise.data(), 16, 16, 16};
    const Placement placements[] = {
        {"turned and stretched", 33, 7.3f, 5.1f, false, {255, 255, 255, 255}, BlendMode::Normal},
        {"mirrored, turned back", -71, 6.6f, 6.9f, true, {255, 255, 255, 255}, BlendMode::Normal},
        {"shrunk", 12, 0.7f, 0.6f, false, {200, 255, 90, 160}, BlendMode::Additive},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        QuadCorner corners[4];
        place(p, corners);
        std::vector<uint32_t> whole = background();
        // This unclipped draw is the reference for all the clipped ones below.
        ASSERT_TRUE(engine::fillQuad({whole.data(), kSize, kSize, kSize}, {0, 0, kSize, kSize}, texture, corners,
                                     p.tint, p.blend));
        int compared = 0;
        for (int left = 0; left < kSize; left += 3)
            for (int top : {0, 17, 40, 71}) {
                // Widths vary from 9 to 31 with the left edge. Some clips run off the canvas: at
                // left 126 the width is 20 and the clip ends at 146, so fillQuad has to limit it
                // to the target as well.
                const engine::PixelClip clip{left, top, 9 + left % 23, 31};
                // Each clip starts from a fresh background, because blending on top of an earlier
                // part would change the result.
                std::vector<uint32_t> part = background();
                ASSERT_TRUE(
                    engine::fillQuad({part.data(), kSize, kSize, kSize}, clip, texture, corners, p.tint, p.blend));
                // The comparison stops at the canvas edge, where there are no more pixels to read.
                for (int y = clip.y; y < std::min(kSize, clip.y + clip.h); ++y)
                    for (int x = clip.x; x < std::min(kSize, clip.x + clip.w); ++x, ++compared)
                        ASSERT_EQ(part[y * kSize + x], whole[y * kSize + x])
                            << "clip at " << left << ", " << top << "; pixel " << x << ", " << y;
            }
        // Makes sure the loops compared a useful number of pixels for this placement.
        EXPECT_GT(compared, 10000);
    }
}

// 64 x 64: a ring of noise around a clear middle, clear corners, one lone inked texel.
std::vector<uint32_t> ringPicture() {
    std::vector<uint32_t> texels(64 * 64, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // 31.5 is the exact middle of texels 0 to 63, so the ring is the same distance from
            // all four sides.
            const float d = std::hypot(x - 31.5f, y - 31.5f);
            // Setting the bit 0x40000000 gives each ring texel an alpha of at least 64, so the
            // noise cannot make a clear one by chance.
            if (d > 20 && d < 30) texels[y * 64 + x] = static_cast<uint32_t>((y * 64 + x) * 2654435761u) | 0x40000000u;
        }
    texels[31 * 64 + 31] = 0xFFFF00FFu;
    return texels;
}

TEST(QuadFillerTest, ClearTilesKnowWhereAPictureIsClear) {
    std::vector<uint32_t> texels = ringPicture();
    // The rectangles asked about below are given by their first and last texel, both included: 0
    // to 7 is eight texels, and 64 is already outside the picture.
    const engine::ClearTiles tiles({texels.data(), 64, 64, 64});
    EXPECT_TRUE(tiles.allClear(0, 0, 7, 7));       // a corner
    EXPECT_FALSE(tiles.allClear(0, 0, 15, 15));    // reaches the ring
    // This square is clear except for the texel at (31, 31), so one inked texel among 256 is
    // enough for a no.
    EXPECT_FALSE(tiles.allClear(24, 24, 39, 39));  // the lone texel in the middle
    // Its farthest texel is about 17 from the middle, short of the ring's inner edge at 20.
    EXPECT_TRUE(tiles.allClear(16, 24, 23, 31));   // inside the ring, beside the lone texel
    EXPECT_FALSE(tiles.allClear(-1, 0, 3, 3));     // outside the picture: no answer
    EXPECT_FALSE(tiles.allClear(60, 60, 64, 64));
    EXPECT_TRUE(tiles.anyClear(0, 0, 15, 15));     // a clear corner tile among them
    // The question is about whole clear tiles, not single texels: (48, 31) is clear at a distance
    // of 16.5, yet the answer is no because the tiles here reach the ring.
    EXPECT_FALSE(tiles.anyClear(48, 28, 55, 35));  // on the ring only
    EXPECT_FALSE(tiles.anyClear(60, 60, 64, 64));
    EXPECT_GT(tiles.clearShare(), 0.2);
    EXPECT_LT(tiles.clearShare(), 0.8);
}

TEST(QuadFillerTest, SteppingOverClearTexelsPaintsWhatFillingThemPaints) {
    std::vector<uint32_t> texels = ringPicture();
    const ArgbImage texture{texels.data(), 64, 64, 64};
    // The tiles are worked out from this texture and describe only it, so the two must be passed
    // to fillQuad together.
    const engine::ClearTiles tiles(texture);
    const Placement placements[] = {
        {"turned", 37, 1.7f, 1.7f, false, {255, 255, 255, 255}, BlendMode::Normal},
        {"shrunk and mirrored", -112, 0.45f, 0.6f, true, {255, 255, 255, 255}, BlendMode::Normal},
        {"stretched, tinted", 8, 3.9f, 2.2f, false, {90, 255, 160, 200}, BlendMode::Normal},
        {"glowing", 71, 2.1f, 2.1f, false, {255, 200, 120, 255}, BlendMode::Additive},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        QuadCorner corners[4];
        place(p, corners);
        // Takes the corners back to the origin, makes them four times larger and centres them on
        // 64. A scale of 1.7 then gives a side of about 109 pixels, which is again 1.7 pixels for
        // each of the 64 texels.
        for (QuadCorner& c : corners)  // the 16-texel placement spread over the 64-texel picture
            c.position = {64 + (c.position.x - 64.3f) * 4, 64 + (c.position.y - 63.6f) * 4};
        // Both canvases are kept for the two clips, so the second draw blends over the first on
        // each, and they must stay equal after either one.
        std::vector<uint32_t> filled = background(), stepped = background();
        for (const engine::PixelClip clip :
             {engine::PixelClip{0, 0, kSize, kSize}, engine::PixelClip{37, 11, 50, 90}}) {
            ASSERT_TRUE(
                engine::fillQuad({filled.data(), kSize, kSize, kSize}, clip, texture, corners, p.tint, p.blend));
            // The same draw with the tiles as an extra argument. They may save work but must not
            // change a single bit.
            ASSERT_TRUE(engine::fillQuad({stepped.data(), kSize, kSize, kSize}, clip, texture, corners, p.tint, p.blend,
                                         &tiles));
            EXPECT_EQ(stepped, filled);
        }
        // Two untouched canvases would also be equal, so the plain fill must have painted
        // something.
        EXPECT_NE(filled, background());
    }
}

TEST(QuadFillerTest, RefusesCornersThatAreNoParallelogram) {
    std::vector<uint32_t> picture = testPicture();
    std::vector<uint32_t> pixels = background();
    QuadCorner corners[4];
    place({"plain", 0, 4, 4, false, {}, BlendMode::Normal}, corners);
    // Each copy is bent in one way only, so a refusal can be traced to the screen corners or to
    // the texture corners.
    QuadCorner bentOnScreen[4] = {corners[0], corners[1], corners[2], corners[3]};
    // In a parallelogram the last corner is corner 1 + corner 2 - corner 0, here x = 96.3. Moving
    // it to 102.3 makes the top edge 70 pixels long against 64 at the bottom.
    bentOnScreen[3].position.x += 6;  // a trapezium
    QuadCorner bentInTexture[4] = {corners[0], corners[1], corners[2], corners[3]};
    // The screen corners are still a square here, but the last texture corner goes from (1, 0) to
    // (1, 0.3), so no single linear mapping fits all four.
    bentInTexture[3].texCoord.y += 0.3f;
    for (const QuadCorner* bent : {bentOnScreen, bentInTexture})
        EXPECT_FALSE(engine::fillQuad({pixels.data(), kSize, kSize, kSize}, {0, 0, kSize, kSize},
                                      {picture.data(), 16, 16, 16}, bent, {255, 255, 255, 255}, BlendMode::Normal));
    // A refusal must come before any painting, so that a caller can draw the quad another way on
    // an unchanged canvas.
    EXPECT_EQ(pixels, background());
}

}  // namespace
