/*
 * Keeps a main file and a second copy, and passes content through the owner's check both when
 * reading and before writing. load tries the main file, then the copy, and decides whether later
 * saves are blocked; save obeys that flag and writes the main file first. Call load before the
 * first save, because the flag starts out clear and only load examines the main file.
 */
#include "engine/core/LastGoodFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/AtomicFile.h"
#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

bool pathExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

LastGoodFile::LastGoodFile(std::string path, Check isGood) : path_(std::move(path)), isGood_(std::move(isGood)) {}

LastGoodFile::Read LastGoodFile::readChecked(const std::string& file, std::string& text) const {
    if (!pathExists(file)) return Read::Missing;
    std::optional<std::string> bytes = FileUtils::shared().readFile(file);
    if (!bytes) return Read::Unreadable;
    if (!isGood_(*bytes)) return Read::Damaged;
    // The text is filled only for a good file, so load can hand the same string to both reads.
    text = std::move(*bytes);
    return Read::Good;
}

bool LastGoodFile::setAside(const std::string& file) const {
    const std::string base = file + ".damaged-" + std::to_string(static_cast<long long>(Clock::now()));
    std::string target = base;
    // rename would silently replace an existing target, so a free name is found first. A second
    // damaged file within the same second gets "-1" at the end.
    for (int n = 1; pathExists(target); ++n) target = base + "-" + std::to_string(n);
    if (::rename(file.c_str(), target.c_str()) != 0) {
        log("LastGoodFile %s is damaged and cannot be moved aside (%s); it is left as it is", file.c_str(),
            std::strerror(errno));
        return false;
    }
    log("LastGoodFile %s is damaged; moved to %s", file.c_str(), target.c_str());
    return true;
}

LastGoodFile::Loaded LastGoodFile::load() {
    // Each load decides afresh, so saving works again once the main file has become readable.
    writeBlocked_ = false;
    removeLeftoverTemporaries(path_);
    removeLeftoverTemporaries(lastGoodPath());

    Loaded loaded;
    switch (readChecked(path_, loaded.text)) {
        case Read::Good:
            loaded.source = Source::Main;
            return loaded;
        case Read::Unreadable:
            log("LastGoodFile %s cannot be read; it is left as it is and will not be replaced", path_.c_str());
            // Loading still goes on to the last-good copy; only saving is stopped.
            writeBlocked_ = true;
            break;
        case Read::Damaged:
            loaded.setAside = true;
            // A damaged file that cannot be moved aside must not be written over either.
            if (!setAside(path_)) writeBlocked_ = true;
            break;
        case Read::Missing:
            break;
    }
    // Reached only when the main file gave no usable text, for whatever reason.
    switch (readChecked(lastGoodPath(), loaded.text)) {
        case Read::Good:
            loaded.source = Source::LastGood;
            log("LastGoodFile %s is missing or damaged; loaded the last good copy %s", path_.c_str(),
                lastGoodPath().c_str());
            return loaded;
        case Read::Damaged:
            loaded.setAside = true;
            setAside(lastGoodPath());
            break;
        case Read::Unreadable:
        case Read::Missing:
            break;
    }
    loaded.text.clear();
    return loaded;
}

bool LastGoodFile::save(std::string_view content) {
    if (writeBlocked_) {
        log("LastGoodFile %s: the file on disk could not be read or moved aside; not replacing it", path_.c_str());
        return false;
    }
    // Whatever is written must read back, or the last-good copy would stop being good.
    if (!isGood_(content)) {
        log("LastGoodFile %s: the new content would not read back; the files on disk are kept", path_.c_str());
        return false;
    }
    // The main file goes first. If it fails, the copy is not touched and both files keep their
    // earlier content.
    if (!replaceFileAtomically(path_, content)) return false;
    if (!replaceFileAtomically(lastGoodPath(), content))
        log("LastGoodFile %s: the last good copy was not updated; it keeps the version before", path_.c_str());
    return true;
}

}  // namespace engine
