/*
 * Turns a node-space quad into four world-space vertices and two triangles for the renderer; the
 * single-colour form forwards to the per-corner one.
 */
#include "engine/scene/QuadDrawing.h"

namespace engine::quad {

Color4B vertexColor(const DrawState& state, Color4B tint) {
    // Scales two 0..255 channels and rounds down: 128 and 128 give 16384 / 255 = 64, and 255
    // leaves the other unchanged.
    auto mul = [](unsigned a, unsigned b) { return static_cast<uint8_t>(a * b / 255); };
    return {mul(state.color.r, tint.r), mul(state.color.g, tint.g), mul(state.color.b, tint.b),
            mul(state.opacity, tint.a)};
}

void draw(Renderer& renderer, Texture* texture, const DrawState& state, const Vec2 corners[4], const Vec2 texCoords[4],
          Color4B color, BlendMode blend) {
    const Color4B colors[4] = {color, color, color, color};
    drawColored(renderer, texture, state, corners, texCoords, colors, blend);
}

void drawColored(Renderer& renderer, Texture* texture, const DrawState& state, const Vec2 corners[4],
                 const Vec2 texCoords[4], const Color4B colors[4], BlendMode blend) {
    // Both triangles share the bottom-right to top-left diagonal and wind the same way.
    static const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};
    Vertex vertices[4];
    for (int i = 0; i < 4; ++i) vertices[i] = {state.world.apply(corners[i]), texCoords[i], colors[i]};
    renderer.drawTriangles(texture, vertices, 4, kIndices, 6, blend);
}

}  // namespace engine::quad
