/*
 * Turns a list of in-memory entries into a zip file through minizip, passing names and declared
 * sizes on without checks so that malformed packages can be made. write() builds the archive entry
 * by entry and, when a name holds a NUL, edits the closed file through restoreNames. bytes() runs
 * write() and reads the result back.
 */
#include "tests/content/ZipBuilder.h"

#include <minizip/zip.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace testsupport {

namespace {

// minizip takes names as C strings, so a name with NUL bytes is written with "#" in
// their place and the bytes are put back into the finished package.
std::string placeholderOf(const std::string& name) {
    std::string placeholder = name;
    std::replace(placeholder.begin(), placeholder.end(), '\0', '#');
    return placeholder;
}

// A placeholder is as long as the name it stands for, so putting the name back moves no byte and
// the offsets in the zip directory stay right. The search goes through the whole file because a
// zip holds each name twice, in the local header and in the central directory.
bool restoreNames(const std::string& path, const std::vector<ZipEntry>& entries) {
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (const auto& entry : entries) {
        if (entry.name.find('\0') == std::string::npos) continue;
        const std::string placeholder = placeholderOf(entry.name);
        for (size_t at = bytes.find(placeholder); at != std::string::npos; at = bytes.find(placeholder, at + 1))
            bytes.replace(at, placeholder.size(), entry.name);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

}  // namespace

bool ZipBuilder::write(const std::string& path) const {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    bool namesWithNul = false;
    for (const auto& entry : entries_) {
        const std::string name = placeholderOf(entry.name);
        namesWithNul = namesWithNul || name != entry.name;
        zip_fileinfo info{};
        // The high byte says the entry was made on Unix, which makes a reader take the upper 16
        // bits of external_fa as the file mode.
        constexpr uLong kMadeOnUnix = 3u << 8 | 20u;
        uLong mode =
            entry.symlink ? (S_IFLNK | 0777) : (entry.name.ends_with("/") ? (S_IFDIR | 0755) : (S_IFREG | 0644));
        info.external_fa = mode << 16;
        // Raw entries skip minizip's deflate, so the declared size and a CRC of 0 have to be
        // handed over at closing.
        const bool raw = entry.declaredSize > 0;
        ok = ok && zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                           Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                           Z_DEFAULT_STRATEGY, nullptr, 0, kMadeOnUnix, 0, raw ? 1 : 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) == ZIP_OK;
        ok = ok && (raw ? zipCloseFileInZipRaw64(zip, entry.declaredSize, 0) : zipCloseFileInZip(zip)) == ZIP_OK;
    }
    // zipClose comes first in the expression so the archive is closed even after an entry failed.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    return ok && (!namesWithNul || restoreNames(path, entries_));
}

std::string ZipBuilder::bytes(const std::string& scratchPath) const {
    if (!write(scratchPath)) return {};
    std::ifstream in(scratchPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testsupport
