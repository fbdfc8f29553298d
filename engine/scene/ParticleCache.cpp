/*
 * Reads particle plists once and keeps them under their resolved path, so different names for the
 * same file share one entry.
 */
#include "engine/scene/ParticleCache.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"

namespace engine {

ParticleCache& ParticleCache::shared() {
    static ParticleCache* cache = new ParticleCache();
    return *cache;
}

const Dictionary* ParticleCache::get(const std::string& plistName) {
    std::string path = FileUtils::shared().fullPathForFilename(plistName);
    auto it = plists_.find(path);
    if (it != plists_.end()) return it->second.get();
    Dictionary* plist = plist::readDictionaryFromFile(path);
    // A failure is not stored, so the next call tries the file again.
    if (!plist) {
        log("ParticleCache::get cannot read %s", plistName.c_str());
        return nullptr;
    }
    plists_[path] = plist;
    return plist;
}

// "fx/win.plist" gives "fx/"; a path without a slash gives an empty string.
std::string ParticleCache::directoryOf(const std::string& fullPath) {
    auto slash = fullPath.rfind('/');
    return slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
}

}  // namespace engine
