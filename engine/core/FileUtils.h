#pragma once
// File access: the resource directory (read-only, searched through its search
// paths, "iPhone" by default), the writable directory, and whole-file reads.
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& shared();

    // The packaged resource root; relative names are looked up under
    // root/<search path>/name for each search path in order, then root/name.
    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return resourceRoot_; }
    void setSearchPaths(std::vector<std::string> paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // The writable directory, made absolute, with a trailing '/'; created on set
    // when missing. An empty text leaves it unset (empty).
    void setWritablePath(const std::string& dir);
    const std::string& getWritablePath() const { return writablePath_; }

    // An absolute path is returned as it is. A relative name resolves to the first
    // existing file under the search paths; when none exists, the name itself. A
    // name with a ".." part is never resolved (it could leave the resources).
    std::string fullPathForFilename(const std::string& name) const;
    // Absolute paths are checked as they are, relative names among the resources.
    bool isFileExist(const std::string& path) const;
    bool isDirectoryExist(const std::string& path) const;
    // Creates the directory and its parents; true when it exists afterwards.
    bool createDirectory(const std::string& path) const;
    bool removeFile(const std::string& path) const;
    // The whole file, or nothing (with a log line) when it cannot be read; a
    // relative name is read from the resources.
    std::optional<std::string> readFile(const std::string& path) const;

private:
    enum class Kind { File, Directory };
    // The existing path a name stands for: an absolute path itself, a relative name
    // under the search paths and then the root; nothing when there is none.
    std::optional<std::string> resolveResource(const std::string& name, Kind kind) const;

    std::string resourceRoot_;
    std::vector<std::string> searchPaths_{"iPhone"};
    std::string writablePath_;
};

}  // namespace engine
