/*
 * Steps the two figures up in turn; the call that completes the score returns true, and the bonus
 * starts on the next.
 */
#include "play/ScoreCountUp.h"

#include <algorithm>

ScoreCountUp::ScoreCountUp(int score, int bonus) : score_(std::max(0, score)), bonus_(std::max(0, bonus)) {}

int ScoreCountUp::stepFor(int distance) {
    int step = 1;
    // A distance of 230 gives 100, so a bonus of 230 shows 100, 200, 210, 220, 230.
    while (distance / 10 >= step) {
        step *= 10;
    }
    return step;
}

bool ScoreCountUp::step() {
    if (!scoreCounted()) {
        // A score of 95 takes ten steps of 9 and a last one of 5.
        shownScore_ += std::min(score_ - shownScore_, std::max(1, score_ / 10));
        return true;
    }
    if (shownBonus_ < bonus_) {
        shownBonus_ += stepFor(bonus_ - shownBonus_);
        return true;
    }
    return false;
}

void ScoreCountUp::finish() {
    shownScore_ = score_;
    shownBonus_ = bonus_;
}
