#pragma once
// A machine's folder in the writable directory ("Slot<n>") and the record of what is
// installed in it. The icon package and the machine's art package unpack into the
// same folder; the record (".installed.plist" inside it) keeps, for each of the two,
// the package's MD5 and every file it put there with its size, so an update replaces
// exactly the files of its own package and the registry can be rebuilt from what is
// really on disk.
//
// A new version is never unpacked over the old one. It is built beside it
// ("Slot<n>.staging"), then swapped in by renames: the folder is moved aside
// ("Slot<n>.previous"; an empty one stands in on a first install), the new one moved
// in, the registry told, and only then the previous version removed. A kill at any
// moment therefore leaves the old or the new version, never a mix, and
// recoverInterruptedInstalls at the next start finishes or undoes the swap.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct InstallRecord {
    struct Package {
        std::string md5;
        // Path inside the folder ("reels3.png", "sounds/spin.wav") and size in bytes.
        std::map<std::string, uint64_t> files;
    };
    std::optional<Package> art;
    std::optional<Package> icon;
};

class MachineFolder {
public:
    enum class Package { Art, Icon };
    static constexpr const char* kRecordName = ".installed.plist";

    explicit MachineFolder(int slotID);

    int slotID() const { return slotID_; }
    // "<writable>Slot<n>", and the two folders of a swap beside it.
    const std::string& path() const { return path_; }
    std::string stagingPath() const { return path_ + ".staging"; }
    std::string previousPath() const { return path_ + ".previous"; }

    // The folder's record as it reads; nothing when there is none or it is damaged.
    std::optional<InstallRecord> record() const { return readRecord(path_); }
    // The record only when every file it lists is in the folder at its recorded size.
    std::optional<InstallRecord> verifiedRecord() const { return readVerifiedRecord(path_); }

    static std::optional<InstallRecord> readRecord(const std::string& folder);
    static std::optional<InstallRecord> readVerifiedRecord(const std::string& folder);
    static bool writeRecord(const std::string& folder, const InstallRecord& record);

    // Why a name from a package (or a record) may not be used inside a machine folder,
    // or nullptr when it is safe: empty, absolute, a ".." or empty step (with "/" or
    // "\" as separators), a NUL or another control character. A trailing "/" marks a
    // folder and is allowed.
    static const char* unsafeNameReason(const std::string& name);

    // At start, before anything reads the folders: a staging folder is an unfinished
    // build and is removed; a folder moved aside whose replacement never arrived is
    // moved back; one whose replacement is in place is removed. Returns the machines
    // whose new version is in place, which the registry may not know of yet.
    static std::vector<int> recoverInterruptedInstalls();

private:
    int slotID_;
    std::string path_;
};
