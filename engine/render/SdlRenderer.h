#pragma once
// The SDL2 backend: upright rectangles as blits (fills for solid colour), any other
// world-space triangles through SDL_RenderGeometry, normal and additive blending, clips
// as SDL clip rectangles, and the design area letterboxed into the output (scaled to
// fit, centred, y flipped). Works on a window's renderer, on a software renderer drawing
// into a surface (SoftwareCanvas), and on a window's own surface (no GPU) alike. On a
// surface, sprites SDL's software renderer is slow at are drawn straight into its pixels
// instead: upright ones at one texel a pixel by opacity runs, all other sprites by the
// quad filler.
//
// A frame: beginFrame (clears the bars black and the design area to the clear colour),
// drawing, endFrame; then, optionally, readPixels/writePng; then present() for a window.
//
// Redrawing only changes (a window's surface always; a canvas when asked): the frame's
// draws are kept (DrawList) instead of drawn at once, and endFrame compares them with
// the last frame's and draws again only the parts where they differ, clear colour
// first, each draw clipped to the part. A frame equal to the last draws nothing and
// presents nothing. The pixels are those of a whole redraw: every drawing path paints a
// pixel the same whatever the clip.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/DamageRegion.h"
#include "engine/render/DrawList.h"
#include "engine/render/Letterbox.h"
#include "engine/render/PixelRect.h"
#include "engine/render/QuadFiller.h"
#include "engine/render/SdlTextureFactory.h"
#include "engine/scene/Renderer.h"

struct SDL_Renderer;
struct SDL_Vertex;
struct SDL_Surface;
struct SDL_Window;
struct SDL_Rect;
struct SDL_Color;

namespace engine {

class OpacityRuns;
class SdlTexture;

class SdlRenderer : public Renderer {
public:
    // Takes ownership of `renderer`; textures made by textureFactory() stay safe to
    // release after this object is gone. `pixels`, when given, is the surface a software
    // `renderer` draws into: turned and glowing sprites are then filled straight into it
    // (QuadFiller), much faster than SDL fills their triangles.
    explicit SdlRenderer(SDL_Renderer* renderer, SDL_Surface* pixels = nullptr);
    // A window without a GPU: `software` is SDL's software renderer made for `window`
    // (it draws into the window's surface). Frames are drawn by the canvas's own paths
    // into that surface, only where they changed, and present() copies the changed parts
    // to the screen (SDL_UpdateWindowSurfaceRects).
    static std::unique_ptr<SdlRenderer> forWindowSurface(SDL_Renderer* software, SDL_Window* window);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // The size screens lay out in; the letterbox follows the output size every frame.
    void setDesignSize(const Size& design);
    const Size& getDesignSize() const { return design_; }
    // The mapping of the frame being drawn (or the last one).
    const Letterbox& letterbox() const { return letterbox_; }
    // The output in pixels now (a window's drawable size, high-DPI included).
    Size outputSize() const;

    void beginFrame(Color4B clearColor) override;
    void endFrame() override;
    void drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                       size_t indexCount, BlendMode blend) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;

    // Whether frames redraw only what changed (see above); a window surface always does.
    void setRedrawsOnlyChanges(bool redraws);
    bool redrawsOnlyChanges() const { return redrawsOnlyChanges_; }
    // What the last frame drew again, in output pixels, when redrawing only changes:
    // nothing when it equalled the frame before, the whole output on a full redraw.
    const std::vector<PixelRect>& lastRedrawn() const { return redrawn_.rects(); }
    // The next frame is drawn whole and shown whole (the window's contents were lost).
    void redrawWholeNext();
    // The next present shows the whole window (it was uncovered, the screen forgot it).
    void presentWholeNext() { presentWhole_ = true; }

    // True when sprites are drawn by the canvas's own paths into a surface.
    bool drawsIntoPixels() const { return pixels_ != nullptr; }
    // Shows the frame: the window renderer's present; on a window's surface, the parts
    // drawn since the last present; nothing for a software canvas.
    void present();
    // The whole output as drawn so far, RGBA8, top row first; false with a log line.
    [[nodiscard]] bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba) const;
    // The output as a PNG file; false with a log line.
    [[nodiscard]] bool writePng(const std::string& path) const;

    TextureFactory& textureFactory() { return *factory_; }
    SDL_Renderer* handle() const { return renderer_; }

