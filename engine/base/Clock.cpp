#include "engine/base/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace engine {

namespace {

std::atomic<bool> manual{false};
std::atomic<std::int64_t> manualMicros{0};

} // namespace

TimeValue TimeValue::fromMicroseconds(std::int64_t micros) {
    TimeValue value;
    value.seconds = micros / 1000000;
    value.microseconds = micros % 1000000;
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
    manualMicros.store(at.totalMicroseconds());
    manual.store(true);
}

void Clock::advance(double seconds) {
    manualMicros.fetch_add(static_cast<std::int64_t>(std::llround(seconds * 1e6)));
}

void Clock::useSystem() { manual.store(false); }

bool Clock::isManual() { return manual.load(); }

} // namespace engine
