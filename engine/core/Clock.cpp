/*
 * Answers the time from the first of three places that applies: a fixed value, an installed
 * source, the system clock. That state lives in function-local statics, built on first use, and
 * one mutex guards it. The local-time helpers work only on their argument.
 */
#include "engine/core/Clock.h"

#include <atomic>
#include <mutex>

namespace engine {
namespace {

std::mutex& clockMutex() {
    static std::mutex m;
    return m;
}
std::function<time_t()>& source() {
    static std::function<time_t()> s;
    return s;
}
bool& fixed() {
    static bool f = false;
    return f;
}
time_t& fixedValue() {
    static time_t v = 0;
    return v;
}

}  // namespace

time_t Clock::now() {
    std::lock_guard lock(clockMutex());
    if (fixed()) return fixedValue();
    // The source runs with the lock held, so it must not call now or the setters itself.
    if (source()) return source()();
    return std::time(nullptr);
}

void Clock::setSource(std::function<time_t()> s) {
    std::lock_guard lock(clockMutex());
    // A fixed time would otherwise keep hiding the new source.
    fixed() = false;
    source() = std::move(s);
}

void Clock::setFixed(time_t seconds) {
    std::lock_guard lock(clockMutex());
    fixed() = true;
    fixedValue() = seconds;
}

void Clock::advance(time_t seconds) {
    std::lock_guard lock(clockMutex());
    if (fixed()) fixedValue() += seconds;
}

std::tm Clock::localTime(time_t t) {
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

time_t Clock::startOfNextLocalDay(time_t t) {
    std::tm day = localTime(t);
    day.tm_hour = 0;
    day.tm_min = 0;
    day.tm_sec = 0;
    // mktime normalises the overflow: 32 January becomes 1 February.
    day.tm_mday += 1;
    day.tm_isdst = -1;  // let mktime settle daylight saving for the new day
    return std::mktime(&day);
}

}  // namespace engine
