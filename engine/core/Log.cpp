/*
 * Formats a line and hands it to the installed sink, or to stderr when there is none. Failed
 * checks are logged the same way and then passed to the assert handler, if one is set. The mutex
 * covers the sink but not the handler.
 */
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
LogSink& sink() {
    static LogSink s;
    return s;
}
AssertHandler& assertHandler() {
    static AssertHandler h;
    return h;
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures. It works on a copy because a va_list cannot be read again once
    // used.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    // The extra byte is the terminator, which lands on the string's own final null.
    if (n > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
    va_end(args);

    // Log lines come from worker threads too (downloads), so the sink is serialised.
    std::lock_guard lock(sinkMutex());
    if (sink()) {
        // The sink runs with the lock held, so it must not call log or setLogSink.
        sink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void setLogSink(LogSink s) {
    std::lock_guard lock(sinkMutex());
    sink() = std::move(s);
}

void setAssertHandler(AssertHandler handler) { assertHandler() = std::move(handler); }

bool reportFailedCheck(const char* file, const char* function, int line, const char* detail) {
    char message[1024];
    // A longer message is cut to fit the buffer, terminator included.
    std::snprintf(message, sizeof message, "%s function:%s line:%d", file, function, line);
    log("Assert error: %s%s%s", message, detail ? " - " : "", detail ? detail : "");
    // The detail goes to the log line only; the handler gets file, function and line.
    if (assertHandler()) assertHandler()("Assert error", message);
    return false;
}

}  // namespace engine
