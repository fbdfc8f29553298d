#pragma once
// The server's two logs: the access log (one line per answered request) and its own log
// (start, stop, store failures: every engine::log line). Each goes to a file or to a
// standard stream (the access log to standard output, the server's own to standard
// error), as text or as one JSON object a line. reopen() opens the files again under their
// names, for log rotation (SIGHUP).
#include <memory>
#include <string>
#include <string_view>

#include "server/AccessRecord.h"
#include "server/LogFile.h"

namespace quillserver {

class ServerLog {
public:
    // Empty names mean the standard streams. nullptr with `error` set when a file cannot
    // be opened. While the log lives, engine::log lines go through it (in JSON, or with a
    // time stamp in a file); plain text to standard error stays as the engine writes it.
    static std::unique_ptr<ServerLog> open(const std::string& accessFile, const std::string& serverFile,
                                           LogFormat format, std::string& error);
    ~ServerLog();
    ServerLog(const ServerLog&) = delete;
    ServerLog& operator=(const ServerLog&) = delete;

    LogFormat format() const { return format_; }
    // Writes one access line (already formatted).
    void access(std::string_view line) { access_->write(line); }
    // Opens both files again; false when one cannot be opened (it keeps its old file, and
    // the server's own log says which).
    bool reopen();

private:
    ServerLog(std::unique_ptr<LogFile> access, std::unique_ptr<LogFile> own, LogFormat format)
        : access_(std::move(access)), own_(std::move(own)), format_(format) {}
    void writeOwn(std::string_view message);

    std::unique_ptr<LogFile> access_;
    std::unique_ptr<LogFile> own_;
    LogFormat format_;
    bool ownThroughSink_ = false;
};

}  // namespace quillserver
