/*
 * Finds the directory the game reads its resources from and the one it writes to. In both cases a
 * command-line option takes precedence; otherwise SDL supplies the starting point, the program's
 * folder or a per-user folder. Failures are logged and not thrown, and an empty result means SDL
 * could not name a folder.
 */
#include "host/HostPaths.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

// Both relative to the program's folder; CMake derives them from the install and
// build layouts (host/CMakeLists.txt).
#if !defined(QUILL_INSTALLED_RESOURCES_FROM_BIN) || !defined(QUILL_BUILD_RESOURCES_FROM_BIN)
#error "the build defines where the resources lie relative to the program"
#endif

namespace host {
namespace {
// The error_code overload makes an unreadable or missing path count as no directory instead of
// throwing.
bool isDirectory(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

std::string programDirectory() {
    char* base = SDL_GetBasePath();
    if (!base) {
        engine::log("resourceDirectory cannot tell where the program lies: %s", SDL_GetError());
        return {};
    }
    // Copied before the release, since SDL hands over a buffer that the caller must free.
    std::string dir = base;
    SDL_free(base);
    return dir;
}

// The order is the priority: the installed layout comes before the build tree. Normalising works
// on the text alone, so "/a/bin/" with "../res" becomes "/a/res" whether or not it exists.
std::vector<std::string> resourceCandidates(const std::string& programDir) {
    if (programDir.empty()) return {};
    const std::filesystem::path bin(programDir);
    std::vector<std::string> candidates;
    for (const char* relative : {QUILL_INSTALLED_RESOURCES_FROM_BIN, QUILL_BUILD_RESOURCES_FROM_BIN})
        candidates.push_back((bin / relative).lexically_normal().string());
    return candidates;
}
}  // namespace

std::string resourceDirectory(const HostOptions& options) {
    if (!options.resources.empty()) {
        if (!isDirectory(options.resources))
            engine::log("resourceDirectory --resources %s is not a directory", options.resources.c_str());
        // An explicit choice is returned even when it is no directory; there is no fallback to the
        // program's own resources.
        return options.resources;
    }
    const std::vector<std::string> candidates = resourceCandidates(programDirectory());
    for (const std::string& dir : candidates)
        if (isDirectory(dir)) return dir;
    std::string looked;
    for (const std::string& dir : candidates) looked += (looked.empty() ? "" : " and ") + dir;
    engine::log(
        "resourceDirectory no resources beside the program (looked in %s); pictures and sounds of the "
        "game will be missing",
        looked.empty() ? "no folder" : looked.c_str());
    // With nothing found, the installed location is still returned, so the caller gets a definite
    // path.
    return candidates.empty() ? std::string() : candidates.front();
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
    // `dir` cannot be empty here, so back() is valid. The result ends in a slash: "saves" becomes
    // "saves/", and "saves/" stays.
    if (dir.back() != '/') dir += '/';
    return dir;
}

}  // namespace host
