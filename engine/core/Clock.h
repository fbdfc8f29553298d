#pragma once
// The one wall clock. Nothing else in the code reads the time: tests set it.
#include <ctime>
#include <functional>

namespace engine {

class Clock {
public:
    // Whole seconds since the epoch.
    static time_t now();
    // Replaces the time source (tests); an empty function restores the system clock.
    static void setSource(std::function<time_t()> source);
    // Fixes the clock at `seconds` until set again (tests).
    static void setFixed(time_t seconds);
    // Moves a fixed clock forward; a no-op on the system clock.
    static void advance(time_t seconds);

    // Local-time helpers: day boundaries are local.
    static std::tm localTime(time_t t);
    // The first second of the local day after the one that holds `t`.
    static time_t startOfNextLocalDay(time_t t);
};

}  // namespace engine
