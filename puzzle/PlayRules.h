#pragma once
// Rules of the play clock and the combo gauge that every owner of a board follows (the play
// screen and the simulator's stand-in).

#include "puzzle/KestInterpolation.h"

namespace tk::puzzle {

// The combo gauge: a bar whose horizontal scale grows by a tenth of the full width per step and
// empties when full. Single precision on purpose: ten steps of 1.22 / 10 stay just below 1.22, so
// the gauge is full on the eleventh step.
struct ComboGauge {
    static constexpr float kFullWidth = 1.22f;
    float scale = 0;

    // One step; true when the gauge was full (it is then emptied).
    bool progress() {
        scale += kFullWidth / 10.0f;
        if (kFullWidth <= scale) {
            scale = 0;
            return true;
        }
        return false;
    }
};

// The longest pause between two vanishings that still continues a combo: fixed at 3.0 s with the
// rare item "r1", otherwise 1.0 s at the end of the play rising to 3.0 s at 60 seconds left.
inline float comboIdleThreshold(int remainingSeconds, bool fixedByItem) {
    if (fixedByItem) {
        return 3.0f;
    }
    return KestInterpolation::linear(static_cast<float>(remainingSeconds), 0, 60, 1.0f, 3.0f);
}

} // namespace tk::puzzle
