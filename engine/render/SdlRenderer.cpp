#include "engine/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/SdlTexture.h"

namespace engine {
namespace {
SDL_BlendMode sdlBlend(BlendMode blend) {
    // Straight (not premultiplied) alpha everywhere: pictures and text are stored that way.
    return blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// The canvas's own paths write 0xAARRGGBB words; a window surface without alpha (XRGB)
// has the same layout, its top byte unused.
bool drawableDirectly(const SDL_Surface* surface) {
    if (!surface || SDL_MUSTLOCK(surface)) return false;
    const Uint32 format = surface->format->format;
    return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
}

// Marks a window surface as drawn into: a new one (the window changed size) lacks the
// mark even when it takes the old one's memory, and is drawn whole.
int drawnSurfaceMark;

// SDL's "not told yet" for the clip cache; real clips are never negative in size.
constexpr PixelRect kUnknownClip{-1, -1, -1, -1};

static_assert(sizeof(PixelVertex) == sizeof(SDL_Vertex) && offsetof(PixelVertex, r) == offsetof(SDL_Vertex, color) &&
                  offsetof(PixelVertex, u) == offsetof(SDL_Vertex, tex_coord),
              "a kept draw's corners are copied back into SDL's vertices as they are");
}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* pixels) : SdlRenderer(renderer, pixels, nullptr) {}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* pixels, SDL_Window* window)
    : renderer_(renderer),
      window_(window),
      pixels_(drawableDirectly(pixels) ? pixels : nullptr),
      alive_(std::make_shared<int>(0)),
      factory_(std::make_unique<SdlTextureFactory>(renderer, alive_)) {
    factory_->setKeepsTexels(pixels_ != nullptr);
    letterbox_ = Letterbox(design_, outputSize());
}

std::unique_ptr<SdlRenderer> SdlRenderer::forWindowSurface(SDL_Renderer* software, SDL_Window* window) {
    std::unique_ptr<SdlRenderer> renderer(new SdlRenderer(software, SDL_GetWindowSurface(window), window));
    // Only the canvas's own paths are known to paint the same whatever the clip; SDL's
    // own drawing into a surface of another layout is redrawn whole every frame.
    renderer->redrawsOnlyChanges_ = renderer->pixels_ != nullptr;
    if (!renderer->pixels_) log("SdlRenderer: the window's surface is not 32-bit RGB; SDL draws every frame whole");
    return renderer;
}

SdlRenderer::~SdlRenderer() {
    white_ = nullptr;
    alive_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

void SdlRenderer::setDesignSize(const Size& design) {
    if (design.width <= 0 || design.height <= 0) {
        log("SdlRenderer::setDesignSize ignores the empty size %g x %g", design.width, design.height);
        return;
    }
    design_ = design;
    letterbox_ = Letterbox(design_, outputSize());
}

Size SdlRenderer::outputSize() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return {};
    return {static_cast<float>(w), static_cast<float>(h)};
}

