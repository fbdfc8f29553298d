#pragma once
// The generated resource tree as the checks see it: the application folder, the
// content-server tree, and every machine's two packages unpacked once per test run.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace assettests {

struct MachinePackages {
    int number = 0;
    std::filesystem::path iconZip, slotZip;
    std::filesystem::path unpacked;  // both packages unpacked together, as the game does
    std::set<std::string> iconFiles, slotFiles;
};

class GeneratedTree {
public:
    // Unpacks every machine on first use (into a scratch folder removed at exit); a
    // package that does not unpack shows up as an empty file set.
    static const GeneratedTree& shared();

    std::filesystem::path appDir() const { return std::filesystem::path(QUILL_RESOURCE_DIR) / "iPhone"; }
    std::filesystem::path contentDir() const { return QUILL_CONTENT_DIR; }
    const std::vector<MachinePackages>& machines() const { return machines_; }
    // Names of the frames of every sheet plist in `dir`.
    static std::set<std::string> framesIn(const std::filesystem::path& dir);
    // Unpacks a zip (files at its top level) into dir; the names, or nothing on failure.
    static std::optional<std::set<std::string>> unzip(const std::filesystem::path& zip,
                                                      const std::filesystem::path& dir);
    // Every file under dir (not recursive) with one of the extensions.
    static std::vector<std::filesystem::path> filesWith(const std::filesystem::path& dir,
                                                        const std::set<std::string>& exts);

    ~GeneratedTree();
    GeneratedTree(const GeneratedTree&) = delete;
    GeneratedTree& operator=(const GeneratedTree&) = delete;

private:
    GeneratedTree();
    std::vector<MachinePackages> machines_;
    std::filesystem::path scratch_;
};

}  // namespace assettests
