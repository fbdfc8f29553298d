#pragma once
// What SDL made for a window, and whether it draws in software: SDL's own software
// renderer, or OpenGL running on a software rasteriser (Mesa's llvmpipe, softpipe or
// swrast on a machine without a usable GPU: virtual machines, remote desktops). Either way
// the game's own canvas draws the window faster.
#include <string>
#include <string_view>

struct SDL_Renderer;

namespace engine {

struct RendererInfo {
    std::string name;        // SDL's driver name: "opengl", "opengles2", "software", ...
    std::string glRenderer;  // the OpenGL renderer string, when the driver is OpenGL
    bool software = false;

    // Asks SDL (and, for OpenGL, the driver through the renderer's current context).
    static RendererInfo probe(SDL_Renderer* renderer);
    // True for the renderer strings of the software rasterisers.
    static bool isSoftwareRasteriser(std::string_view glRenderer);
    // "opengl (llvmpipe (LLVM 15.0.6, 256 bits))", "software".
    std::string text() const;
};

}  // namespace engine
