/*
 * Unpacks each machine's two archives from the content tree into a scratch folder, and answers
 * which files and sheet frames a folder holds. The constructor does all the unpacking, so the
 * machine list is complete before a test sees it. `shared` builds one tree on first use and hands
 * it out read-only until the process exits, when the destructor removes the scratch folder.
 */
#include "tests/assets/GeneratedTree.h"

#include <minizip/unzip.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "engine/core/Plist.h"
#include "engine/core/Value.h"

namespace fs = std::filesystem;

namespace assettests {

GeneratedTree::GeneratedTree() {
    // The process id keeps test processes running side by side apart; the removal clears what an
    // earlier process with the same id left behind.
    scratch_ = fs::temp_directory_path() / ("quillreels-assets-" + std::to_string(::getpid()));
    fs::remove_all(scratch_);
    // Machines are numbered from 1 without gaps: the first missing folder ends the search.
    for (int n = 1;; ++n) {
        fs::path dir = contentDir() / ("Slot" + std::to_string(n));
        if (!fs::exists(dir)) break;
        MachinePackages machine;
        machine.number = n;
        machine.iconZip = dir / "icon.zip";
        machine.slotZip = dir / "slot.zip";
        machine.unpacked = scratch_ / ("Slot" + std::to_string(n));
        fs::create_directories(machine.unpacked);
        // Both archives unpack into one folder, so a slot file replaces an icon file of the same
        // name. A failed archive counts as one with no files.
        machine.iconFiles = unzip(machine.iconZip, machine.unpacked).value_or(std::set<std::string>{});
        machine.slotFiles = unzip(machine.slotZip, machine.unpacked).value_or(std::set<std::string>{});
        machines_.push_back(std::move(machine));
    }
}

GeneratedTree::~GeneratedTree() {
    // With an error code the removal reports failure instead of throwing out of the destructor,
    // which would end the process.
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
}

const GeneratedTree& GeneratedTree::shared() {
    static GeneratedTree tree;
    return tree;
}

// All or nothing in its answer only: files written before a bad entry stay in `dir`.
std::optional<std::set<std::string>> GeneratedTree::unzip(const fs::path& zip, const fs::path& dir) {
    unzFile file = unzOpen64(zip.c_str());
    if (!file) return std::nullopt;
    std::set<std::string> names;
    bool ok = unzGoToFirstFile(file) == UNZ_OK;
    while (ok) {
        char name[512];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(file, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(file) != UNZ_OK) {
            ok = false;
            break;
        }
        std::string bytes(info.uncompressed_size, '\0');
        int read = bytes.empty() ? 0 : unzReadCurrentFile(file, bytes.data(), static_cast<unsigned>(bytes.size()));
        unzCloseCurrentFile(file);
        // A short read or a negative error code fails the whole archive, and so does an entry in a
        // subfolder, as the packages must be flat.
        if (read != static_cast<int>(bytes.size()) || std::string(name).find('/') != std::string::npos) {
            ok = false;
            break;
        }
        std::ofstream(dir / name, std::ios::binary) << bytes;
        names.insert(name);
        int next = unzGoToNextFile(file);
        // Reaching the end leaves `ok` true; any other code but UNZ_OK turns the result into a
        // failure.
        if (next == UNZ_END_OF_LIST_OF_FILE) break;
        ok = next == UNZ_OK;
    }
    unzClose(file);
    if (!ok) return std::nullopt;
    return names;
}

std::set<std::string> GeneratedTree::framesIn(const fs::path& dir) {
    std::set<std::string> frames;
    for (const auto& path : filesWith(dir, {".plist"})) {
        engine::Dictionary* sheet = engine::plist::readDictionaryFromFile(path.string());
        engine::Dictionary* list = sheet ? sheet->dictionaryForKey("frames") : nullptr;
        if (!list) continue;
        for (const auto& key : list->allKeys()) frames.insert(key);
    }
    // The names were copied into `frames`, so the sheets can go. The drain reaches the whole
    // current pool: callers must not hold pooled objects across this call.
    engine::AutoreleasePool::current().drain();
    return frames;
}

std::vector<fs::path> GeneratedTree::filesWith(const fs::path& dir, const std::set<std::string>& exts) {
    std::vector<fs::path> files;
    std::error_code error;
    // A folder that cannot be opened gives an empty list.
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        if (exts.count(entry.path().extension().string())) files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes it repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace assettests
