#pragma once
// An open polyline of a given width and colour, drawn as triangles (each segment a
// quad, each inner joint filled with a small disc so turns have no notches).
// The points are in the node's space; paylines are drawn this way.
#include <vector>

#include "engine/core/Color.h"
#include "engine/scene/Node.h"

namespace engine {

class LineNode : public Node {
public:
    static LineNode* create(std::vector<Vec2> points = {}, float width = 1, Color4B color = {});
    const char* getTypeName() const override { return "LineNode"; }

    void setPoints(std::vector<Vec2> points) { points_ = std::move(points); }
    const std::vector<Vec2>& getPoints() const { return points_; }
    void setLineWidth(float width) { width_ = width; }
    float getLineWidth() const { return width_; }
    // The line's own colour and alpha, multiplied by the displayed colour and opacity.
    void setLineColor(const Color4B& color) { lineColor_ = color; }
    const Color4B& getLineColor() const { return lineColor_; }

    void draw(Renderer& renderer, const DrawState& state) override;

private:
    LineNode(std::vector<Vec2> points, float width, Color4B color);
    std::vector<Vec2> points_;
    float width_;
    Color4B lineColor_;
};

}  // namespace engine
