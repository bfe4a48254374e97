/*
 * Thin wrappers over SDL's timer and shutdown calls.
 */
#include "engine/backend/SdlPlatform.h"

#include <SDL.h>

namespace engine {

std::uint64_t platformTicks() {
    return SDL_GetPerformanceCounter();
}

std::uint64_t platformTicksPerSecond() {
    return SDL_GetPerformanceFrequency();
}

void platformDelay(double seconds) {
    if (seconds > 0) {
        // Fractions of a millisecond are cut off: 0.0167 seconds waits 16.
        SDL_Delay(Uint32(seconds * 1000));
    }
}

void shutDownPlatform() {
    SDL_Quit();
}

} // namespace engine
