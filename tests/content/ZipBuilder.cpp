#include "tests/content/ZipBuilder.h"

#include <minizip/zip.h>
#include <sys/stat.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

namespace testsupport {

bool ZipBuilder::write(const std::string& path) const {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const auto& entry : entries_) {
        zip_fileinfo info{};
        constexpr uLong kMadeOnUnix = 3u << 8 | 20u;
        uLong mode =
            entry.symlink ? (S_IFLNK | 0777) : (entry.name.ends_with("/") ? (S_IFDIR | 0755) : (S_IFREG | 0644));
        info.external_fa = mode << 16;
        const bool raw = entry.declaredSize > 0;
        ok = ok && zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                           Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                           Z_DEFAULT_STRATEGY, nullptr, 0, kMadeOnUnix, 0, raw ? 1 : 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) == ZIP_OK;
        ok = ok && (raw ? zipCloseFileInZipRaw64(zip, entry.declaredSize, 0) : zipCloseFileInZip(zip)) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

std::string ZipBuilder::bytes(const std::string& scratchPath) const {
    if (!write(scratchPath)) return {};
    std::ifstream in(scratchPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testsupport
