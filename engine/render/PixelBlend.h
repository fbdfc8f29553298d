#pragma once
// Blending one texel onto one 0xAARRGGBB pixel in software, shared by the canvas's own
// sprite filler and its copier.
#include <cstdint>

#include "engine/scene/Renderer.h"

namespace engine::pixel {

// Two 8-bit channels in the low bytes of each 16-bit half (0x00XX00YY) at once, each a
// product of at most 255 * 255, divided by 255 and rounded.
inline uint32_t divide255Pair(uint32_t x) {
    x += 0x00800080u;
    return (x + (x >> 8 & 0x00FF00FFu)) >> 8 & 0x00FF00FFu;
}

// One texel (colour already tinted, `alpha` 0..255) onto one pixel, two channels a
// multiply. Normal: straight alpha over, result alpha as "over"; additive: the light
// added, saturating, the pixel's alpha kept. No branches: alpha 0 leaves the pixel as it
// was and alpha 255 replaces it exactly, and transparent and opaque texels alternate
// too unpredictably along a turned sprite's rows for a branch to pay.
template <BlendMode kBlend>
inline uint32_t blendOnto(uint32_t dst, uint32_t srcRedBlue, uint32_t srcGreen, uint32_t alpha) {
    const uint32_t dstRedBlue = dst & 0x00FF00FFu, dstAlphaGreen = dst >> 8 & 0x00FF00FFu;
    if (kBlend == BlendMode::Additive) {
        auto saturate = [](uint32_t pair) { return (pair | (pair >> 8 & 0x00010001u) * 0xFF) & 0x00FF00FFu; };
        const uint32_t redBlue = saturate(dstRedBlue + divide255Pair(srcRedBlue * alpha));
        const uint32_t alphaGreen = saturate(dstAlphaGreen + divide255Pair(srcGreen * alpha));
        return alphaGreen << 8 | redBlue;
    }
    const uint32_t keep = 255 - alpha;
    const uint32_t redBlue = divide255Pair(srcRedBlue * alpha + dstRedBlue * keep);
    const uint32_t alphaGreen = divide255Pair((0x00FF0000u | srcGreen) * alpha + dstAlphaGreen * keep);
    return alphaGreen << 8 | redBlue;
}

}  // namespace engine::pixel
