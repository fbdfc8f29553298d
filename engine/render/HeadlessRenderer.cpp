/*
 * Records draw calls into a frame under construction and hands them over whole when it ends, so
 * queries keep seeing the last finished frame while the next is drawn. Each call keeps the clip in
 * force when it was made. A frame runs from beginFrame through clips and draws to endFrame.
 */
#include "engine/render/HeadlessRenderer.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {
namespace {
// Rectangles that don't meet get zero size, never negative: x spans 0..10 and 20..30 give x0 = 20,
// x1 = 10, width 0.
Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    float x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
}  // namespace

Rect HeadlessRenderer::DrawCall::bounds() const {
    if (vertices.empty()) return {};
    float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
    for (const Vertex& v : vertices) {
        x0 = std::min(x0, v.position.x);
        x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y);
        y1 = std::max(y1, v.position.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void HeadlessRenderer::beginFrame(Color4B clearColor) {
    current_.clear();
    clips_.clear();
    clear_ = clearColor;
}

void HeadlessRenderer::endFrame() {
    // Leftover clips stay on the stack until the next beginFrame, so clipDepth can still report
    // them.
    if (!clips_.empty()) log("HeadlessRenderer::endFrame %zu clip(s) still pushed", clips_.size());
    last_ = std::move(current_);
    current_.clear();
    lastClear_ = clear_;
    ++frames_;
}

void HeadlessRenderer::drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount,
                                     const uint16_t* indices, size_t indexCount, BlendMode blend) {
    DrawCall call;
    call.texture = texture;
    call.vertices.assign(vertices, vertices + vertexCount);
    call.indices.assign(indices, indices + indexCount);
    call.blend = blend;
    // Left unset without a clip, which differs from a clip of zero size.
    if (!clips_.empty()) call.clip = clips_.back();
    current_.push_back(std::move(call));
}

void HeadlessRenderer::pushClip(const Rect& worldRect) {
    // The top already holds the intersection of those beneath it, so intersecting with it alone is
    // enough.
    clips_.push_back(clips_.empty() ? worldRect : intersect(clips_.back(), worldRect));
}

void HeadlessRenderer::popClip() {
    if (clips_.empty()) {
        log("HeadlessRenderer::popClip without a matching pushClip");
        return;
    }
    clips_.pop_back();
}

size_t HeadlessRenderer::callsWithTexture(const Texture* texture) const {
    return static_cast<size_t>(
        std::count_if(last_.begin(), last_.end(), [&](const DrawCall& c) { return c.texture.get() == texture; }));
}

}  // namespace engine
