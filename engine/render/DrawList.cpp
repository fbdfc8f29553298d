#include "engine/render/DrawList.h"

#include <cmath>
#include <cstring>

namespace engine {
namespace {

// Draws looked ahead for a match before one counts as new: a frame inserts or drops a
// few draws at a time (a sprite added, a label gone), never hundreds.
constexpr size_t kLookAhead = 64;

uint64_t mix(uint64_t hash, uint64_t value) {
    hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    return hash;
}

uint64_t bitsOf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// A pixel coordinate for the bounds: far-off or broken corners only widen them.
int outward(float value, bool up) {
    if (!std::isfinite(value)) return up ? 1 << 28 : -(1 << 28);
    const float limited = std::clamp(value, -float(1 << 28), float(1 << 28));
    return up ? static_cast<int>(std::ceil(limited)) + 1 : static_cast<int>(std::floor(limited)) - 1;
}

}  // namespace

void DrawList::clear() {
    draws_.clear();
    vertices_.clear();
    indices_.clear();
    held_.clear();
}

PixelRect DrawList::boundsOf(const PixelVertex* vertices, size_t count, const PixelRect& clip) {
    if (count == 0) return {};
    float x0 = vertices[0].x, x1 = x0, y0 = vertices[0].y, y1 = y0;
    bool finite = true;
    for (size_t i = 0; i < count; ++i) {
        const PixelVertex& v = vertices[i];
        finite = finite && std::isfinite(v.x) && std::isfinite(v.y);
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    if (!finite) return clip;
    const int left = outward(x0, false), top = outward(y0, false);
    const PixelRect box{left, top, outward(x1, true) - left, outward(y1, true) - top};
    return box.intersection(clip);
}

void DrawList::add(Texture* texture, uint64_t textureSerial, BlendMode blend, const PixelRect& clip,
                   const PixelVertex* vertices, size_t vertexCount, const uint16_t* indices, size_t indexCount) {
    const PixelRect bounds = boundsOf(vertices, vertexCount, clip);
    if (bounds.empty() || indexCount == 0) return;
    Draw draw{texture,
              textureSerial,
              blend,
              clip,
              bounds,
              static_cast<uint32_t>(vertices_.size()),
              static_cast<uint32_t>(vertexCount),
              static_cast<uint32_t>(indices_.size()),
              static_cast<uint32_t>(indexCount),
              0};
    uint64_t hash = mix(mix(textureSerial, static_cast<uint64_t>(blend)), vertexCount << 32 | indexCount);
    hash = mix(mix(hash, uint64_t(uint32_t(clip.x)) << 32 | uint32_t(clip.y)),
               uint64_t(uint32_t(clip.w)) << 32 | uint32_t(clip.h));
    for (size_t i = 0; i < vertexCount; ++i) {
        const PixelVertex& v = vertices[i];
        const uint64_t colour = uint64_t{v.r} | uint64_t{v.g} << 8 | uint64_t{v.b} << 16 | uint64_t{v.a} << 24;
        hash = mix(mix(mix(hash, bitsOf(v.x) << 32 | bitsOf(v.y)), bitsOf(v.u) << 32 | bitsOf(v.v)), colour);
    }
    for (size_t i = 0; i < indexCount; ++i) hash = mix(hash, indices[i]);
    draw.hash = hash;
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    indices_.insert(indices_.end(), indices, indices + indexCount);
    if (texture) held_.emplace_back(texture);
    draws_.push_back(draw);
}

void DrawList::releaseTextures() {
    held_.clear();
    for (Draw& draw : draws_) draw.texture = nullptr;
}

bool DrawList::same(size_t mine, const DrawList& other, size_t theirs) const {
    const Draw &a = draws_[mine], &b = other.draws_[theirs];
    if (a.hash != b.hash || a.textureSerial != b.textureSerial || a.blend != b.blend || !(a.clip == b.clip) ||
        a.vertexCount != b.vertexCount || a.indexCount != b.indexCount)
        return false;
    // Byte for byte: the same bytes draw the same pixels (a -0 against a 0 merely counts
    // as a change).
    return std::memcmp(vertices(a), other.vertices(b), a.vertexCount * sizeof(PixelVertex)) == 0 &&
           std::memcmp(indices(a), other.indices(b), a.indexCount * sizeof(uint16_t)) == 0;
}

void DrawList::addChangesSince(const DrawList& before, DamageRegion& changed, const PaintsOver& paintsOver) const {
    const size_t mine = size(), theirs = before.size();
    // partners_[i]: the draw of `before` draw i of this frame is matched with, or -1.
    partners_.assign(mine, -1);
    theirPartners_.assign(theirs, -1);
    auto match = [&](size_t i, size_t j) {
        partners_[i] = static_cast<int>(j);
        theirPartners_[j] = static_cast<int>(i);
    };
    size_t head = 0;
    for (; head < mine && head < theirs && same(head, before, head); ++head) match(head, head);
    size_t tail = 0;
    for (; tail < mine - head && tail < theirs - head && same(mine - 1 - tail, before, theirs - 1 - tail); ++tail)
        match(mine - 1 - tail, theirs - 1 - tail);
    // In between, each draw of this frame takes the first equal one of the frame before
    // within the look-ahead.
    size_t next = head;
    const size_t theirsEnd = theirs - tail;
    for (size_t i = head; i < mine - tail; ++i)
        for (size_t j = next; j < theirsEnd && j < next + kLookAhead; ++j)
            if (same(i, before, j)) {
                match(i, j);
                next = j + 1;
                break;
            }
    // `partnerAfter(k)`: the draw of this frame that frame position k (past the draw in
    // question) stands for when it is matched, else -1.
    auto hidden = [&](const PixelRect& bounds, size_t from, size_t count, auto partnerAt) {
        if (!paintsOver) return false;
        for (size_t k = from; k < count; ++k) {
            const int here = partnerAt(k);
            if (here >= 0 && draws_[here].bounds.contains(bounds) && paintsOver(static_cast<size_t>(here), bounds))
                return true;
        }
        return false;
    };
    for (size_t i = 0; i < mine; ++i)
        if (partners_[i] < 0 &&
            !hidden(draws_[i].bounds, i + 1, mine, [&](size_t k) { return partners_[k] >= 0 ? int(k) : -1; }))
            changed.add(draws_[i].bounds);
    for (size_t j = 0; j < theirs; ++j)
        if (theirPartners_[j] < 0 &&
            !hidden(before.draws_[j].bounds, j + 1, theirs, [&](size_t k) { return theirPartners_[k]; }))
            changed.add(before.draws_[j].bounds);
}

}  // namespace engine
