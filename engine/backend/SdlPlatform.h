#pragma once
// The few things of the platform layer a desktop program asks for beside its window and input: a
// high-resolution monotonic counter for pacing and timing frames, a pause, and shutting the
// platform layer down at the program's end.

#include <cstdint>

namespace engine {

// Ticks of a monotonic counter, and how many make a second.
std::uint64_t platformTicks();
std::uint64_t platformTicksPerSecond();
// Waits about that long (nothing for zero or less).
void platformDelay(double seconds);
// Closes every SDL subsystem still open (the program's last step).
void shutDownPlatform();

} // namespace engine
