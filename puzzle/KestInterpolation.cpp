/*
 * Maps a position x between x0 and x1 to a value between y0 and y1 along a chosen curve, without
 * keeping any state. The single-curve methods pass a small lambda to one helper, which settles the
 * range ends and then hands over the distance from x0 as t, the span as d, the start value as b
 * and the change as c. The last method does its own end checks and chains two of the sine curves.
 */
#include "puzzle/KestInterpolation.h"

#include <cmath>

namespace {

// Shared clamping: evaluates curve(t, d, b, c) inside [x0, x1].
template <typename Curve> float clamped(float x, float x0, float x1, float y0, float y1, Curve curve) {
    if (x < x0) {
        return y0;
    }
    if (x > x1) {
        return y1;
    }
    float d = x1 - x0;
    // Equal bounds with x on them get here; the end value is returned instead of dividing zero by
    // zero.
    if (d <= 0) {
        return y1;
    }
    return curve(x - x0, d, y0, y1 - y0);
}

} // namespace

float KestInterpolation::linear(float x, float x0, float x1, float y0, float y1) {
    return clamped(x, x0, x1, y0, y1, [](float t, float d, float b, float c) { return b + c * (t / d); });
}

float KestInterpolation::quadEase(float x, float x0, float x1, float y0, float y1) {
    return clamped(x, x0, x1, y0, y1, [](float t, float d, float b, float c) {
        // v runs from 0 to 2 and the halves join at v = 1, where both give b + c / 2. A quarter of
        // the way in, v is 0.5 and the result is b + c / 8.
        float v = t / (d / 2);
        if (v < 1) {
            return c / 2 * v * v + b;
        }
        return -c / 2 * ((v - 1) * (v - 3) - 1) + b;
    });
}

float KestInterpolation::quadEaseIn(float x, float x0, float x1, float y0, float y1) {
    return clamped(x, x0, x1, y0, y1, [](float t, float d, float b, float c) {
        float u = t / d;
        return -c * u * (u - 2) + b;
    });
}

float KestInterpolation::cubicEase(float x, float x0, float x1, float y0, float y1) {
    return clamped(x, x0, x1, y0, y1, [](float t, float d, float b, float c) {
        float v = t / (d / 2);
        if (v < 1) {
            return c / 2 * v * v * v + b;
        }
        float w = v - 2;
        return c / 2 * (w * w * w + 2) + b;
    });
}

float KestInterpolation::quarEaseIn(float x, float x0, float x1, float y0, float y1) {
    return clamped(x, x0, x1, y0, y1, [](float t, float d, float b, float c) {
        // w runs from -1 to 0, so halfway w to the fourth is 0.0625 and 93.75 % of the change is
        // done.
        float w = t / d - 1;
        return -c * (w * w * w * w - 1) + b;
    });
}

float KestInterpolation::quarEaseOut(float x, float x0, float x1, float y0, float y1) {
    return clamped(x, x0, x1, y0, y1, [](float t, float d, float b, float c) {
        float u = t / d;
        return c * u * u * u * u + b;
    });
}

float KestInterpolation::sinEase(float x, float x0, float x1, float y0, float y1) {
    return clamped(x, x0, x1, y0, y1, [](float t, float d, float b, float c) {
        return -c / 2 * (std::cos(kPi * (t / d)) - 1) + b;
    });
}

float KestInterpolation::sinEaseIn(float x, float x0, float x1, float y0, float y1) {
    return clamped(x, x0, x1, y0, y1,
                   [](float t, float d, float b, float c) { return c * std::sin(t / d * kHalfPi) + b; });
}

float KestInterpolation::sinEaseOut(float x, float x0, float x1, float y0, float y1) {
    return clamped(x, x0, x1, y0, y1,
                   [](float t, float d, float b, float c) { return -c * std::cos(t / d * kHalfPi) + c + b; });
}

float KestInterpolation::backEaseOut(float x, float x0, float x1, float y0, float y1) {
    if (x < x0) {
        return y0;
    }
    if (x > x1) {
        return y1;
    }
    float span = x1 - x0;
    if (span <= 0) {
        return y1;
    }
    float ratio = (x - x0) / span;
    float split = 0.6f * span;
    // From 0 to 100 the first leg climbs to 115 and the second comes back to 100.
    float overshoot = y1 + 0.15f * (y1 - y0);
    if (ratio < 0.6f) {
        return sinEaseIn(x - x0, 0, split, y0, overshoot);
    }
    return sinEase(x - x0, split, span, overshoot, y1);
}
