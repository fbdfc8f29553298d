#pragma once
// A renderer that draws nothing and keeps the geometry of the last finished frame, so
// tests of any layer can ask what was on screen (which textures, where, how blended,
// under which clip) without a display.
#include <optional>
#include <vector>

#include "engine/scene/Renderer.h"

namespace engine {

class HeadlessRenderer : public Renderer {
public:
    struct DrawCall {
        RefPtr<Texture> texture;       // null for solid colour
        std::vector<Vertex> vertices;  // world space
        std::vector<uint16_t> indices;
        BlendMode blend = BlendMode::Normal;
        std::optional<Rect> clip;  // the intersection of the clips in force
        // The world-space bounds of the vertices.
        Rect bounds() const;
    };

    void beginFrame(Color4B clearColor) override;
    void endFrame() override;
    void drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                       size_t indexCount, BlendMode blend) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;

    // The calls of the last frame that ended (endFrame), in drawing order.
    const std::vector<DrawCall>& lastFrame() const { return last_; }
    Color4B lastClearColor() const { return lastClear_; }
    size_t framesDrawn() const { return frames_; }
    // Draw calls of the last frame that use this texture.
    size_t callsWithTexture(const Texture* texture) const;
    // Clips pushed and not popped: a frame that ends non-zero leaked a clip.
    size_t clipDepth() const { return clips_.size(); }

private:
    std::vector<DrawCall> current_, last_;
    std::vector<Rect> clips_;
    Color4B clear_{}, lastClear_{};
    size_t frames_ = 0;
};

}  // namespace engine
