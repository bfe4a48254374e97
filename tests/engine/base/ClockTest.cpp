/*
 * Checks that microsecond time stops at the ends of the signed 64-bit range, first in TimeValue's
 * conversion, then in a manual Clock stepped by huge, NaN and ordinary amounts.
 */
#include "engine/base/Clock.h"

#include <gtest/gtest.h>

#include <limits>

using namespace engine;

TEST(Clock, ReadingsAndStepsSaturateInsteadOfOverflowing) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ((TimeValue{1767225600, 250000}.totalMicroseconds()), 1767225600250000);
    EXPECT_EQ((TimeValue{kMax / 1000, 0}.totalMicroseconds()), kMax);
    EXPECT_EQ((TimeValue{kMin / 1000, 0}.totalMicroseconds()), kMin);
    // The seconds alone still fit, with 775807 microseconds to spare; adding 999999 is what goes
    // over.
    EXPECT_EQ((TimeValue{kMax / 1000000, 999999}.totalMicroseconds()), kMax);

    Clock::setManual(TimeValue{100, 0});
    Clock::advance(1e300);
    EXPECT_EQ(Clock::now().totalMicroseconds(), kMax);
    Clock::advance(1.0);
    EXPECT_EQ(Clock::now().totalMicroseconds(), kMax);
    Clock::setManual(TimeValue{100, 0});
    Clock::advance(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(Clock::nowSeconds(), 100);
    Clock::advance(-1e300);
    EXPECT_EQ(Clock::now().totalMicroseconds(), kMin);
    Clock::setManual(TimeValue{100, 0});
    Clock::advance(0.5);
    EXPECT_EQ(Clock::nowMilliseconds(), 100500);
    // The manual time is shared by the whole process, so later tests would inherit it.
    Clock::useSystem();
}
