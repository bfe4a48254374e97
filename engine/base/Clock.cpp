/*
 * Gives the time either from the system's clocks or from a manually set value. One atomic flag
 * selects the source, and one atomic count of microseconds holds the manual time, so wall-clock
 * and monotonic readings both follow it. Conversions and steps saturate at the 64-bit limits.
 */
#include "engine/base/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>

namespace engine {

namespace {

std::atomic<bool> manual{false};
std::atomic<std::int64_t> manualMicros{0};

} // namespace

namespace {

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum;
    if (__builtin_add_overflow(a, b, &sum)) {
        // A sum overflows only when both numbers have the same sign, so the sign of b tells which
        // end was passed.
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

} // namespace

std::int64_t TimeValue::totalMicroseconds() const {
    std::int64_t micros;
    if (__builtin_mul_overflow(seconds, std::int64_t(1000000), &micros)) {
        return seconds > 0 ? std::numeric_limits<std::int64_t>::max()
                           : std::numeric_limits<std::int64_t>::min();
    }
    return saturatingAdd(micros, microseconds);
}

TimeValue TimeValue::fromMicroseconds(std::int64_t micros) {
    TimeValue value;
    value.seconds = micros / 1000000;
    value.microseconds = micros % 1000000;
    // Division truncates towards zero, so times before the epoch need a borrow: -1 becomes -1
    // seconds and 999999 microseconds.
    if (value.microseconds < 0) {
        value.microseconds += 1000000;
        value.seconds -= 1;
    }
    return value;
}

TimeValue Clock::now() {
    if (manual.load()) {
        return TimeValue::fromMicroseconds(manualMicros.load());
    }
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return TimeValue::fromMicroseconds(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

double Clock::monotonicSeconds() {
    if (manual.load()) {
        return static_cast<double>(manualMicros.load()) / 1e6;
    }
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

void Clock::setManual(TimeValue at) {
    // The time is stored before the flag, so a reader that sees manual mode switched on does not
    // get the earlier time.
    manualMicros.store(at.totalMicroseconds());
    manual.store(true);
}

void Clock::advance(double seconds) {
    // Past about 292,000 years either way the step no longer fits; NaN moves nothing.
    constexpr double kLongest = 9.2e18;
    double micros = seconds * 1e6;
    if (!(micros == micros)) {
        return;
    }
    // The bound lies just below 2^63, about 9.22e18, so the rounding below cannot leave the
    // integer's range.
    if (micros >= kLongest || micros <= -kLongest) {
        manualMicros.store(micros > 0 ? std::numeric_limits<std::int64_t>::max()
                                      : std::numeric_limits<std::int64_t>::min());
        return;
    }
    auto step = static_cast<std::int64_t>(std::llround(micros));
    std::int64_t now = manualMicros.load();
    // A failed exchange reloads now and the sum is formed again, so steps made by several threads
    // at once all count.
    while (!manualMicros.compare_exchange_weak(now, saturatingAdd(now, step))) {
    }
}

void Clock::useSystem() {
    manual.store(false);
}

bool Clock::isManual() {
    return manual.load();
}

} // namespace engine
