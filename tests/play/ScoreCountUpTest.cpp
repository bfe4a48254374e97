#include "play/ScoreCountUp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every figure the count shows, step by step, as "score+bonus", until a step moves nothing.
std::vector<std::string> shownSteps(ScoreCountUp count) {
    std::vector<std::string> shown;
    while (count.step() && shown.size() < 100) {
        shown.push_back(std::to_string(count.shownScore()) + "+" + std::to_string(count.shownBonus()));
        EXPECT_EQ(count.shownTotal(), count.shownScore() + count.shownBonus());
    }
    EXPECT_TRUE(count.counted());
    return shown;
}

} // namespace

TEST(ScoreCountUpTest, TheScoreCountsByTenthsThenTheBonusByFallingPowersOfTen) {
    struct Case {
        int score, bonus;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        // Under ten the score still moves, a point a step.
        {3, 0, {"1+0", "2+0", "3+0"}},
        // The last tenth stops at the score.
        {25,
         0,
         {"2+0", "4+0", "6+0", "8+0", "10+0", "12+0", "14+0", "16+0", "18+0", "20+0", "22+0", "24+0",
          "25+0"}},
        {100,
         32,
         {"10+0", "20+0", "30+0", "40+0", "50+0", "60+0", "70+0", "80+0", "90+0", "100+0", "100+10", "100+20",
          "100+30", "100+31", "100+32"}},
        // Negative figures count as nothing.
        {-5, -7, {}},
        {0, 12, {"0+10", "0+11", "0+12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.score << "+" << c.bonus);
        EXPECT_EQ(shownSteps(ScoreCountUp(c.score, c.bonus)), c.shown);
    }
}

TEST(ScoreCountUpTest, FinishShowsTheWholeFiguresAtOnce) {
    ScoreCountUp count(0, 250);
    EXPECT_TRUE(count.scoreCounted());
    EXPECT_FALSE(count.counted());
    count.finish();
    EXPECT_TRUE(count.counted());
    EXPECT_EQ(count.shownScore(), 0);
    EXPECT_EQ(count.shownBonus(), 250);
    EXPECT_EQ(count.shownTotal(), 250);
    EXPECT_FALSE(count.step());
    EXPECT_EQ(ScoreCountUp::stepFor(1), 1);
    EXPECT_EQ(ScoreCountUp::stepFor(99), 10);
    EXPECT_EQ(ScoreCountUp::stepFor(100), 100);
}
