#pragma once
// Pictures (PNG, JPG through SDL2_image) and pixel buffers turned into textures of
// one SDL renderer. The SdlRenderer owns its factory.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Renderer.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class SdlTextureFactory : public TextureFactory {
public:
    SdlTextureFactory(SDL_Renderer* renderer, std::weak_ptr<void> rendererAlive);

    // The caller receives the texture's first reference (TextureCache adopts it);
    // nullptr with a log line on failure.
    Texture* loadTexture(const std::string& fullPath) override;
    Texture* createTexture(int width, int height, const uint8_t* rgba) override;

    // Textures made from now on keep a copy of their pixels for the renderer's own
    // drawing (a software target only: there the copy is what the sprite is drawn from).
    void setKeepsTexels(bool keeps) { keepsTexels_ = keeps; }

    // A decoded picture as tightly packed RGBA8, top row first; false with a log line.
    [[nodiscard]] static bool decodeImage(const std::string& fullPath, int& width, int& height,
                                          std::vector<uint8_t>& rgba);

private:
    SDL_Renderer* renderer_;
    std::weak_ptr<void> rendererAlive_;
    bool keepsTexels_ = false;
};

}  // namespace engine
