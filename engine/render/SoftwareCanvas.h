#pragma once
// Off-screen drawing: an SDL software renderer into a surface of its own, so frames
// can be drawn and saved as PNG with no display and no video driver at all
// (screenshots of headless runs, the picture tests).
#include <memory>

#include "engine/render/SdlRenderer.h"

struct SDL_Surface;

namespace engine {

class SoftwareCanvas {
public:
    // A canvas of width x height pixels; nullptr with a log line when SDL cannot make it.
    [[nodiscard]] static std::unique_ptr<SoftwareCanvas> create(int width, int height);
    ~SoftwareCanvas();
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

    SdlRenderer& renderer() { return *renderer_; }
    int width() const;
    int height() const;

private:
    SoftwareCanvas(SDL_Surface* surface, std::unique_ptr<SdlRenderer> renderer);
    SDL_Surface* surface_;
    std::unique_ptr<SdlRenderer> renderer_;  // draws into surface_, destroyed first
};

}  // namespace engine
