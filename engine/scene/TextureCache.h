#pragma once
// Textures by file: each file is loaded once through the backend's TextureFactory and
// shared. Names resolve through FileUtils::fullPathForFilename; the key is the full path.
#include <string>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/scene/Renderer.h"

namespace engine {

class TextureCache {
public:
    static TextureCache& shared();

    // The backend's factory (the render backends install theirs); not owned.
    void setFactory(TextureFactory* factory) { factory_ = factory; }
    TextureFactory* getFactory() const { return factory_; }

    // The texture of a file, loading it on first use; nullptr (with a log line) when the
    // file is missing or no factory is installed.
    [[nodiscard]] Texture* addImage(const std::string& name);
    // Puts a texture under a key of the caller's choice (generated pictures, tests).
    void addTexture(const std::string& key, Texture* texture);
    Texture* getTextureForKey(const std::string& name) const;
    // A texture from RGBA pixels through the factory, not cached; nullptr without one.
    [[nodiscard]] Texture* createTexture(int width, int height, const uint8_t* rgba);
    // Drops textures nothing else holds.
    size_t removeUnusedTextures();
    void removeTextureForKey(const std::string& name);
    void removeAllTextures();
    size_t count() const { return textures_.size(); }

private:
    TextureCache() = default;
    std::string keyFor(const std::string& name) const;
    TextureFactory* factory_ = nullptr;
    std::unordered_map<std::string, RefPtr<Texture>> textures_;
};

}  // namespace engine
