#pragma once
// The points of one score step: n blocks at combo k, computed in double precision, times 1.5 in
// fever, rounded down to a multiple of ten.

namespace tk::puzzle {

inline int scorePoints(int count, int combo, bool fever) {
    double points = count * 100.0 * (1.0 + 0.13 * combo);
    if (fever) {
        points *= 1.5;
    }
    return static_cast<int>(points) / 10 * 10;
}

// The floating popup's value: the board's value times 100, plus half of that while fever shows.
inline int popupValue(int value, bool feverShown) {
    int shown = value * 100;
    return feverShown ? shown + shown / 2 : shown;
}

} // namespace tk::puzzle
