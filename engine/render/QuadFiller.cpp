#include "engine/render/QuadFiller.h"

#include <algorithm>
#include <cmath>

#include "engine/render/ClearTiles.h"
#include "engine/render/PixelBlend.h"

namespace engine {
namespace {

constexpr int kFraction = 16;  // texel steps in 16.16 fixed point
constexpr float kOne = 1 << kFraction;

// The first pixel whose centre is at or right of `x`.
int firstCentreFrom(float x) {
    return static_cast<int>(std::ceil(x - 0.5f));
}

struct Span {
    uint32_t* out;
    int count;
    int32_t u, v, du, dv;  // texel position of the first pixel and its step, 16.16
};

struct TexelWindow {
    const uint32_t* texels;
    int pitch;
    int u0, v0, u1, v1;       // inclusive texel bounds the span may read
    const ClearTiles* clear;  // where the texels are clear, or nullptr
};

// Pixels a span is looked at in to step over clear texels.
constexpr int kChunk = 16;

// kClamped: some texel positions of the span may fall (by rounding) outside the window.
template <BlendMode kBlend, bool kTinted, bool kClamped>
void fillSpanAs(const Span& span, const TexelWindow& window, Color4B tint) {
    // Locals, so the stores into the pixels cannot be taken to change them.
    uint32_t* const out = span.out;
    const uint32_t* const texels = window.texels;
    const int count = span.count, pitch = window.pitch;
    const int u0 = window.u0, u1 = window.u1, v0 = window.v0, v1 = window.v1;
    const int32_t du = span.du, dv = span.dv;
    int32_t u = span.u, v = span.v;
    auto fetch = [&] {
        int tu = u >> kFraction, tv = v >> kFraction;
        if (kClamped) tu = std::clamp(tu, u0, u1), tv = std::clamp(tv, v0, v1);
        u += du, v += dv;
        return texels[static_cast<size_t>(tv) * pitch + tu];
    };
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i tints = pixel::tintLanes(tint);
    for (; i + 4 <= count; i += 4) {
        const uint32_t t0 = fetch(), t1 = fetch(), t2 = fetch(), t3 = fetch();
        const __m128i src =
            _mm_set_epi32(static_cast<int>(t3), static_cast<int>(t2), static_cast<int>(t1), static_cast<int>(t0));
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        const __m128i low =
            pixel::blendTwo<kBlend, kTinted>(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero), tints);
        const __m128i high =
            pixel::blendTwo<kBlend, kTinted>(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero), tints);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i) {
        const uint32_t texel = fetch();
        out[i] = kTinted ? pixel::blendTintedOnto<kBlend>(out[i], texel, tint)
                         : pixel::blendOnto<kBlend>(out[i], texel & 0x00FF00FFu, texel >> 8 & 255, texel >> 24);
    }
}

// The span's texels clamped into the window, dispatched to the faster loop when no
// position can fall outside.
template <BlendMode kBlend, bool kTinted>
void fillWhole(const Span& span, const TexelWindow& window, Color4B tint) {
    // Positions move in a straight line, so the span's two ends bound all of them.
    const int64_t lastU = span.u + int64_t{span.du} * (span.count - 1),
                  lastV = span.v + int64_t{span.dv} * (span.count - 1);
    const bool inside = std::min<int64_t>(span.u, lastU) >> kFraction >= window.u0 &&
                        std::max<int64_t>(span.u, lastU) >> kFraction <= window.u1 &&
                        std::min<int64_t>(span.v, lastV) >> kFraction >= window.v0 &&
                        std::max<int64_t>(span.v, lastV) >> kFraction <= window.v1;
    if (inside)
        fillSpanAs<kBlend, kTinted, false>(span, window, tint);
    else
        fillSpanAs<kBlend, kTinted, true>(span, window, tint);
}

// Pixels [from, to) of the span, positions and all.
Span partOf(const Span& span, int from, int to) {
    return {span.out + from,
            to - from,
            static_cast<int32_t>(span.u + int64_t{span.du} * from),
            static_cast<int32_t>(span.v + int64_t{span.dv} * from),
            span.du,
            span.dv};
}

