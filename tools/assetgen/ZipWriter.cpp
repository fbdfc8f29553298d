/*
 * Builds an archive from nothing with minizip: the old file is deleted, each input is read whole
 * into memory and added, and the archive is closed. The first failure ends the loop, but the close
 * still runs to release the handle before the partial file is deleted. After a failed write the
 * previous archive is therefore gone too.
 */
#include "tools/assetgen/ZipWriter.h"

#include <minizip/zip.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Log.h"

namespace assetgen {

bool ZipWriter::write(const std::filesystem::path& zipPath, const std::vector<std::filesystem::path>& files) {
    std::error_code ignored;
    std::filesystem::remove(zipPath, ignored);
    zipFile zip = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        engine::log("ZipWriter::write cannot create %s", zipPath.c_str());
        return false;
    }
    bool ok = true;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A failed open sets failbit without eofbit, which this test catches; an empty file
        // passes.
        if (!in.good() && !in.eof()) {
            engine::log("ZipWriter::write cannot read %s", file.c_str());
            ok = false;
            break;
        }
        zip_fileinfo info{};
        info.tmz_date.tm_year = 2024;
        // Months count from 0, so this is January.
        info.tmz_date.tm_mon = 0;
        info.tmz_date.tm_mday = 1;
        // Unix permissions (rw-r--r--) sit in the upper 16 bits of the external attributes.
        info.external_fa = 0644u << 16;
        // Pictures and sounds are already compressed; the fast level keeps builds quick.
        bool compressed = file.extension() != ".png" && file.extension() != ".jpg" && file.extension() != ".mp3";
        // Folders are dropped, so inputs need distinct file names to get distinct entries.
        const std::string name = file.filename().string();
        if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  compressed ? Z_DEFLATED : 0, compressed ? 6 : 0, 0) != ZIP_OK ||
            zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK) {
            engine::log("ZipWriter::write cannot add %s to %s", name.c_str(), zipPath.c_str());
            ok = false;
            break;
        }
    }
    // Closing writes the zip's central directory, so a failure here spoils the whole archive.
    if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
    if (!ok) std::filesystem::remove(zipPath, ignored);
    return ok;
}

}  // namespace assetgen
