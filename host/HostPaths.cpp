#include "host/HostPaths.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

#ifndef QUILL_BUILD_RESOURCE_DIR
#define QUILL_BUILD_RESOURCE_DIR ""
#endif

namespace host {
namespace {
bool isDirectory(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

std::string installedResources() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::filesystem::path bin(base);
    SDL_free(base);
    return (bin.parent_path().parent_path() / "share" / "quillreels" / "resources").string();
}
}  // namespace

std::string resourceDirectory(const HostOptions& options) {
    if (!options.resources.empty()) {
        if (!isDirectory(options.resources))
            engine::log("resourceDirectory --resources %s is not a directory", options.resources.c_str());
        return options.resources;
    }
    std::vector<std::string> candidates{QUILL_BUILD_RESOURCE_DIR, installedResources()};
    for (const std::string& dir : candidates)
        if (isDirectory(dir)) return dir;
    engine::log("resourceDirectory no generated resources yet; pictures and sounds of the game will be missing");
    return QUILL_BUILD_RESOURCE_DIR;
}

std::string writableDirectory(const HostOptions& options) {
    std::string dir = options.dataDir;
    if (dir.empty()) {
        char* pref = SDL_GetPrefPath("QuillReels", "quillreels");
        if (!pref) {
            engine::log("writableDirectory no per-user directory: %s", SDL_GetError());
            return {};
        }
        dir = pref;
        SDL_free(pref);
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (dir.back() != '/') dir += '/';
    return dir;
}

}  // namespace host
