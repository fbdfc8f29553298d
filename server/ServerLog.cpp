/*
 * Sends access lines and the engine's log lines to two separate outputs. open() prepares both and,
 * unless the server's own log is plain text on standard error, installs an engine log sink that
 * leads to writeOwn(); the destructor takes it out again.
 */
#include "server/ServerLog.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "server/LogText.h"

namespace quillserver {

std::unique_ptr<ServerLog> ServerLog::open(const std::string& accessFile, const std::string& serverFile,
                                           LogFormat format, std::string& error) {
    std::unique_ptr<LogFile> access = accessFile.empty() ? LogFile::stream(1) : LogFile::open(accessFile, error);
    if (!access) return nullptr;
    std::unique_ptr<LogFile> own = serverFile.empty() ? LogFile::stream(2) : LogFile::open(serverFile, error);
    if (!own) return nullptr;
    std::unique_ptr<ServerLog> log(new ServerLog(std::move(access), std::move(own), format));
    log->ownThroughSink_ = format == LogFormat::Json || !serverFile.empty();
    if (log->ownThroughSink_) {
        // The sink holds a bare pointer. The object is on the heap, so the pointer stays good when
        // the unique_ptr is handed to the caller; the destructor must clear the sink before the
        // files go.
        ServerLog* self = log.get();
        engine::setLogSink([self](std::string_view line) { self->writeOwn(line); });
    }
    return log;
}

ServerLog::~ServerLog() {
    if (ownThroughSink_) engine::setLogSink(nullptr);
}

// Runs inside engine::log, under its lock: it must not log itself.
void ServerLog::writeOwn(std::string_view message) {
    const std::string when = utcStamp(engine::Clock::now());
    if (format_ == LogFormat::Text) {
        own_->write(when + " " + std::string(message));
        return;
    }
    std::string line = "{\"time\":\"" + when + "\",\"log\":\"server\",\"message\":";
    appendJsonString(line, message);
    line.push_back('}');
    own_->write(line);
}

bool ServerLog::reopen() {
    bool ok = true;
    // Both files are tried even if the first fails, so one bad path does not keep the other from
    // being rotated.
    for (LogFile* file : {access_.get(), own_.get()}) {
        std::string error;
        if (!file->reopen(error)) {
            engine::log("ServerLog::reopen keeps writing the old file: %s", error.c_str());
            ok = false;
        }
    }
    if (ok) engine::log("ServerLog::reopen log files opened again");
    return ok;
}

}  // namespace quillserver
