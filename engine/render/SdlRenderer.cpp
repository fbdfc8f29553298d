#include "engine/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/SdlTexture.h"

namespace engine {
namespace {
SDL_BlendMode sdlBlend(BlendMode blend) {
    // Straight (not premultiplied) alpha everywhere: pictures and text are stored that way.
    return blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}
}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer)
    : renderer_(renderer),
      alive_(std::make_shared<int>(0)),
      factory_(std::make_unique<SdlTextureFactory>(renderer, alive_)) {
    letterbox_ = Letterbox(design_, outputSize());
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

SdlRenderer::PixelRect SdlRenderer::toPixels(const Rect& design) const {
    Rect r = letterbox_.designRectToPixels(design);
    // Cover every pixel the rectangle touches by more than half, as the triangles do.
    int x0 = static_cast<int>(std::lround(r.minX())), y0 = static_cast<int>(std::lround(r.minY()));
    int x1 = static_cast<int>(std::lround(r.maxX())), y1 = static_cast<int>(std::lround(r.maxY()));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void SdlRenderer::beginFrame(Color4B clearColor) {
    letterbox_ = Letterbox(design_, outputSize());
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    clips_.assign(1, toPixels(Rect({0, 0}, design_)));
    const PixelRect& area = clips_[0];
    SDL_Rect fill{area.x, area.y, area.w, area.h};
    SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderFillRect(renderer_, &fill);
    applyClip();
}

void SdlRenderer::endFrame() {
    if (clips_.size() > 1) log("SdlRenderer::endFrame %zu clip(s) still pushed", clips_.size() - 1);
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderer::present() {
    SDL_RenderPresent(renderer_);
}

void SdlRenderer::drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                                size_t indexCount, BlendMode blend) {
    if (vertexCount == 0 || indexCount == 0) return;
    // Solid colour is drawn with a white texture: SDL's software renderer drops additive
    // blending on untextured triangles of some windings. A solid quad must still cover
    // the whole texture, or SDL's rectangle shortcut copies from an empty source and
    // drops the blending too: corners 0..3 get the texture's four corners (every texel
    // is white, so any mapping shows the same colour).
    bool solid = texture == nullptr;
    if (solid) texture = whitePixel();
    if (!texture) return;
    auto* sdlTexture = dynamic_cast<SdlTexture*>(texture);
    if (!sdlTexture) {
        log("SdlRenderer::drawTriangles a %d x %d texture not made by this backend is skipped", texture->pixelWidth(),
            texture->pixelHeight());
        return;
    }
    SDL_Texture* handle = sdlTexture->handle();
    if (!handle) return;  // its renderer is gone
    SDL_SetTextureBlendMode(handle, sdlBlend(blend));
    vertices_.resize(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
        Vec2 p = letterbox_.designToPixel(vertices[i].position);
        const Color4B& c = vertices[i].color;
        SDL_FPoint uv = solid ? SDL_FPoint{float(i & 1), float((i >> 1) & 1)}
                              : SDL_FPoint{vertices[i].texCoord.x, vertices[i].texCoord.y};
        vertices_[i] = SDL_Vertex{{p.x, p.y}, {c.r, c.g, c.b, c.a}, uv};
    }
    if (!solid && vertexCount == 4) snapUnscaledQuad(*texture);
    indices_.assign(indices, indices + indexCount);
    if (SDL_RenderGeometry(renderer_, handle, vertices_.data(), static_cast<int>(vertexCount), indices_.data(),
                           static_cast<int>(indexCount)) != 0)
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
    PixelRect r = toPixels(worldRect);
    const PixelRect& outer = clips_.empty() ? r : clips_.back();
    int x0 = std::max(r.x, outer.x), y0 = std::max(r.y, outer.y);
    int x1 = std::min(r.x + r.w, outer.x + outer.w), y1 = std::min(r.y + r.h, outer.y + outer.h);
    clips_.push_back({x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
    applyClip();
}

void SdlRenderer::popClip() {
    if (clips_.size() <= 1) {
        log("SdlRenderer::popClip without a matching pushClip");
        return;
    }
    clips_.pop_back();
    applyClip();
}

void SdlRenderer::applyClip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const PixelRect& c = clips_.back();
    if (c.w == 0 || c.h == 0) {
        // SDL reads an empty clip rectangle as "no clip": clip to one pixel outside the
        // output instead, so nothing is drawn.
        SDL_Rect none{-2, -2, 1, 1};
        SDL_RenderSetClipRect(renderer_, &none);
        return;
    }
    SDL_Rect rect{c.x, c.y, c.w, c.h};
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
