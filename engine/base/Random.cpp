/*
 * Steps one 48-bit state shared by all callers, so a draw through one method shifts the numbers
 * that later draws of the others get.
 */
#include "engine/base/Random.h"

namespace engine {

namespace {

constexpr std::uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr std::uint64_t kIncrement = 0xB;
constexpr std::uint64_t kMask = (1ULL << 48) - 1;

// lrand48's state before any srand48 call.
std::uint64_t generatorState = 0x1234ABCD330EULL;

std::uint64_t step() {
    // The product wraps modulo 2^64, which leaves its low 48 bits exact, so masking afterwards is
    // enough.
    generatorState = (kMultiplier * generatorState + kIncrement) & kMask;
    return generatorState;
}

} // namespace

void Random::seed(long seed) {
    generatorState =
        ((static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) << 16) | 0x330EULL) & kMask;
}

long Random::next() {
    return static_cast<long>(step() >> 17);
}

int Random::nextInt(int count) {
    // A count of zero or less skips next() and leaves the sequence where it was.
    return count > 0 ? static_cast<int>(next() % count) : 0;
}

double Random::nextDouble() {
    return static_cast<double>(step()) / static_cast<double>(1ULL << 48);
}

float Random::nextFloat01() {
    return static_cast<float>(next()) / static_cast<float>(0x7FFFFFFF);
}

std::uint64_t Random::state() {
    return generatorState;
}

void Random::setState(std::uint64_t state) {
    generatorState = state & kMask;
}

} // namespace engine