private:
    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* pixels, SDL_Window* window);
    void useWindowSurface();
    void setSdlClip(const PixelRect& clip);
    // Bars black, the design area in the clear colour, within `part` (the whole output
    // where SDL draws).
    void clear(const PixelRect& part);
    void fillPixels(const PixelRect& rect, Color4B color);
    // One draw with vertices_ already in pixels, inside activeClip_.
    void execute(SdlTexture* texture, const uint16_t* indices, size_t indexCount, BlendMode blend);
    void redrawChanges();
    void redrawPart(const PixelRect& part);
    // Steps of drawTriangles over vertices_ (already in pixels).
    bool outsideClip() const;
    bool invisible() const;
    bool isUniformQuad(const uint16_t* indices, size_t indexCount) const;
    // An upright rectangle in pixels and, textured, the whole texels it shows.
    struct Upright {
        PixelRect source;  // texels; empty for solid colour
        int x, y, w, h;
        int flip;  // SDL_RendererFlip
    };
    // False: vertices_ are no upright rectangle, or its texels are not whole.
    bool uprightOf(const SdlTexture* texture, Upright& out) const;
    // False: not an upright rectangle, or one the software surface's filler draws better.
    bool drawRectangle(SdlTexture* texture, BlendMode blend);
    // A kept draw the copier draws (untinted, upright, one texel a pixel): where it lands
    // (inside its clip) and how its texels line up; no runs for any other draw.
    struct KeptCopy {
        bool known = false;
        const OpacityRuns* runs = nullptr;
        PixelRect pixels;
        int texelX = 0, texelY = 0;  // texel column (row) minus pixel column (row)
    };
    const KeptCopy& keptCopy(size_t drawIndex);
    // True when kept draw `drawIndex` replaces every pixel of `rect`, whatever lies beneath.
    bool paintsOver(size_t drawIndex, const PixelRect& rect);
    bool fillIntoPixels(SdlTexture* texture, BlendMode blend);  // false: no pixels, or not affine
    // An upright copy at one texel a pixel (normal blending, tinted or not); false when
    // SDL must do it.
    bool copyIntoPixels(SdlTexture* texture, const SDL_Rect& source, int x, int y, BlendMode blend,
                        const SDL_Color& tint);
    ArgbImage pixelTarget() const;  // pixels_ as an image
    PixelClip currentClip() const;
    void drawGeometry(SdlTexture* texture, const uint16_t* indices, size_t indexCount, BlendMode blend);
    PixelRect toPixels(const Rect& design) const;
    Texture* whitePixel();
    void snapUnscaledQuad(const Texture& texture);

    SDL_Renderer* renderer_;
    SDL_Window* window_;          // whose surface is drawn into, or nullptr
    SDL_Surface* pixels_;         // the software target, or nullptr
    std::shared_ptr<int> alive_;  // expires with the renderer (see SdlTexture)
    std::unique_ptr<SdlTextureFactory> factory_;
    RefPtr<Texture> white_;  // solid colour is drawn through it
    Size design_{1136, 640};
    Letterbox letterbox_;
    std::vector<PixelRect> clips_;       // [0] is the design area itself
    PixelRect activeClip_;               // what draws are clipped to now
    PixelRect sdlClip_{-1, -1, -1, -1};  // what SDL was last told (nothing yet)
    std::vector<SDL_Vertex> vertices_;
    std::vector<PixelVertex> kept_;  // vertices_ as a kept draw takes them
    std::vector<int> indices_;

    // Redrawing only changes.
    bool redrawsOnlyChanges_ = false;
    DrawList frame_, lastFrame_;
    std::vector<KeptCopy> copies_;  // of frame_'s draws, worked out when first asked
    DamageRegion redrawn_;          // by the last frame
    DamageRegion unpresented_;      // drawn since the last present
    Color4B clearColor_, lastClearColor_;
    PixelRect lastArea_, lastOutput_;
    bool redrawWhole_ = true;
    bool presentWhole_ = false;
};

// Writes tightly packed RGBA8 pixels (top row first) as a PNG file; false with a log line.
[[nodiscard]] bool writeRgbaPng(const std::string& path, int width, int height, const uint8_t* rgba);

}  // namespace engine