PixelRect SdlRenderer::toPixels(const Rect& design) const {
    Rect r = letterbox_.designRectToPixels(design);
    // Cover every pixel the rectangle touches by more than half, as the triangles do.
    int x0 = static_cast<int>(std::lround(r.minX())), y0 = static_cast<int>(std::lround(r.minY()));
    int x1 = static_cast<int>(std::lround(r.maxX())), y1 = static_cast<int>(std::lround(r.maxY()));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void SdlRenderer::setRedrawsOnlyChanges(bool redraws) {
    redrawsOnlyChanges_ = redraws;
    frame_.clear();
    lastFrame_.clear();
    redrawn_.clear();
    redrawWholeNext();
}

void SdlRenderer::redrawWholeNext() {
    redrawWhole_ = true;
    presentWhole_ = true;
}

void SdlRenderer::useWindowSurface() {
    // SDL makes the window a new surface when its size changes; ask every frame.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    pixels_ = drawableDirectly(surface) ? surface : nullptr;
    if (!pixels_ || pixels_->userdata != &drawnSurfaceMark) {
        redrawWholeNext();
        if (pixels_) pixels_->userdata = &drawnSurfaceMark;
    }
}

void SdlRenderer::beginFrame(Color4B clearColor) {
    if (window_) useWindowSurface();
    letterbox_ = Letterbox(design_, outputSize());
    clips_.assign(1, toPixels(Rect({0, 0}, design_)));
    activeClip_ = clips_[0];
    clearColor_ = clearColor;
    if (redrawsOnlyChanges_) {
        frame_.clear();
        return;
    }
    const Size output = outputSize();
    clear({0, 0, static_cast<int>(output.width), static_cast<int>(output.height)});
    setSdlClip(activeClip_);
}

void SdlRenderer::clear(const PixelRect& part) {
    const PixelRect inside = clips_[0].intersection(part);
    const Color4B black{0, 0, 0, 255};
    if (pixels_) {
        // Plain stores into the pixels: SDL's fill streams past the cache, and the frame's
        // draws read these pixels again at once.
        SDL_RenderFlush(renderer_);
        if (!(inside == part)) fillPixels(part, black);  // the bars
        fillPixels(inside, clearColor_);
        return;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    sdlClip_ = kUnknownClip;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    if (!(inside == part)) {
        SDL_SetRenderDrawColor(renderer_, black.r, black.g, black.b, black.a);  // the bars
        SDL_RenderClear(renderer_);
    }
    const SDL_Rect fill{inside.x, inside.y, inside.w, inside.h};
    SDL_SetRenderDrawColor(renderer_, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    SDL_RenderFillRect(renderer_, &fill);
}

void SdlRenderer::fillPixels(const PixelRect& rect, Color4B color) {
    const PixelRect r = rect.intersection({0, 0, pixels_->w, pixels_->h});
    if (r.empty()) return;
    // The very word SDL would write for the colour, in the surface's own layout.
    const uint32_t word = SDL_MapRGBA(pixels_->format, color.r, color.g, color.b, color.a);
    for (int y = r.y; y < r.bottom(); ++y)
        std::fill_n(static_cast<uint32_t*>(pixels_->pixels) + static_cast<size_t>(y) * (pixels_->pitch / 4) + r.x, r.w,
                    word);
}

void SdlRenderer::endFrame() {
    if (clips_.size() > 1) log("SdlRenderer::endFrame %zu clip(s) still pushed", clips_.size() - 1);
    if (redrawsOnlyChanges_ && !clips_.empty()) redrawChanges();
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    sdlClip_ = kUnknownClip;
}

void SdlRenderer::redrawChanges() {
    const Size output = outputSize();
    const PixelRect whole{0, 0, static_cast<int>(output.width), static_cast<int>(output.height)};
    const PixelRect& area = clips_[0];
    redrawn_.clear();
    copies_.assign(frame_.size(), {});
    if (redrawWhole_ || !pixels_ || !(whole == lastOutput_) || !(area == lastArea_) ||
        !(clearColor_ == lastClearColor_))
        redrawn_.add(whole);
    else
        frame_.addChangesSince(lastFrame_, redrawn_,
                               [this](size_t i, const PixelRect& rect) { return paintsOver(i, rect); });
    for (const PixelRect& part : redrawn_.rects()) {
        redrawPart(part.intersection(whole));
        if (window_) unpresented_.add(part.intersection(whole));
    }
    // The frame drawn is what the next one is compared with; its pictures may go now.
    std::swap(frame_, lastFrame_);
    lastFrame_.releaseTextures();
    frame_.clear();
    lastOutput_ = whole;
    lastArea_ = area;
    lastClearColor_ = clearColor_;
    redrawWhole_ = false;
}

void SdlRenderer::redrawPart(const PixelRect& part) {
    if (part.empty()) return;
    // The last draw that paints the whole part over whatever lies beneath (the screen's
    // background, mostly) makes the clear and every draw before it of no account.
    size_t first = frame_.size();
    while (first > 0 && !(frame_[first - 1].bounds.contains(part) && paintsOver(first - 1, part))) --first;
    if (first > 0)
        --first;
    else
        clear(part);  // as beginFrame clears; then every draw that may touch the part, clipped to it
    for (size_t i = first; i < frame_.size(); ++i) {
        const DrawList::Draw& draw = frame_[i];
        if (!draw.bounds.intersects(part)) continue;
        activeClip_ = draw.clip.intersection(part);
        vertices_.resize(draw.vertexCount);
        std::memcpy(vertices_.data(), frame_.vertices(draw), draw.vertexCount * sizeof(SDL_Vertex));
        execute(static_cast<SdlTexture*>(draw.texture), frame_.indices(draw), draw.indexCount, draw.blend);
    }
}

void SdlRenderer::present() {
    if (!window_) {
        SDL_RenderPresent(renderer_);
        return;
    }
    SDL_RenderFlush(renderer_);
    int result = 0;
    if (presentWhole_ || !redrawsOnlyChanges_) {
        result = SDL_UpdateWindowSurface(window_);
    } else if (!unpresented_.empty()) {
        std::vector<SDL_Rect> rects;
        for (const PixelRect& r : unpresented_.rects()) rects.push_back({r.x, r.y, r.w, r.h});
        result = SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    }
    if (result != 0) log("SdlRenderer::present failed: %s", SDL_GetError());
    unpresented_.clear();
    presentWhole_ = false;
}

void SdlRenderer::drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                                size_t indexCount, BlendMode blend) {
    if (vertexCount == 0 || indexCount == 0) return;
    bool solid = texture == nullptr;
    SdlTexture* sdlTexture = nullptr;
    if (!solid) {
        sdlTexture = dynamic_cast<SdlTexture*>(texture);
        if (!sdlTexture) {
            log("SdlRenderer::drawTriangles a %d x %d texture not made by this backend is skipped",
                texture->pixelWidth(), texture->pixelHeight());
            return;
        }
        if (!sdlTexture->handle()) return;  // its renderer is gone
    }
    vertices_.resize(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
        Vec2 p = letterbox_.designToPixel(vertices[i].position);
        const Color4B& c = vertices[i].color;
        vertices_[i] = SDL_Vertex{{p.x, p.y}, {c.r, c.g, c.b, c.a}, {vertices[i].texCoord.x, vertices[i].texCoord.y}};
    }
    if (outsideClip() || invisible()) return;
    if (redrawsOnlyChanges_ && !clips_.empty()) {
        kept_.resize(vertexCount);
        std::memcpy(kept_.data(), vertices_.data(), vertexCount * sizeof(SDL_Vertex));
        frame_.add(sdlTexture, sdlTexture ? sdlTexture->serial() : 0, blend, activeClip_, kept_.data(), vertexCount,
                   indices, indexCount);
        return;
    }
    execute(sdlTexture, indices, indexCount, blend);
}

void SdlRenderer::execute(SdlTexture* texture, const uint16_t* indices, size_t indexCount, BlendMode blend) {
    setSdlClip(activeClip_);
    // Additive quads (particles) keep the triangles' sub-pixel placement: where they overlap
    // a whole-pixel blit visibly moves the bright spots.
    if (isUniformQuad(indices, indexCount)) {
        if (blend == BlendMode::Normal && drawRectangle(texture, blend)) return;
        if (fillIntoPixels(texture, blend)) return;
    }
    drawGeometry(texture, indices, indexCount, blend);
}

bool SdlRenderer::invisible() const {
    // Fully transparent corners paint nothing in either blending: the draw is left out.
    for (const SDL_Vertex& v : vertices_)
        if (v.color.a != 0) return false;
    return true;
}

bool SdlRenderer::outsideClip() const {
    if (clips_.empty()) return false;
    const PixelRect& clip = activeClip_;
    float x0 = vertices_[0].position.x, x1 = x0, y0 = vertices_[0].position.y, y1 = y0;
    for (const SDL_Vertex& v : vertices_) {
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
    }
    return x1 <= clip.x || y1 <= clip.y || x0 >= clip.x + clip.w || y0 >= clip.y + clip.h;
}

bool SdlRenderer::isUniformQuad(const uint16_t* indices, size_t indexCount) const {
    // The corner order every node kind hands over: bottom left, bottom right, top left, top right.
    static const uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
    if (vertices_.size() != 4 || indexCount != 6 || !std::equal(indices, indices + 6, kQuad)) return false;
    const SDL_Color& c = vertices_[0].color;
    for (const SDL_Vertex& v : vertices_)
        if (v.color.r != c.r || v.color.g != c.g || v.color.b != c.b || v.color.a != c.a) return false;
    return true;
}

bool SdlRenderer::uprightOf(const SdlTexture* texture, Upright& out) const {
    constexpr float kSlack = 0.01f;
    auto same = [](float a, float b) { return std::fabs(a - b) < kSlack; };
    const SDL_FPoint &p0 = vertices_[0].position, &p1 = vertices_[1].position, &p2 = vertices_[2].position,
                     &p3 = vertices_[3].position;
    if (!same(p0.y, p1.y) || !same(p2.y, p3.y) || !same(p0.x, p2.x) || !same(p1.x, p3.x)) return false;
    // Pixels whose centres the rectangle covers, as the triangles would fill them.
    out.x = static_cast<int>(std::lround(std::min(p0.x, p1.x)));
    out.y = static_cast<int>(std::lround(std::min(p0.y, p2.y)));
    out.w = static_cast<int>(std::lround(std::max(p0.x, p1.x))) - out.x;
    out.h = static_cast<int>(std::lround(std::max(p0.y, p2.y))) - out.y;
    out.source = {};
    out.flip = SDL_FLIP_NONE;
    if (!texture) return true;
    const SDL_FPoint &t0 = vertices_[0].tex_coord, &t1 = vertices_[1].tex_coord, &t2 = vertices_[2].tex_coord,
                     &t3 = vertices_[3].tex_coord;
    if (!same(t0.y, t1.y) || !same(t2.y, t3.y) || !same(t0.x, t2.x) || !same(t1.x, t3.x)) return false;
    // The source must be whole texels; a frame cut between texels keeps its filtering.
    const float su0 = std::min(t0.x, t1.x) * texture->pixelWidth(), su1 = std::max(t0.x, t1.x) * texture->pixelWidth();
    const float sv0 = std::min(t0.y, t2.y) * texture->pixelHeight(),
                sv1 = std::max(t0.y, t2.y) * texture->pixelHeight();
    auto whole = [&](float v) { return same(v, std::round(v)); };
    if (!whole(su0) || !whole(su1) || !whole(sv0) || !whole(sv1)) return false;
    out.source = {static_cast<int>(std::round(su0)), static_cast<int>(std::round(sv0)),
                  static_cast<int>(std::round(su1 - su0)), static_cast<int>(std::round(sv1 - sv0))};
    if (out.source.w <= 0 || out.source.h <= 0) return false;
    // Drawn at one texel a pixel: keep the picture's own size on the pixel grid.
    if (same(std::fabs(p1.x - p0.x), static_cast<float>(out.source.w))) out.w = out.source.w;
    if (same(std::fabs(p2.y - p0.y), static_cast<float>(out.source.h))) out.h = out.source.h;
    if ((p1.x - p0.x) * (t1.x - t0.x) < 0) out.flip |= SDL_FLIP_HORIZONTAL;
    if ((p2.y - p0.y) * (t2.y - t0.y) < 0) out.flip |= SDL_FLIP_VERTICAL;
    return true;
}

bool SdlRenderer::drawRectangle(SdlTexture* texture, BlendMode blend) {
    // Upright rectangles (almost everything a screen shows) are blitted: SDL's software
    // renderer copies rows of a rectangle many times faster than it fills triangles.
    Upright at;
    if (!uprightOf(texture, at)) return false;
    const SDL_Color& c = vertices_[0].color;
    if (at.w <= 0 || at.h <= 0) return true;
    if (!texture) {
        SDL_Rect rect{at.x, at.y, at.w, at.h};
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_SetRenderDrawBlendMode(renderer_, sdlBlend(blend));
        if (SDL_RenderFillRect(renderer_, &rect) != 0)
            log("SdlRenderer::drawTriangles fill failed: %s", SDL_GetError());
        return true;
    }
    const SDL_Rect source{at.source.x, at.source.y, at.source.w, at.source.h};
    if (at.flip == SDL_FLIP_NONE && at.w == source.w && at.h == source.h &&
        copyIntoPixels(texture, source, at.x, at.y, blend, c))
        return true;
    // Scaled or mirrored on the software surface: the quad filler beats SDL's scaling
    // blitter several times over.
    if (pixels_ && texture->texels().pixels) return false;
    const bool copy =
        blend == BlendMode::Normal && c.a == 255 && texture->isOpaqueIn(source.x, source.y, source.w, source.h);
    texture->setDrawState({c.r, c.g, c.b, c.a}, copy ? SDL_BLENDMODE_NONE : sdlBlend(blend));
    SDL_Rect target{at.x, at.y, at.w, at.h};
    int result = at.flip == SDL_FLIP_NONE ? SDL_RenderCopy(renderer_, texture->handle(), &source, &target)
                                          : SDL_RenderCopyEx(renderer_, texture->handle(), &source, &target, 0, nullptr,
                                                             static_cast<SDL_RendererFlip>(at.flip));
    if (result != 0) log("SdlRenderer::drawTriangles copy failed: %s", SDL_GetError());
    return true;
}

const SdlRenderer::KeptCopy& SdlRenderer::keptCopy(size_t drawIndex) {
    KeptCopy& copy = copies_[drawIndex];
    if (copy.known) return copy;
    copy.known = true;
    const DrawList::Draw& draw = frame_[drawIndex];
    auto* texture = static_cast<SdlTexture*>(draw.texture);
    if (!pixels_ || !texture || draw.blend != BlendMode::Normal || draw.vertexCount != 4) return copy;
    vertices_.resize(4);
    std::memcpy(vertices_.data(), frame_.vertices(draw), 4 * sizeof(SDL_Vertex));
    const SDL_Color& c = vertices_[0].color;
    Upright at;
    // The copier's own conditions (drawRectangle, copyIntoPixels).
    if (!isUniformQuad(frame_.indices(draw), draw.indexCount) || c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255 ||
        !uprightOf(texture, at) || at.flip != SDL_FLIP_NONE || at.w != at.source.w || at.h != at.source.h ||
        !texture->texels().pixels)
        return copy;
    copy.runs = texture->opacityRuns();
    copy.pixels = PixelRect{at.x, at.y, at.w, at.h}.intersection(draw.clip);
    copy.texelX = at.source.x - at.x;
    copy.texelY = at.source.y - at.y;
    return copy;
}

bool SdlRenderer::paintsOver(size_t drawIndex, const PixelRect& rect) {
    // The copier replaces each pixel under an opaque texel by it: nothing beneath shows.
    const KeptCopy& copy = keptCopy(drawIndex);
    return copy.runs && copy.pixels.contains(rect) &&
           copy.runs->isOpaque(rect.x + copy.texelX, rect.y + copy.texelY, rect.w, rect.h);
}

bool SdlRenderer::copyIntoPixels(SdlTexture* texture, const SDL_Rect& source, int x, int y, BlendMode blend,
                                 const SDL_Color& tint) {
    if (!pixels_ || blend != BlendMode::Normal) return false;
    const OpacityRuns* runs = texture->opacityRuns();
    const ArgbImage texels = texture->texels();
    if (!runs || !texels.pixels) return false;
    SDL_RenderFlush(renderer_);
    runs->copy(texels, source.x, source.y, source.w, source.h, pixelTarget(), currentClip(), x, y,
               {tint.r, tint.g, tint.b, tint.a});
    return true;
}

ArgbImage SdlRenderer::pixelTarget() const {
    return {static_cast<uint32_t*>(pixels_->pixels), pixels_->w, pixels_->h, pixels_->pitch / 4};
}

PixelClip SdlRenderer::currentClip() const {
    if (clips_.empty()) return {0, 0, pixels_->w, pixels_->h};
    return {activeClip_.x, activeClip_.y, activeClip_.w, activeClip_.h};
}

bool SdlRenderer::fillIntoPixels(SdlTexture* texture, BlendMode blend) {
    if (!pixels_ || !texture) return false;
    ArgbImage texels = texture->texels();
    if (!texels.pixels) return false;
    QuadCorner corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = {{vertices_[i].position.x, vertices_[i].position.y},
                      {vertices_[i].tex_coord.x, vertices_[i].tex_coord.y}};
    // A frame of whole texels is read from its own copy, its coordinates moved onto it.
    float u0 = corners[0].texCoord.x, u1 = u0, v0 = corners[0].texCoord.y, v1 = v0;
    for (const QuadCorner& c : corners) {
        u0 = std::min(u0, c.texCoord.x), u1 = std::max(u1, c.texCoord.x);
        v0 = std::min(v0, c.texCoord.y), v1 = std::max(v1, c.texCoord.y);
    }
    const float x0 = u0 * texels.width, x1 = u1 * texels.width, y0 = v0 * texels.height, y1 = v1 * texels.height;
    auto whole = [](float v) { return std::fabs(v - std::round(v)) < 0.01f; };
    const ClearTiles* clear = nullptr;
    if (whole(x0) && whole(x1) && whole(y0) && whole(y1)) {
        const int fx = static_cast<int>(std::round(x0)), fy = static_cast<int>(std::round(y0));
        const int fw = static_cast<int>(std::round(x1)) - fx, fh = static_cast<int>(std::round(y1)) - fy;
        const ArgbImage frame = texture->framePixels(fx, fy, fw, fh);
        if (frame.pixels && frame.pixels != texels.pixels) {
            for (QuadCorner& c : corners)
                c.texCoord = {(c.texCoord.x * texels.width - fx) / fw, (c.texCoord.y * texels.height - fy) / fh};
            texels = frame;
        }
        if (frame.pixels) clear = texture->clearTiles(fx, fy, fw, fh);
    }
    // What SDL still holds queued must reach the pixels first.
    SDL_RenderFlush(renderer_);
    const SDL_Color& c = vertices_[0].color;
    return fillQuad(pixelTarget(), currentClip(), texels, corners, {c.r, c.g, c.b, c.a}, blend, clear);
}

void SdlRenderer::drawGeometry(SdlTexture* texture, const uint16_t* indices, size_t indexCount, BlendMode blend) {
    // Solid colour is drawn with a white texture: SDL's software renderer drops additive
    // blending on untextured triangles of some windings. A solid quad must still cover
    // the whole texture, or SDL's rectangle shortcut copies from an empty source and
    // drops the blending too: corners 0..3 get the texture's four corners (every texel
    // is white, so any mapping shows the same colour).
    const bool solid = texture == nullptr;
    if (solid) texture = static_cast<SdlTexture*>(whitePixel());
    if (!texture || !texture->handle()) return;
    if (solid)
        for (size_t i = 0; i < vertices_.size(); ++i) vertices_[i].tex_coord = {float(i & 1), float((i >> 1) & 1)};
    // Vertex colours carry the modulation here; the texture's own must stay neutral.
    texture->setDrawState({255, 255, 255, 255}, sdlBlend(blend));
    if (!solid && vertices_.size() == 4) snapUnscaledQuad(*texture);
    indices_.assign(indices, indices + indexCount);
    if (SDL_RenderGeometry(renderer_, texture->handle(), vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indexCount)) != 0)
        log("SdlRenderer::drawTriangles failed: %s", SDL_GetError());
}

void SdlRenderer::snapUnscaledQuad(const Texture& texture) {
    // A picture drawn upright at one texel a pixel (text above all) turns soft when its
    // corners fall between pixels and the GPU filters it: move it onto the pixel grid.
    float x0 = vertices_[0].position.x, x1 = x0, y0 = vertices_[0].position.y, y1 = y0;
    float u0 = vertices_[0].tex_coord.x, u1 = u0, v0 = vertices_[0].tex_coord.y, v1 = v0;
    for (const SDL_Vertex& v : vertices_) {
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
        u0 = std::min(u0, v.tex_coord.x), u1 = std::max(u1, v.tex_coord.x);
        v0 = std::min(v0, v.tex_coord.y), v1 = std::max(v1, v.tex_coord.y);
    }
    constexpr float kSlack = 0.01f;
    auto onEdge = [&](float value, float low, float high) {
        return std::fabs(value - low) < kSlack || std::fabs(value - high) < kSlack;
    };
    for (const SDL_Vertex& v : vertices_)
        if (!onEdge(v.position.x, x0, x1) || !onEdge(v.position.y, y0, y1)) return;  // turned
    if (std::fabs((x1 - x0) - (u1 - u0) * texture.pixelWidth()) > kSlack ||
        std::fabs((y1 - y0) - (v1 - v0) * texture.pixelHeight()) > kSlack)
        return;  // scaled
    float dx = std::round(x0) - x0, dy = std::round(y0) - y0;
    for (SDL_Vertex& v : vertices_) v.position.x += dx, v.position.y += dy;
}

Texture* SdlRenderer::whitePixel() {
    if (!white_) {
        const uint8_t rgba[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        white_ = RefPtr<Texture>::adopt(factory_->createTexture(2, 2, rgba));
    }
    return white_.get();
}

void SdlRenderer::pushClip(const Rect& worldRect) {
    const PixelRect r = toPixels(worldRect);
    clips_.push_back(clips_.empty() ? r : r.intersection(clips_.back()));
    activeClip_ = clips_.back();
    if (!redrawsOnlyChanges_) setSdlClip(activeClip_);
}

void SdlRenderer::popClip() {
    if (clips_.size() <= 1) {
        log("SdlRenderer::popClip without a matching pushClip");
        return;
    }
    clips_.pop_back();
    activeClip_ = clips_.back();
    if (!redrawsOnlyChanges_) setSdlClip(activeClip_);
}

void SdlRenderer::setSdlClip(const PixelRect& clip) {
    if (clip == sdlClip_) return;
    sdlClip_ = clip;
    if (clip.empty()) {
        // SDL reads an empty clip rectangle as "no clip": clip to one pixel outside the
        // output instead, so nothing is drawn.
        SDL_Rect none{-2, -2, 1, 1};
        SDL_RenderSetClipRect(renderer_, &none);
        return;
    }
    SDL_Rect rect{clip.x, clip.y, clip.w, clip.h};
    SDL_RenderSetClipRect(renderer_, &rect);
}

bool SdlRenderer::readPixels(int& width, int& height, std::vector<uint8_t>& rgba) const {
    Size out = outputSize();
    width = static_cast<int>(out.width);
    height = static_cast<int>(out.height);
    if (width <= 0 || height <= 0) {
        log("SdlRenderer::readPixels the output is empty");
        return false;
    }
    rgba.resize(static_cast<size_t>(width) * height * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) != 0) {
        log("SdlRenderer::readPixels failed: %s", SDL_GetError());
        return false;
    }
    return true;
}

bool SdlRenderer::writePng(const std::string& path) const {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    if (!readPixels(width, height, rgba)) return false;
    return writeRgbaPng(path, width, height, rgba.data());
}

bool writeRgbaPng(const std::string& path, int width, int height, const uint8_t* rgba) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log("writeRgbaPng cannot wrap %d x %d pixels: %s", width, height, SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) log("writeRgbaPng cannot write %s: %s", path.c_str(), IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace engine
