/*
 * Checks the easing curves against worked values and at the ends of their ranges. One table feeds
 * both tests: the first compares each row's result, the second reuses its curve and range with x
 * outside them.
 */
#include "puzzle/KestInterpolation.h"

#include <gtest/gtest.h>

namespace {

// A curve takes x, the range x0 to x1, and the values y0 and y1 at its ends.
struct CurveCase {
    const char* name;
    float (*curve)(float, float, float, float, float);
    float x, x0, x1, y0, y1, expected;
};

// The overshoot row lies at 0.6 of its range and gives 57.5, 15 percent beyond the target of 50.
// The sinEaseOut rows run downwards, from 0.25 to 0.
const CurveCase kCurveCases[] = {
    {"linear mid", KestInterpolation::linear, 5, 0, 10, 0, 100, 50},
    {"linear before", KestInterpolation::linear, -1, 0, 10, 0, 100, 0},
    {"linear after", KestInterpolation::linear, 11, 0, 10, 0, 100, 100},
    {"backEaseOut overshoot", KestInterpolation::backEaseOut, 0.198f, 0, 0.33f, 0, 50, 57.5f},
    {"backEaseOut end", KestInterpolation::backEaseOut, 0.33f, 0, 0.33f, 0, 50, 50},
    {"backEaseOut start", KestInterpolation::backEaseOut, 0, 0, 0.33f, 0, 50, 0},
    {"sinEaseOut at start", KestInterpolation::sinEaseOut, 1, 1, 25, 0.25f, 0, 0.25f},
    {"sinEaseOut at end", KestInterpolation::sinEaseOut, 25, 1, 25, 0.25f, 0, 0},
    {"sinEaseOut half way", KestInterpolation::sinEaseOut, 13, 1, 25, 0.25f, 0, 0.25f * 0.70710677f},
    {"quadEase half", KestInterpolation::quadEase, 0.5f, 0, 1, 0, 10, 5},
    {"quadEase quarter", KestInterpolation::quadEase, 0.25f, 0, 1, 0, 10, 1.25f},
    {"quadEaseIn starts fast", KestInterpolation::quadEaseIn, 0.5f, 0, 1, 0, 10, 7.5f},
    {"cubicEase quarter", KestInterpolation::cubicEase, 0.25f, 0, 1, 0, 16, 1},
    {"quarEaseIn half", KestInterpolation::quarEaseIn, 0.5f, 0, 1, 0, 16, 15},
    {"quarEaseOut half", KestInterpolation::quarEaseOut, 0.5f, 0, 1, 0, 16, 1},
    {"sinEase half", KestInterpolation::sinEase, 0.5f, 0, 1, 0, 10, 5},
    {"sinEaseIn end", KestInterpolation::sinEaseIn, 1, 0, 1, 0, 10, 10},
};

TEST(KestInterpolation, CurvesGiveTheirValuesAndClamp) {
    for (const CurveCase& c : kCurveCases) {
        EXPECT_NEAR(c.curve(c.x, c.x0, c.x1, c.y0, c.y1), c.expected, 1e-3f) << c.name;
    }
}

TEST(KestInterpolation, EveryCurveClampsOutsideItsRange) {
    for (const CurveCase& c : kCurveCases) {
        // Stepping out by 1 leaves even the shortest range, 0 to 0.33.
        EXPECT_FLOAT_EQ(c.curve(c.x0 - 1, c.x0, c.x1, c.y0, c.y1), c.y0) << c.name;
        EXPECT_FLOAT_EQ(c.curve(c.x1 + 1, c.x0, c.x1, c.y0, c.y1), c.y1) << c.name;
    }
}

} // namespace
