/*
 * Turns resource names into existing paths and does whole-file reads, deletes and directory
 * creation. Lookups by name go through resolveResource, which tries each search path and then the
 * root, and tells files from directories by stat. Removing files and creating directories bypass
 * that lookup and use the path as given. The shared instance keeps its roots and search paths
 * without a lock.
 */
#include "engine/core/FileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// An empty directory adds no slash, since "/name" would turn a relative name into an absolute one.
std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// A resource name that climbs with ".." could reach files outside the packaged
// resources, so such names are never resolved.
bool climbsUp(const std::string& name) {
    // Whole parts between slashes are compared, so "a/../b" is caught while "a..b" passes.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

// stat follows symbolic links, so a link to a regular file counts as a file.
bool statIs(const std::string& path, mode_t type) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == type;
}

bool isDirectory(const std::string& path) { return statIs(path, S_IFDIR); }

}  // namespace

FileUtils& FileUtils::shared() {
    static FileUtils instance;
    return instance;
}

void FileUtils::setResourceRoot(const std::string& dir) { resourceRoot_ = dir; }

void FileUtils::setSearchPaths(std::vector<std::string> paths) { searchPaths_ = std::move(paths); }

void FileUtils::setWritablePath(const std::string& dir) {
    if (dir.empty()) {
        writablePath_.clear();
        return;
    }
    // Kept absolute, so paths built on it never fall back to a resource lookup.
    std::error_code error;
    std::string absolute = std::filesystem::absolute(dir, error).string();
    if (error) absolute = dir;
    // The text is not empty here, even after the fallback to dir, so back() is valid.
    writablePath_ = absolute.back() == '/' ? absolute : absolute + "/";
    // The path stays set even when the directory cannot be created; the log line is the only sign.
    if (!createDirectory(writablePath_)) log("FileUtils::setWritablePath cannot create %s", writablePath_.c_str());
}

std::optional<std::string> FileUtils::resolveResource(const std::string& name, Kind kind) const {
    const mode_t type = kind == Kind::File ? S_IFREG : S_IFDIR;
    if (name.empty()) return std::nullopt;
    // Absolute paths leave here, so the ".." check below applies to relative names only.
    if (isAbsolute(name)) return statIs(name, type) ? std::optional(name) : std::nullopt;
    if (climbsUp(name)) {
        log("FileUtils::fullPathForFilename refuses %s: it leaves the resource directory", name.c_str());
        return std::nullopt;
    }
    for (const std::string& searchPath : searchPaths_) {
        // With root "/res", search path "iPhone" and name "a.png" this tries "/res/iPhone/a.png".
        // An absolute search path is used without the root.
        std::string candidate = join(isAbsolute(searchPath) ? searchPath : join(resourceRoot_, searchPath), name);
        if (statIs(candidate, type)) return candidate;
    }
    std::string candidate = join(resourceRoot_, name);
    if (statIs(candidate, type)) return candidate;
    return std::nullopt;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    // A name that resolves to nothing comes back unchanged, so a returned path is no proof that
    // the file exists.
    return resolveResource(name, Kind::File).value_or(name);
}

bool FileUtils::isFileExist(const std::string& path) const { return resolveResource(path, Kind::File).has_value(); }

bool FileUtils::isDirectoryExist(const std::string& path) const { return resolveResource(path, Kind::Directory).has_value(); }

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // The state on disk decides, not the error code, so a directory that already existed is a
    // success and a plain file in its place is a failure.
    if (isDirectory(path)) return true;
    log("FileUtils::createDirectory %s: %s", path.c_str(), error ? error.message().c_str() : "not a directory");
    return false;
}

bool FileUtils::removeFile(const std::string& path) const {
    // A relative path is taken from the process's working directory, not from the resources.
    if (::unlink(path.c_str()) == 0) return true;
    log("FileUtils::removeFile %s: %s", path.c_str(), std::strerror(errno));
    return false;
}

std::optional<std::string> FileUtils::readFile(const std::string& path) const {
    std::string full = path;
    if (!isAbsolute(path)) {
        std::optional<std::string> found = resolveResource(path, Kind::File);
        if (!found) {
            log("FileUtils::readFile %s: no such resource", path.c_str());
            return std::nullopt;
        }
        full = *found;
    }
    std::FILE* file = std::fopen(full.c_str(), "rb");
    if (!file) {
        log("FileUtils::readFile %s: %s", full.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    std::string content;
    struct stat info {};
    // The size is only a hint that saves reallocations; the loop reads until the end, so a wrong
    // or zero size loses nothing.
    if (::fstat(fileno(file), &info) == 0 && info.st_size > 0) content.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, n);
    // fread returns 0 both at the end and on an error. Only ferror tells them apart, and it must
    // be asked before the file is closed.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        log("FileUtils::readFile %s: read error", full.c_str());
        return std::nullopt;
    }
    return content;
}

}  // namespace engine
