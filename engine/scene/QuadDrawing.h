#pragma once
// Small helpers the node kinds share to hand quads to the renderer.
#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/scene/Node.h"
#include "engine/scene/Renderer.h"

namespace engine::quad {

// The vertex colour of a node: its displayed colour times `tint`, alpha the displayed
// opacity times the tint's alpha.
Color4B vertexColor(const DrawState& state, Color4B tint = {});

// Draws one quad given in node space (bottom left, bottom right, top left, top right)
// with texture coordinates for the same corners.
void draw(Renderer& renderer, Texture* texture, const DrawState& state, const Vec2 corners[4], const Vec2 texCoords[4],
          Color4B color, BlendMode blend = BlendMode::Normal);
// The same with one colour a corner (gradients).
void drawColored(Renderer& renderer, Texture* texture, const DrawState& state, const Vec2 corners[4],
                 const Vec2 texCoords[4], const Color4B colors[4], BlendMode blend = BlendMode::Normal);

}  // namespace engine::quad
