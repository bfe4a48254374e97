#pragma once
// The process-wide random generator: a 48-bit linear congruential generator that gives exactly the
// sequence of the C library's srand48/lrand48/drand48 for the same seed. Every random choice of the
// game goes through it, so a seed and the same inputs replay the same game. Main thread only.

#include <cstdint>

namespace engine {

class Random {
public:
    // As srand48(seed): the low 32 bits of the seed become the high bits of the state.
    static void seed(long seed);
    // As lrand48(): a non-negative 31-bit value.
    static long next();
    // A choice among count possibilities: next() % count (0 when count is not positive).
    static int nextInt(int count);
    // As drand48(): a double in [0, 1).
    static double nextDouble();
    // A float in [0, 1].
    static float nextFloat01();
    // The state, for saving and restoring a run.
    static std::uint64_t state();
    static void setState(std::uint64_t state);
};

} // namespace engine
