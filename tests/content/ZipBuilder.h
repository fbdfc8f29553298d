#pragma once
// Writes zip packages for the content tests with minizip's zip interface, including
// the hostile shapes a package from the network could take (absolute and parent
// names, names with NUL or control characters, symbolic links, duplicates, bombs).
#include <string>
#include <vector>

namespace testsupport {

struct ZipEntry {
    // May hold NUL bytes: they are written into the package as they stand.
    std::string name;
    std::string data;
    // Marks the entry as a Unix symbolic link whose target is `data`.
    bool symlink = false;
    // When set, `data` is written as the entry's packed bytes as they stand, and
    // the entry claims this unpacked size: a header that lies about its size.
    unsigned long long declaredSize = 0;
};

class ZipBuilder {
public:
    ZipBuilder& add(std::string name, std::string data) { return add(ZipEntry{std::move(name), std::move(data)}); }
    ZipBuilder& add(ZipEntry entry) {
        entries_.push_back(std::move(entry));
        return *this;
    }
    // Writes the package; false when minizip failed.
    bool write(const std::string& path) const;
    // The package's bytes (written through a temporary file beside `scratchPath`).
    std::string bytes(const std::string& scratchPath) const;

private:
    std::vector<ZipEntry> entries_;
};

}  // namespace testsupport
