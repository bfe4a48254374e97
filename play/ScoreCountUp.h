#pragma once
// The count-up of a saved play's result: the score first, a tenth of it a step (a score under ten
// still moves, one point a step), then the level bonus by the largest power of ten not above what
// is still missing, both into the total. The screen runs one step per tick of its own and shows
// the figures.

class ScoreCountUp {
public:
    // Negative figures count as nothing.
    ScoreCountUp(int score, int bonus);

    // The largest power of ten not above the distance still to count (1 below 10).
    static int stepFor(int distance);

    // Moves the score, or once it stands whole the bonus; false when both stood whole already.
    bool step();
    // Shows the figures whole at once.
    void finish();

    bool scoreCounted() const { return shownScore_ >= score_; }
    bool counted() const { return scoreCounted() && shownBonus_ >= bonus_; }
    int shownScore() const { return shownScore_; }
    int shownBonus() const { return shownBonus_; }
    int shownTotal() const { return shownScore_ + shownBonus_; }

private:
    int score_ = 0;
    int bonus_ = 0;
    int shownScore_ = 0;
    int shownBonus_ = 0;
};
