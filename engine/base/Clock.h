#pragma once
// The one door to the wall clock. The game reads time only here; tests and replays switch the clock
// to manual and move it by hand. Safe to read from any thread.

#include <cstdint>

namespace engine {

// A wall-clock reading: seconds and microseconds since the epoch.
struct TimeValue {
    std::int64_t seconds = 0;
    std::int64_t microseconds = 0;

    // Saturates at the ends of the 64-bit range instead of overflowing.
    std::int64_t totalMicroseconds() const;
    std::int64_t totalMilliseconds() const { return totalMicroseconds() / 1000; }
    static TimeValue fromMicroseconds(std::int64_t micros);
};

class Clock {
public:
    static TimeValue now();
    static std::int64_t nowMilliseconds() { return now().totalMilliseconds(); }
    // Whole seconds since the epoch, as time(nullptr) gives them.
    static std::int64_t nowSeconds() { return now().seconds; }
    // Monotonic seconds for measuring durations (follows the manual clock when it is in use).
    static double monotonicSeconds();

    // Manual mode: the clock stands at the given time until moved.
    static void setManual(TimeValue at);
    // Moves the manual clock; a step beyond the 64-bit microsecond range stops at its end.
    static void advance(double seconds);
    static void useSystem();
    static bool isManual();
};

} // namespace engine
