/*
 * Compares the generator draw by draw with lrand48 and drand48, whose results it must reproduce
 * exactly.
 */
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Random, GivesTheSequenceOfTheCLibraryForEverySeed) {
    for (long seed : {0L, 1L, 12345L, -7L, 0x7FFFFFFFL, 1766400000L}) {
        srand48(seed);
        engine::Random::seed(seed);
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(engine::Random::next(), lrand48()) << "seed " << seed << " draw " << i;
        }
        // Drawn after 1000 integers, so both kinds of draw must advance one state.
        ASSERT_DOUBLE_EQ(engine::Random::nextDouble(), drand48());
    }
}