// The texels pixels [from, from + n) of the span read (clamped as the loops clamp them)
// lie in [u0, u1] x [v0, v1].
struct TexelBox {
    int u0, v0, u1, v1;
};
TexelBox texelsRead(const Span& span, int from, int n, const TexelWindow& window) {
    const int64_t u0 = span.u + int64_t{span.du} * from, v0 = span.v + int64_t{span.dv} * from;
    const int64_t u1 = u0 + int64_t{span.du} * (n - 1), v1 = v0 + int64_t{span.dv} * (n - 1);
    auto texel = [](int64_t position, int low, int high) {
        return static_cast<int>(std::clamp<int64_t>(position >> kFraction, low, high));
    };
    return {texel(std::min(u0, u1), window.u0, window.u1), texel(std::min(v0, v1), window.v0, window.v1),
            texel(std::max(u0, u1), window.u0, window.u1), texel(std::max(v0, v1), window.v0, window.v1)};
}

// True when pixels [from, from + n) of the span read only clear texels: they stay as
// they are.
bool readsOnlyClear(const Span& span, int from, int n, const TexelWindow& window) {
    const TexelBox box = texelsRead(span, from, n, window);
    return window.clear->allClear(box.u0, box.v0, box.u1, box.v1);
}

template <BlendMode kBlend, bool kTinted>
void fillSpan(const Span& span, const TexelWindow& window, Color4B tint) {
    if (!window.clear || span.count < 2 * kChunk) {
        fillWhole<kBlend, kTinted>(span, window, tint);
        return;
    }
    if (const TexelBox box = texelsRead(span, 0, span.count, window);
        !window.clear->anyClear(box.u0, box.v0, box.u1, box.v1)) {
        fillWhole<kBlend, kTinted>(span, window, tint);  // nothing clear along the whole span
        return;
    }
    // Stretches that read only clear texels are stepped over; the rest is filled in runs.
    int pending = 0;
    for (int i = 0; i < span.count; i += kChunk) {
        const int n = std::min(kChunk, span.count - i);
        if (!readsOnlyClear(span, i, n, window)) continue;
        if (pending < i) fillWhole<kBlend, kTinted>(partOf(span, pending, i), window, tint);
        pending = i + n;
    }
    if (pending < span.count) fillWhole<kBlend, kTinted>(partOf(span, pending, span.count), window, tint);
}

using SpanFill = void (*)(const Span&, const TexelWindow&, Color4B);

SpanFill chooseFill(BlendMode blend, bool tinted) {
    if (blend == BlendMode::Additive)
        return tinted ? fillSpan<BlendMode::Additive, true> : fillSpan<BlendMode::Additive, false>;
    return tinted ? fillSpan<BlendMode::Normal, true> : fillSpan<BlendMode::Normal, false>;
}

// Narrows [lo, hi) to the x where 0 <= start + step * x < 1.
void narrow(float start, float step, float& lo, float& hi) {
    if (std::fabs(step) < 1e-12f) {
        if (start < 0 || start >= 1) lo = hi;
        return;
    }
    float a = -start / step, b = (1 - start) / step;
    if (step < 0) std::swap(a, b);
    lo = std::max(lo, a), hi = std::min(hi, b);
}

}  // namespace

