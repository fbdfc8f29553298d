/*
 * Builds a surface and a software renderer that draws into it, and ties their lifetimes together.
 * create() releases whatever it has made when a later step fails, so a canvas that exists has
 * both.
 */
#include "engine/render/SoftwareCanvas.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<SoftwareCanvas> SoftwareCanvas::create(int width, int height) {
    if (width <= 0 || height <= 0) {
        log("SoftwareCanvas::create empty size %d x %d", width, height);
        return nullptr;
    }
    // The textures' own layout: SDL then copies opaque rows as they are and blends fastest.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        log("SoftwareCanvas::create no surface: %s", SDL_GetError());
        return nullptr;
    }
    // The renderer does not own the surface, so the failure path and the destructor free it
    // themselves.
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        log("SoftwareCanvas::create no software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<SoftwareCanvas>(
        new SoftwareCanvas(surface, std::make_unique<SdlRenderer>(renderer, surface)));
}

SoftwareCanvas::SoftwareCanvas(SDL_Surface* surface, std::unique_ptr<SdlRenderer> renderer)
    : surface_(surface), renderer_(std::move(renderer)) {}

SoftwareCanvas::~SoftwareCanvas() {
    // Reset by hand because members are destroyed only after this body, when the surface would
    // already be freed under the renderer.
    renderer_.reset();
    SDL_FreeSurface(surface_);
}

int SoftwareCanvas::width() const {
    return surface_->w;
}
int SoftwareCanvas::height() const {
    return surface_->h;
}

}  // namespace engine
