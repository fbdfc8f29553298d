#pragma once
// The debug log and the guarded check.
//
// `log` writes one line to the debug log ("Class::operation ..." by convention).
// A guarded check that fails reports "Assert error" with "%s function:%s line:%d"
// through the assert handler and then lets the caller continue: the desktop host
// shows a message box, headless runs only log it.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

[[gnu::format(printf, 1, 2)]] void log(const char* format, ...);

// Where log lines go; the default writes them to stderr. Tests capture lines here.
using LogSink = std::function<void(std::string_view line)>;
void setLogSink(LogSink sink);

// Called with the title "Assert error" and the formatted message of a failed check.
using AssertHandler = std::function<void(const std::string& title, const std::string& message)>;
void setAssertHandler(AssertHandler handler);

// Reports a failed check; always returns false so it can sit inside conditions.
bool reportFailedCheck(const char* file, const char* function, int line, const char* detail = nullptr);

}  // namespace engine

// A guarded index or argument check: on failure it reports and evaluates to false,
// so callers write `if (!GUARD_CHECK(i < n)) return 0;`.
#define GUARD_CHECK(cond) ((cond) ? true : ::engine::reportFailedCheck(__FILE__, __func__, __LINE__, #cond))

// Engine-internal precondition with a sentence that says what was wrong.
#define ENGINE_CHECK(cond, detail) ((cond) ? true : ::engine::reportFailedCheck(__FILE__, __func__, __LINE__, detail))
