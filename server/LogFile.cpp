#include "server/LogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillserver {

int LogFile::openForAppend(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
    if (fd < 0) error = "cannot open " + path + ": " + std::strerror(errno);
    return fd;
}

std::unique_ptr<LogFile> LogFile::open(const std::string& path, std::string& error) {
    int fd = openForAppend(path, error);
    if (fd < 0) return nullptr;
    return std::unique_ptr<LogFile>(new LogFile(path, fd, true));
}

std::unique_ptr<LogFile> LogFile::stream(int fd) {
    return std::unique_ptr<LogFile>(new LogFile(fd == 1 ? "standard output" : "standard error", fd, false));
}

LogFile::~LogFile() {
    if (owned_) ::close(fd_);
}

void LogFile::write(std::string_view line) {
    std::string whole;
    whole.reserve(line.size() + 1);
    whole.append(line).push_back('\n');
    std::lock_guard lock(mutex_);
    // O_APPEND puts each write at the end as a whole; a short write (a full disk) is
    // retried for the rest, and a failed one loses this line only.
    size_t written = 0;
    while (written < whole.size()) {
        ssize_t n = ::write(fd_, whole.data() + written, whole.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += static_cast<size_t>(n);
    }
}

bool LogFile::reopen(std::string& error) {
    if (!owned_) return true;
    int fd = openForAppend(path_, error);
    if (fd < 0) return false;
    std::lock_guard lock(mutex_);
    ::close(fd_);
    fd_ = fd;
    return true;
}

}  // namespace quillserver