bool fillQuad(const ArgbImage& target, const PixelClip& clip, const ArgbImage& texture, const QuadCorner corners[4],
              Color4B modulation, BlendMode blend, const ClearTiles* clearTiles) {
    const Vec2 p0 = corners[0].position, p1 = corners[1].position, p2 = corners[2].position, p3 = corners[3].position;
    const Vec2 t0 = corners[0].texCoord, t1 = corners[1].texCoord, t2 = corners[2].texCoord, t3 = corners[3].texCoord;
    // The fourth corner must close the parallelogram, on screen and in the texture.
    constexpr float kPixelSlack = 0.05f, kTexSlack = 1e-4f;
    if (std::fabs(p1.x + p2.x - p0.x - p3.x) > kPixelSlack || std::fabs(p1.y + p2.y - p0.y - p3.y) > kPixelSlack ||
        std::fabs(t1.x + t2.x - t0.x - t3.x) > kTexSlack || std::fabs(t1.y + t2.y - t0.y - t3.y) > kTexSlack)
        return false;
    if (!target.pixels || !texture.pixels || texture.width <= 0 || texture.height <= 0) return false;
    if (modulation.a == 0) return true;

    // Screen point = p0 + s * a + t * b with s, t in [0, 1); inverted to step s and t along rows.
    const Vec2 a{p1.x - p0.x, p1.y - p0.y}, b{p2.x - p0.x, p2.y - p0.y};
    const float det = a.x * b.y - a.y * b.x;
    if (std::fabs(det) < 1e-6f) return true;  // edge-on: covers no pixel centre
    const float dsdx = b.y / det, dtdx = -a.y / det;

    // Texel position = texel origin + s * across + t * down, in texels.
    const float w = static_cast<float>(texture.width), h = static_cast<float>(texture.height);
    const Vec2 origin{t0.x * w, t0.y * h};
    const Vec2 across{(t1.x - t0.x) * w, (t1.y - t0.y) * h}, down{(t2.x - t0.x) * w, (t2.y - t0.y) * h};
    const float uMin = std::min({t0.x, t1.x, t2.x, t3.x}) * w, uMax = std::max({t0.x, t1.x, t2.x, t3.x}) * w;
    const float vMin = std::min({t0.y, t1.y, t2.y, t3.y}) * h, vMax = std::max({t0.y, t1.y, t2.y, t3.y}) * h;
    TexelWindow window{texture.pixels,
                       texture.pitch,
                       std::clamp(static_cast<int>(std::floor(uMin + kTexSlack)), 0, texture.width - 1),
                       std::clamp(static_cast<int>(std::floor(vMin + kTexSlack)), 0, texture.height - 1),
                       0,
                       0,
                       clearTiles};
    window.u1 = std::clamp(static_cast<int>(std::ceil(uMax - kTexSlack)) - 1, window.u0, texture.width - 1);
    window.v1 = std::clamp(static_cast<int>(std::ceil(vMax - kTexSlack)) - 1, window.v0, texture.height - 1);

    const int clipX0 = std::max(0, clip.x), clipX1 = std::min(target.width, clip.x + clip.w);
    const int clipY0 = std::max(0, clip.y), clipY1 = std::min(target.height, clip.y + clip.h);
    const float minY = std::min({p0.y, p1.y, p2.y, p3.y}), maxY = std::max({p0.y, p1.y, p2.y, p3.y});
    const int rowBegin = std::max(clipY0, firstCentreFrom(minY)), rowEnd = std::min(clipY1, firstCentreFrom(maxY));

    const bool tinted = modulation.r != 255 || modulation.g != 255 || modulation.b != 255 || modulation.a != 255;
    const SpanFill fill = chooseFill(blend, tinted);
    const float dudx = across.x * dsdx + down.x * dtdx, dvdx = across.y * dsdx + down.y * dtdx;
    const int32_t du = static_cast<int32_t>(std::lround(dudx * kOne)),
                  dv = static_cast<int32_t>(std::lround(dvdx * kOne));
    for (int y = rowBegin; y < rowEnd; ++y) {
        // s and t at the centre x = 0.5 of this row.
        const float cy = y + 0.5f - p0.y, cx = 0.5f - p0.x;
        const float s = (cx * b.y - cy * b.x) / det, t = (a.x * cy - a.y * cx) / det;
        float lo = -1e9f, hi = 1e9f;  // in units of x from the centre of pixel 0
        narrow(s, dsdx, lo, hi);
        narrow(t, dtdx, lo, hi);
        if (lo >= hi) continue;
        const int start = static_cast<int>(std::ceil(lo));  // the row's first pixel, clipped or not
        const int x0 = std::max(clipX0, start), x1 = std::min(clipX1, static_cast<int>(std::ceil(hi)));
        if (x0 >= x1) continue;
        // Texel positions step from the row's own first pixel, so a clipped draw (a part of
        // a window drawn again) picks exactly the texels the whole draw picks.
        const float sx = s + dsdx * start, tx = t + dtdx * start;
        const float u = origin.x + across.x * sx + down.x * tx, v = origin.y + across.y * sx + down.y * tx;
        const int64_t skipped = x0 - start;
        Span span{target.pixels + static_cast<size_t>(y) * target.pitch + x0,
                  x1 - x0,
                  static_cast<int32_t>(static_cast<int64_t>(std::floor(u * kOne)) + du * skipped),
                  static_cast<int32_t>(static_cast<int64_t>(std::floor(v * kOne)) + dv * skipped),
                  du,
                  dv};
        fill(span, window, modulation);
    }
    return true;
}

}  // namespace engine
