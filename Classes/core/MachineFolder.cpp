/*
 * Stores a machine folder's install record as a property list and checks it against the disk.
 * readRecord parses it and drops a package with an unsafe name or a negative size;
 * readVerifiedRecord builds on that and compares each listed file by type and size, without
 * hashing its content. recoverInterruptedInstalls needs no record: it judges a swap by which
 * folders exist, and it deletes and renames them, so it has to run before other code uses them.
 */
#include "Classes/core/MachineFolder.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>

#include "Classes/core/GameDataManager.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "engine/core/Value.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kArtKey = "Art";
constexpr const char* kIconKey = "Icon";

// One bad file entry rejects the package as a whole, because a shortened list would pass the later
// check while leaving a file unaccounted for.
std::optional<InstallRecord::Package> readPackage(engine::Dictionary* root, const char* key) {
    engine::Dictionary* entry = root->dictionaryForKey(key);
    if (!entry) return std::nullopt;
    engine::Dictionary* files = entry->dictionaryForKey("Files");
    if (!files) return std::nullopt;
    InstallRecord::Package package;
    package.md5 = entry->valueForKey("MD5")->getString();
    for (const auto& [name, value] : files->entries()) {
        auto* size = dynamic_cast<engine::String*>(value.get());
        // A value that is not text becomes -1 and so fails the same test as a negative size.
        const long long bytes = size ? size->longValue() : -1;
        if (bytes < 0 || MachineFolder::unsafeNameReason(name)) return std::nullopt;
        package.files[name] = static_cast<uint64_t>(bytes);
    }
    return package;
}

engine::Dictionary* packageDictionary(const InstallRecord::Package& package) {
    engine::Dictionary* files = engine::Dictionary::create();
    // Sizes are written as text because readPackage accepts only string values.
    for (const auto& [name, size] : package.files) files->setString(std::to_string(size), name);
    engine::Dictionary* entry = engine::Dictionary::create();
    entry->setString(package.md5, "MD5");
    entry->setObject(files, "Files");
    return entry;
}

bool filesInPlace(const std::string& folder, const InstallRecord::Package& package) {
    for (const auto& [name, size] : package.files) {
        struct stat info {};
        const std::string file = folder + "/" + name;
        // lstat does not follow links, so a symbolic link in place of a file fails the
        // regular-file test whatever it points to.
        if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) != size)
            return false;
    }
    return true;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A failure is only logged, so callers carry on; a path that does not exist is not an error.
void removeTree(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) engine::log("MachineFolder: can not remove %s: %s", path.c_str(), ec.message().c_str());
}

}  // namespace

MachineFolder::MachineFolder(int slotID)
    : slotID_(slotID), path_(GameDataManager::getWriteableResourcePath() + "Slot" + std::to_string(slotID)) {}

const char* MachineFolder::unsafeNameReason(const std::string& name) {
    if (name.empty()) return "an empty name";
    for (unsigned char c : name) {
        if (c == 0) return "a NUL character";
        if (c < 0x20 || c == 0x7F) return "a control character";
    }
    if (name[0] == '/' || name[0] == '\\') return "an absolute name";
    if (name.size() > 1 && name[1] == ':') return "an absolute name";
    // A folder entry ends in one separator; every step before it must be a real name.
    const size_t end = name.back() == '/' ? name.size() - 1 : name.size();
    size_t start = 0;
    // With "sounds/", end is 6, the one step is "sounds" and start becomes 7, which ends the loop.
    // "a//b" stops at 2 where the step also starts, so it is refused as empty. The test is <= so
    // that a trailing "\" leaves a last empty step to be caught. Only a step that is exactly ".."
    // is refused; "..a" passes.
    while (start <= end) {
        size_t stop = name.find_first_of("/\\", start);
        if (stop == std::string::npos || stop > end) stop = end;
        if (stop == start) return "an empty step";
        if (name.compare(start, stop - start, "..") == 0) return "a parent step";
        start = stop + 1;
    }
    return nullptr;
}

std::optional<InstallRecord> MachineFolder::readRecord(const std::string& folder) {
    const std::string file = folder + "/" + kRecordName;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    engine::Dictionary* root = engine::plist::readDictionaryFromFile(file);
    if (!root) return std::nullopt;
    InstallRecord record;
    // A package that is absent or malformed is left unset without failing the record, so the other
    // one can still be used.
    record.art = readPackage(root, kArtKey);
    record.icon = readPackage(root, kIconKey);
    return record;
}

bool MachineFolder::writeRecord(const std::string& folder, const InstallRecord& record) {
    engine::Dictionary* root = engine::Dictionary::create();
    if (record.art) root->setObject(packageDictionary(*record.art), kArtKey);
    if (record.icon) root->setObject(packageDictionary(*record.icon), kIconKey);
    return engine::replaceFileAtomically(folder + "/" + kRecordName, engine::plist::writeToText(root));
}

std::optional<InstallRecord> MachineFolder::readVerifiedRecord(const std::string& folder) {
    std::optional<InstallRecord> found = readRecord(folder);
    if (!found) return std::nullopt;
    // One incomplete package rejects the record for both, even if the other is intact.
    if ((found->art && !filesInPlace(folder, *found->art)) || (found->icon && !filesInPlace(folder, *found->icon))) {
        engine::log("MachineFolder: %s does not hold every file its record lists", folder.c_str());
        return std::nullopt;
    }
    return found;
}

std::vector<int> MachineFolder::recoverInterruptedInstalls() {
    const std::string writable = GameDataManager::getWriteableResourcePath();
    std::vector<int> swapped;
    // With no writable directory the machine paths would be relative to the working directory, so
    // nothing is touched.
    if (writable.empty()) return swapped;
    // "Slot<n>.staging" and "Slot<n>.previous" of the swap, and "Slot<n>.unpacking" that
    // installs before the swap left when they were killed.
    static const std::regex leftover(R"(Slot([0-9]{1,4})\.(staging|previous|unpacking))");
    // Numbers are gathered before any change, because the second loop alters the directory being
    // listed. The set also lets a machine with several leftovers be handled once.
    std::set<int> touched;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(writable, ec)) {
        std::smatch match;
        const std::string name = item.path().filename().string();
        // The whole name must match, and four digits at most keep stoi in range: "Slot12.staging"
        // gives 12.
        if (std::regex_match(name, match, leftover)) touched.insert(std::stoi(match[1].str()));
    }
    for (int slotID : touched) {
        MachineFolder folder(slotID);
        for (const std::string& unfinished : {folder.stagingPath(), folder.path_ + ".unpacking"}) {
            if (!fs::exists(fs::symlink_status(unfinished, ec))) continue;
            engine::log("MachineFolder: removing %s, left by an install that did not finish", unfinished.c_str());
            removeTree(unfinished);
        }
        // Without a folder moved aside there is no swap to settle, and the machine's own folder
        // stays as it is.
        if (!isDirectory(folder.previousPath())) continue;
        if (isDirectory(folder.path_)) {
            engine::log("MachineFolder: the new version of %s is in place; removing the previous one",
                        folder.path_.c_str());
            removeTree(folder.previousPath());
            // Reported even if the removal failed; the leftover then brings the machine up again
            // at the next start.
            swapped.push_back(slotID);
        } else if (::rename(folder.previousPath().c_str(), folder.path_.c_str()) == 0) {
            engine::log("MachineFolder: the new version of %s never arrived; the previous one is back",
                        folder.path_.c_str());
        } else {
            engine::log("MachineFolder: can not move %s back", folder.previousPath().c_str());
        }
    }
    return swapped;
}
