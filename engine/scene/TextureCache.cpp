/*
 * Keeps one texture per resolved path and loads missing ones through the installed factory.
 * addImage() looks in the map first, then needs a factory and an existing file, and stores the
 * result; textures made from pixels bypass the map. Pointers found in the map stay owned by the
 * cache, so a user that keeps one must hold a reference of its own to survive a purge.
 */
#include "engine/scene/TextureCache.h"

#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace engine {

TextureCache& TextureCache::shared() {
    static TextureCache* cache = new TextureCache();  // outlives every sprite at exit
    return *cache;
}

std::string TextureCache::keyFor(const std::string& name) const {
    return FileUtils::shared().fullPathForFilename(name);
}

Texture* TextureCache::addImage(const std::string& name) {
    if (name.empty()) return nullptr;
    std::string path = keyFor(name);
    auto it = textures_.find(path);
    // A hit needs no factory, so textures put in with addTexture() are found even without one.
    if (it != textures_.end()) return it->second.get();
    if (!factory_) {
        log("TextureCache::addImage no texture factory installed for %s", name.c_str());
        return nullptr;
    }
    if (!FileUtils::shared().isFileExist(path)) {
        log("TextureCache::addImage no file %s", name.c_str());
        return nullptr;
    }
    Texture* texture = factory_->loadTexture(path);
    // A failed load leaves no entry, so the next call tries again.
    if (!texture) {
        log("TextureCache::addImage cannot load %s", path.c_str());
        return nullptr;
    }
    // The factory hands over its first reference; the cache keeps exactly that one.
    textures_[path] = RefPtr<Texture>::adopt(texture);
    return texture;
}

void TextureCache::addTexture(const std::string& key, Texture* texture) {
    if (!texture) return;
    textures_[keyFor(key)] = texture;
}

Texture* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = textures_.find(keyFor(name));
    return it == textures_.end() ? nullptr : it->second.get();
}

Texture* TextureCache::createTexture(int width, int height, const uint8_t* rgba) {
    if (!factory_ || width <= 0 || height <= 0) return nullptr;
    Texture* texture = factory_->createTexture(width, height, rgba);
    // The pool takes over the factory's first reference; the caller must retain the texture to
    // keep it.
    if (texture) texture->autorelease();
    return texture;
}

size_t TextureCache::removeUnusedTextures() {
    std::vector<RefPtr<Texture>> dropped;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->getReferenceCount() == 1) {
            // Moved out rather than released here, so the textures go when the function returns,
            // after the walk over textures_ has ended.
            dropped.push_back(std::move(it->second));
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    return dropped.size();
}

void TextureCache::removeTextureForKey(const std::string& name) {
    textures_.erase(keyFor(name));
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

}  // namespace engine
