#pragma once
// One log destination: a file opened for appending, or a standard stream. Lines from many
// request threads are written whole, one write each. A file can be opened again under
// its name (after a log rotation moved it away) without losing a line.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace quillserver {

class LogFile {
public:
    // The file, created when missing (mode 0640); nullptr with `error` set when it cannot
    // be opened.
    static std::unique_ptr<LogFile> open(const std::string& path, std::string& error);
    // Standard output (1) or standard error (2); never reopened.
    static std::unique_ptr<LogFile> stream(int fd);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Appends the line and a line break.
    void write(std::string_view line);
    // Opens the file's name again and writes there from now on; false with `error` set
    // (the old file stays in use) when it cannot be opened. A stream always succeeds.
    bool reopen(std::string& error);
    const std::string& path() const { return path_; }

private:
    LogFile(std::string path, int fd, bool owned) : path_(std::move(path)), fd_(fd), owned_(owned) {}
    static int openForAppend(const std::string& path, std::string& error);

    std::string path_;
    std::mutex mutex_;
    int fd_;
    bool owned_;
};

}  // namespace quillserver
