#pragma once
// Blending texels onto 0xAARRGGBB pixels in software, one at a time or, with SSE2, four,
// shared by the canvas's own sprite filler and its copier. Both ways round the same.
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Color.h"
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

// x / 255 rounded, for x up to 255 * 255.
inline uint32_t divide255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// One texel multiplied by `tint` (alpha too), then blended onto one pixel.
template <BlendMode kBlend>
inline uint32_t blendTintedOnto(uint32_t dst, uint32_t texel, Color4B tint) {
    const uint32_t alpha = divide255((texel >> 24) * tint.a);
    const uint32_t redBlue = divide255((texel >> 16 & 255) * tint.r) << 16 | divide255((texel & 255) * tint.b);
    const uint32_t green = divide255((texel >> 8 & 255) * tint.g);
    return blendOnto<kBlend>(dst, redBlue, green, alpha);
}

#if defined(__SSE2__)
// The same sums for four pixels at once, eight 16-bit channels a register.
inline __m128i divide255Lanes(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Two pixels' channels (B, G, R, A each) tinted and blended onto two pixels.
template <BlendMode kBlend, bool kTinted>
inline __m128i blendTwo(__m128i src, __m128i dst, __m128i tint) {
    const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    if (kTinted) src = divide255Lanes(_mm_mullo_epi16(src, tint));
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF);
    if (kBlend == BlendMode::Additive)  // the alpha lane adds nothing; packing saturates
        return _mm_add_epi16(dst, divide255Lanes(_mm_mullo_epi16(_mm_andnot_si128(alphaLanes, src), alpha)));
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    return divide255Lanes(
        _mm_add_epi16(_mm_mullo_epi16(_mm_or_si128(src, alphaLanes), alpha), _mm_mullo_epi16(dst, keep)));
}

// A tint as the lanes blendTwo multiplies by.
inline __m128i tintLanes(Color4B tint) {
    return _mm_set_epi16(tint.a, tint.r, tint.g, tint.b, tint.a, tint.r, tint.g, tint.b);
}

// Four texels in a row, tinted, over four pixels in a row (normal blending).
inline void blendFourTintedInARow(const uint32_t* texels, uint32_t* pixels, __m128i tints) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels));
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    const __m128i low =
        blendTwo<BlendMode::Normal, true>(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero), tints);
    const __m128i high =
        blendTwo<BlendMode::Normal, true>(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero), tints);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), _mm_packus_epi16(low, high));
}

// Four untinted texels in a row over four pixels in a row (normal blending).
inline void blendFourInARow(const uint32_t* texels, uint32_t* pixels) {
    const __m128i zero = _mm_setzero_si128(), none = _mm_set1_epi16(255);
    const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels));
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    const __m128i low =
        blendTwo<BlendMode::Normal, false>(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero), none);
    const __m128i high =
        blendTwo<BlendMode::Normal, false>(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero), none);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), _mm_packus_epi16(low, high));
}
#endif

}  // namespace engine::pixel
