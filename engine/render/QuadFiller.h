#pragma once
// Fills one textured parallelogram (a sprite turned, scaled or mirrored any way) straight
// into 32-bit ARGB pixels: the software canvas's fast path. SDL's software renderer
// fills triangles pixel by pixel through a general blitter; a sprite's quad is affine, so
// each row of it is a span whose texel steps are constant, which is several times faster.
//
// It keeps the triangles' rules: a pixel is drawn when its centre lies inside the quad,
// its texel is the nearest one, the tint multiplies the texel, and the blending is SDL's
// (normal: straight alpha over; additive: light added, alpha kept), rounded to nearest.
// Four pixels go at a time where the processor has SSE2.
#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/scene/Renderer.h"

namespace engine {

class ClearTiles;

// Pixels or texels as 0xAARRGGBB words, `pitch` words a row.
struct ArgbImage {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0, pitch = 0;
};

struct QuadCorner {
    Vec2 position;  // in target pixels, y down
    Vec2 texCoord;  // 0..1 within the texture, (0, 0) its top left corner
};

struct PixelClip {
    int x = 0, y = 0, w = 0, h = 0;
};

// `corners` in the order bottom left, bottom right, top left, top right of the picture
// (any placement on screen). False, having drawn nothing, when the corners or the texture
// coordinates are not a parallelogram; the caller then draws the triangles another way.
// Texels are clamped to the rectangle the texture coordinates span, so a frame cut from
// a sheet never shows its neighbours.
// `clearTiles`, when given, tells where `texture` is clear; stretches of rows that read
// only clear texels are then stepped over (the pixels are the same).
bool fillQuad(const ArgbImage& target, const PixelClip& clip, const ArgbImage& texture, const QuadCorner corners[4],
              Color4B modulation, BlendMode blend, const ClearTiles* clearTiles = nullptr);

}  // namespace engine
