/*
 * Puts new content in place by writing a temporary file next to the target, syncing and closing
 * it, and renaming it over the target. A failure up to and including the rename leaves the target
 * as it was; a failed directory sync after it is only logged, and the call still succeeds. A
 * separate sweep recognises temporaries by the same naming scheme and removes those whose writing
 * process has gone.
 */
#include "engine/core/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Temporaries are named "<file>.tmp-<pid>-<n>": unique between threads and
// processes, and the pid tells a later start whether the writer is gone.
constexpr const char* kTempMarker = ".tmp-";

// "a/b.txt" gives "a", a bare "b.txt" gives "." and "/b.txt" gives "/", so the result can be
// opened as a directory in each case.
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A write may take fewer bytes than asked, so the loop moves on by the count accepted and retries
// when a signal interrupts. Empty content succeeds without a write.
bool writeAll(int fd, std::string_view content) {
    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename itself durable; some file systems cannot sync a directory,
// which leaves the new content in place but only as durable as they allow.
void syncDirectory(const std::string& dir, const std::string& path) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        log("replaceFileAtomically %s: directory not synced (%s)", path.c_str(), std::strerror(errno));
    if (fd >= 0) ::close(fd);
}

}  // namespace

bool replaceFileAtomically(const std::string& path, std::string_view content) {
    // Shared by all threads of the process, so two simultaneous saves of one path get different
    // temporaries.
    static std::atomic<unsigned> sequence{0};
    const std::string temp =
        path + kTempMarker + std::to_string(::getpid()) + "-" + std::to_string(sequence.fetch_add(1));

    // O_EXCL makes the open fail rather than write into a file that already has this name.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("replaceFileAtomically %s: cannot create a temporary file (%s)", path.c_str(), std::strerror(errno));
        return false;
    }
    // A replaced file keeps the permissions it had.
    struct stat old {};
    // Unlike the mode given to open, fchmod is not cut by the umask, so an old 0664 stays 0664.
    if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);

    const char* failedStep = nullptr;
    if (!writeAll(fd, content)) {
        failedStep = "write";
    } else if (::fsync(fd) != 0) {
        failedStep = "fsync";
    }
    // Saved before close, which may overwrite errno and so hide the real reason from the log line.
    int savedErrno = errno;
    if (::close(fd) != 0 && !failedStep) {
        failedStep = "close";
        savedErrno = errno;
    }
    if (!failedStep && ::rename(temp.c_str(), path.c_str()) != 0) {
        failedStep = "rename";
        savedErrno = errno;
    }
    if (failedStep) {
        ::unlink(temp.c_str());
        log("replaceFileAtomically %s: %s failed (%s); the old file is kept", path.c_str(), failedStep,
            std::strerror(savedErrno));
        return false;
    }
    syncDirectory(directoryOf(path), path);
    return true;
}

int removeLeftoverTemporaries(const std::string& path) {
    const std::string dir = directoryOf(path);
    // For "/d/a.json" this is "a.json.tmp-", which does not match temporaries of
    // "a.json.last-good"; that path needs its own sweep.
    const std::string prefix = baseNameOf(path) + kTempMarker;
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
        char* end = nullptr;
        long pid = std::strtol(name + prefix.size(), &end, 10);
        // "a.json.tmp-812-3" yields pid 812 and stops at the '-'. Zero and negative numbers must
        // not get past here, because kill takes them as process groups instead of one process.
        if (end == name + prefix.size() || *end != '-' || pid <= 0) continue;
        // Only a writer that no longer runs has truly abandoned its temporary.
        if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::string full = dir + "/" + name;
        if (::unlink(full.c_str()) == 0) {
            ++removed;
        } else {
            log("removeLeftoverTemporaries %s: cannot remove (%s)", full.c_str(), std::strerror(errno));
        }
    }
    ::closedir(listing);
    return removed;
}

}  // namespace engine
