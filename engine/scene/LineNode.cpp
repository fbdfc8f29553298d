/*
 * Turns a list of points into one indexed triangle batch, rebuilt on each draw. A first pass adds
 * a quad for each segment, a second adds a disc at each inner point, and both share one vertex
 * list through the add helper. Vertices are transformed to world space as they are added, so the
 * width scales with the node.
 */
#include "engine/scene/LineNode.h"

#include <cmath>

#include "engine/scene/Autorelease.h"
#include "engine/scene/QuadDrawing.h"
#include "engine/scene/Renderer.h"

namespace engine {
namespace {

// Sides of the disc that fills each joint.
constexpr int kJointSides = 8;
constexpr float kPi = 3.14159265358979323846f;

}  // namespace

LineNode* LineNode::create(std::vector<Vec2> points, float width, Color4B color) {
    return autoreleased(new LineNode(std::move(points), width, color));
}

LineNode::LineNode(std::vector<Vec2> points, float width, Color4B color)
    : points_(std::move(points)), width_(width), lineColor_(color) {}

void LineNode::draw(Renderer& renderer, const DrawState& state) {
    if (points_.size() < 2 || width_ <= 0) return;
    Color4B color = quad::vertexColor(state, lineColor_);
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    auto add = [&](Vec2 p) {
        vertices.push_back({state.world.apply(p), {}, color});
        return static_cast<uint16_t>(vertices.size() - 1);
    };
    float half = width_ / 2;
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
        Vec2 a = points_[i], b = points_[i + 1];
        Vec2 d = b - a;
        float len = d.length();
        // Repeated points give a zero length, which would divide by zero in the normal below.
        if (len == 0) continue;
        // The normal is the direction turned a quarter left and scaled to half the width. From (0,
        // 0) to (10, 0) at width 4 it is (0, 2), so the quad spans y from -2 to 2.
        Vec2 n(-d.y / len * half, d.x / len * half);
        uint16_t i0 = add(a + n), i1 = add(a - n), i2 = add(b + n), i3 = add(b - n);
        indices.insert(indices.end(), {i0, i1, i2, i2, i1, i3});
    }
    for (size_t i = 1; i + 1 < points_.size(); ++i) {
        uint16_t centre = add(points_[i]);
        uint16_t first = 0, previous = 0;
        // Runs one step past the last side: step 8 reuses the first rim vertex to close the disc,
        // giving 8 triangles from 9 vertices.
        for (int s = 0; s <= kJointSides; ++s) {
            float angle = 2 * kPi * static_cast<float>(s % kJointSides) / kJointSides;
            uint16_t rim = s == kJointSides ? first : add(points_[i] + Vec2(std::cos(angle), std::sin(angle)) * half);
            if (s == 0)
                first = rim;
            else
                indices.insert(indices.end(), {centre, previous, rim});
            previous = rim;
        }
    }
    if (!indices.empty())
        renderer.drawTriangles(nullptr, vertices.data(), vertices.size(), indices.data(), indices.size(),
                               BlendMode::Normal);
}

}  // namespace engine
