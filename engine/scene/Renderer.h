#pragma once
// What the scene graph needs from a render backend. The scene walks its nodes and
// hands the backend world-space triangles; backends (headless, SDL2) never see nodes.
//
// Coordinates are design units with the origin at the bottom left and y up, as the
// game lays out its screens; the backend maps them to pixels (letterboxing, y flip).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

enum class BlendMode { Normal, Additive };

struct Vertex {
    Vec2 position;  // world (design) space
    Vec2 texCoord;  // 0..1 within the texture, (0, 0) its top left corner; ignored without one
    Color4B color;  // multiplied with the texture; alpha carries opacity
};

// A picture the backend can draw. Pixel size is what the file holds.
class Texture : public Ref {
public:
    Texture(int pixelWidth, int pixelHeight) : width_(pixelWidth), height_(pixelHeight) {}
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    Size size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }

private:
    int width_, height_;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame(Color4B clearColor) = 0;
    virtual void endFrame() = 0;
    // `texture` may be null for solid colour. Indices address `vertices`.
    virtual void drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                               size_t indexCount, BlendMode blend) = 0;
    // Clips later drawing to a world-space rectangle, nested clips intersect.
    virtual void pushClip(const Rect& worldRect) = 0;
    virtual void popClip() = 0;
};

// Turns files and text into textures; owned by the backend, used by the caches.
// Both calls return a new texture whose first reference belongs to the caller (the
// texture cache keeps it; labels hold theirs): return `new Texture...`, never an
// autoreleased one.
class TextureFactory {
public:
    virtual ~TextureFactory() = default;
    // A texture from a PNG or JPG file, or nullptr with a log line.
    virtual Texture* loadTexture(const std::string& fullPath) = 0;
    // A texture from tightly packed RGBA8 pixels, top row first.
    virtual Texture* createTexture(int width, int height, const uint8_t* rgba) = 0;
};

}  // namespace engine
