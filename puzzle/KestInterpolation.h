#pragma once
// Clamped interpolation curves that the game's timed animations compute by hand. Every curve maps x
// in [x0, x1] onto [y0, y1]; before x0 it gives y0 and after x1 it gives y1. In this library "In"
// names the curves that start fast and end slowly, "Out" those that start slowly and end fast.

class KestInterpolation {
public:
    // Single-precision pi as the curves use it.
    static constexpr float kPi = 3.141592f;
    static constexpr float kHalfPi = 1.570796f;

    static float linear(float x, float x0, float x1, float y0, float y1);
    static float quadEase(float x, float x0, float x1, float y0, float y1);
    static float quadEaseIn(float x, float x0, float x1, float y0, float y1);
    static float cubicEase(float x, float x0, float x1, float y0, float y1);
    static float quarEaseIn(float x, float x0, float x1, float y0, float y1);
    static float quarEaseOut(float x, float x0, float x1, float y0, float y1);
    static float sinEase(float x, float x0, float x1, float y0, float y1);
    static float sinEaseIn(float x, float x0, float x1, float y0, float y1);
    static float sinEaseOut(float x, float x0, float x1, float y0, float y1);
    // Passes the target by 15 % of the distance at 60 % of the time, then settles back on it.
    static float backEaseOut(float x, float x0, float x1, float y0, float y1);
};
