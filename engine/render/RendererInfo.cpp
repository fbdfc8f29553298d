/*
 * Decides in two steps whether a renderer draws in software: SDL's own flag or driver name settles
 * it first, and otherwise an OpenGL driver's renderer string is searched for known rasteriser
 * names.
 */
#include "engine/render/RendererInfo.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace engine {
namespace {
constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER
}  // namespace

bool RendererInfo::isSoftwareRasteriser(std::string_view glRenderer) {
    std::string lower(glRenderer);
    // Taking unsigned char keeps bytes above 127 from reaching tolower as negative values, which
    // is undefined.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

RendererInfo RendererInfo::probe(SDL_Renderer* renderer) {
    RendererInfo info;
    SDL_RendererInfo sdl{};
    // A null renderer or failed query gives empty names and software false.
    if (!renderer || SDL_GetRendererInfo(renderer, &sdl) != 0) return info;
    info.name = sdl.name ? sdl.name : "";
    if ((sdl.flags & SDL_RENDERER_SOFTWARE) || info.name == "software") {
        info.software = true;
        return info;
    }
    // Matches at the start only, so "opengles2" passes too.
    if (info.name.rfind("opengl", 0) == 0) {
        // SDL's OpenGL renderers leave their context current on the calling thread.
        using GetString = const unsigned char* (*)(unsigned);
        if (auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
            if (const unsigned char* text = getString(kGlRenderer))
                info.glRenderer = reinterpret_cast<const char*>(text);
        // With no string obtained, the search finds nothing and software stays false.
        info.software = isSoftwareRasteriser(info.glRenderer);
    }
    return info;
}

std::string RendererInfo::text() const {
    return glRenderer.empty() ? name : name + " (" + glRenderer + ")";
}

}  // namespace engine
