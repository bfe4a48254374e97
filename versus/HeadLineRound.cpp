/*
 * Builds the panel's node tree once and afterwards mostly switches what is visible in it. setScore
 * writes the texts, stores the bar shares and chooses between score, dashes and status picture on
 * each side; displayPt adds the badge sprites. The stored shares reach the bars through update,
 * which works only between startAnimation and the end of the growth, so shares set later show once
 * startAnimation is called again. The text and status getters read the nodes' visibility, so they
 * report what the panel currently shows.
 */
#include "versus/HeadLineRound.h"

#include "app/kit/BadgeSprite.h"
#include "app/kit/LocalizedString.h"
#include "engine/action/Actions.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/Sprite.h"
#include "versus/VsMatch.h"
#include "versus/VsModel.h"

#include <cmath>
#include <cstdio>

using namespace engine;

namespace {

// Positions are relative to the panel's origin, with x 0 at the middle of the bar. The player's
// own side uses negative x and the opponent's side positive x.
constexpr float kHeadlineY = 38;
constexpr float kBarY = 4;
// The bars run inside the frame's rim.
constexpr float kBarInset = 8;
constexpr float kScoreY = -32;
constexpr float kScoreX = 110;
constexpr float kBadgeX = 244;
constexpr float kBadgeScale = 0.8f;
constexpr float kStatusScale = 0.5f;
constexpr float kBarThickness = 0.75f;
constexpr const char* kUnplayed = "-----";

// Looks among the loaded sprite frames first and then for a file of that name. Callers scale and
// place the result without checking it, so the last fallback has to stay.
RefPtr<Sprite> sheetPicture(const std::string& name) {
    // A picture missing from the art pack leaves an empty sprite, not a hole in the screen's tree.
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName(name);
    if (!sprite) {
        sprite = Sprite::create(name);
    }
    return sprite ? sprite : Sprite::create();
}

// The holder's origin is the end the bar grows from, and scaling the holder stretches the gradient
// away from it. The gradient is 380 x 30 (396 - 2 * 8 by 40 * 0.75); for the right-hand bar it
// starts at -380, so its right edge stays put while it grows leftwards.
RefPtr<Node> bar(const Color3B& top, const Color3B& bottom, bool fromLeft) {
    RefPtr<Node> holder = Node::create();
    RefPtr<LayerGradient> gradient =
        LayerGradient::create(Color4B{top.r, top.g, top.b, 255}, Color4B{bottom.r, bottom.g, bottom.b, 255});
    const float height = HeadLineRound::kBarHeight * kBarThickness;
    const float width = HeadLineRound::kBarWidth - 2 * kBarInset;
    gradient->setContentSize(Size(width, height));
    gradient->setPosition(Vec2(fromLeft ? 0 : -width, -height / 2));
    holder->addChild(gradient);
    // Must equal the starting value in update, or the bar would jump on the first animated frame.
    holder->setScaleX(0.05f);
    return holder;
}

std::string scoreText(int score) {
    return score < 0 ? std::string(kUnplayed) : std::to_string(score);
}

} // namespace

RefPtr<HeadLineRound> HeadLineRound::create(int number) {
    RefPtr<HeadLineRound> panel = makeRef<HeadLineRound>();
    return panel->initWithNumber(number) ? panel : nullptr;
}

bool HeadLineRound::initWithNumber(int number) {
    if (!Layer::init()) {
        return false;
    }
    number_ = number;
    const bool total = number == 4;
    RefPtr<Sprite> panel = sheetPicture(total ? "Bacckground_TotalScore.png" : "Bacckground_Status.png");
    addChild(panel, 0);
    char name[32];
    // Formatted for the total too, but the total takes its own fixed picture name on the next
    // line.
    std::snprintf(name, sizeof name, "Headline_Round%d.png", number);
    RefPtr<Sprite> headline = sheetPicture(total ? "Headline_Total.png" : name);
    headline->setScale(total ? 0.6f : 0.7f);
    headline->setPosition(Vec2(0, total ? kHeadlineY + 12 : kHeadlineY));
    addChild(headline, 5);

    // Drawing order runs from the background at 0 through track 1, bars 2, frame 3, scores and
    // dashes 4, headline 5 and status pictures 6 to the badges at 7. The track is placed by its
    // lower left corner, (-190, -11), while the bars are placed by their outer end at mid-height.
    barBack_ = RefPtr<Node>(LayerColor::create(Color4B{125, 125, 125, 255}, kBarWidth - 2 * kBarInset,
                                               kBarHeight * kBarThickness));
    barBack_->setPosition(Vec2(-kBarWidth / 2 + kBarInset, kBarY - kBarHeight * kBarThickness / 2));
    addChild(barBack_, 1);
    selfBar_ = bar(Color3B{96, 215, 0}, Color3B{83, 139, 18}, true);
    selfBar_->setPosition(Vec2(-kBarWidth / 2 + kBarInset, kBarY));
    addChild(selfBar_, 2);
    opponentBar_ = bar(Color3B{240, 68, 37}, Color3B{105, 20, 20}, false);
    opponentBar_->setPosition(Vec2(kBarWidth / 2 - kBarInset, kBarY));
    addChild(opponentBar_, 2);
    barFront_ = RefPtr<Node>(sheetPicture("Bar_BattleFront.png"));
    barFront_->setScaleX(kBarWidth / 440.0f);
    barFront_->setPosition(Vec2(0, kBarY));
    addChild(barFront_, 3);

    selfScore_ = Label::createWithBMFont("Fnt_Point.fnt", "");
    selfScore_->setScale(0.8f);
    selfScore_->setPosition(Vec2(-kScoreX, kScoreY));
    addChild(selfScore_, 4);
    opponentScore_ = Label::createWithBMFont("Fnt_Point.fnt", "");
    opponentScore_->setScale(0.8f);
    opponentScore_->setPosition(Vec2(kScoreX, kScoreY));
    addChild(opponentScore_, 4);

    // An unplayed round's dashes in a plain face: the number font's outlined dash reads as a row
    // of empty boxes.
    auto dashes = [this](float x) {
        RefPtr<Label> label = Label::createWithSystemFont(kUnplayed, "Helvetica-bold", 30);
        label->setTextColor(Color4B{30, 60, 140, 255});
        label->setPosition(Vec2(x, kScoreY));
        label->setVisible(false);
        addChild(label, 4);
        return label;
    };
    selfDashes_ = dashes(-kScoreX);
    opponentDashes_ = dashes(kScoreX);

    // These share their places with the scores, so setScore must hide the score or dashes whenever
    // it shows one. Two of them lie on the opponent's side, where at most one may be visible.
    auto status = [this](const char* file, float x) {
        RefPtr<Sprite> sprite = sheetPicture(file);
        sprite->setScale(kStatusScale);
        sprite->setPosition(Vec2(x, kScoreY));
        sprite->setVisible(false);
        addChild(sprite, 6);
        return sprite;
    };
    yourTurn_ = status("Status_YourTurn.png", -kScoreX);
    theirTurn_ = status("Status_TheirTurn.png", kScoreX);
    hiddenMark_ = status("Status_Hidden.png", kScoreX);
    // update runs from now on, but returns at once until startAnimation sets a delay.
    scheduleUpdate();
    return true;
}

// Works in two passes: first score or dashes for each side, then the status pictures, which
// replace them. The second pass relies on the first having reset every visibility, so the order
// matters when the panel is filled again.
void HeadLineRound::setScore(int self, int opponent, int selfProgress, int opponentProgress,
                             const std::string& turnLabel, bool hidden) {
    selfScore_->setString(scoreText(self));
    // A hidden score is left out of the label altogether, so getOpponentText can't reveal it
    // either.
    opponentScore_->setString(hidden ? std::string() : scoreText(opponent));
    selfScore_->setVisible(self >= 0);
    selfDashes_->setVisible(self < 0);
    opponentScore_->setVisible(opponent >= 0 || hidden);
    opponentDashes_->setVisible(opponent < 0 && !hidden);
    // One played side is enough to show both bars. The grey track and the frame stay visible in
    // any case.
    barsShown_ = !(self < 0 && opponent < 0);
    for (Node* node : {selfBar_.get(), opponentBar_.get()}) {
        node->setVisible(barsShown_);
    }
    shares_ = VsMatchView::barShares(self, opponent, turnLabel, hidden);

    yourTurn_->setVisible(false);
    theirTurn_->setVisible(false);
    hiddenMark_->setVisible(false);
    // Marks just the next round to play: with a progress of 1 on the player's turn, panel 2 shows
    // the badge and an unplayed panel 3 keeps its dashes.
    if (self < 0 && turnLabel == VsModel::kYourTurn && number_ == selfProgress + 1) {
        yourTurn_->setVisible(true);
        selfScore_->setVisible(false);
        selfDashes_->setVisible(false);
    }
    if (opponent < 0 && turnLabel == VsModel::kTheirTurn && number_ == opponentProgress + 1) {
        theirTurn_->setVisible(true);
        opponentScore_->setVisible(false);
        // A hidden mark needs a score that exists, so an unplayed round can't show it.
        opponentDashes_->setVisible(false);
    } else if (opponent >= 0 && hidden) {
        hiddenMark_->setVisible(true);
        opponentScore_->setVisible(false);
    }
}

void HeadLineRound::displayPt(int selfPoints, int opponentPoints, int) {
    // Cleared first so that a result without a winner reports "" for both sides.
    badges_ = {"", ""};
    const VsMatchView::Badge badge = VsMatchView::badge(selfPoints, opponentPoints);
    if (badge == VsMatchView::Badge::None) {
        return;
    }
    const bool selfWins = badge == VsMatchView::Badge::SelfWins;
    // Set at once, although the sprites stay invisible until their delay has passed.
    badges_ = {selfWins ? "win" : "lose", selfWins ? "lose" : "win"};
    auto place = [this](bool win, int points, float x) {
        RefPtr<BadgeSprite> sprite = BadgeSprite::create(win ? "EventBadge_Win.png" : "EventBadge_Lose.png");
        // Without its picture a badge is left out, but badges_ still names the outcome.
        if (!sprite) {
            return;
        }
        sprite->setString(std::to_string(points));
        sprite->setPosition(Vec2(x, kBarY));
        sprite->setScale(0);
        // Scale zero keeps the badge out of sight for 1.7 s; it then grows for 0.3 s and stands at
        // 0.8 after 2 s.
        sprite->runAction(
            Sequence::create({DelayTime::create(kBadgeDelaySeconds), ScaleTo::create(0.3f, kBadgeScale)}));
        addChild(sprite, 7);
    };
    place(selfWins, selfPoints, -kBadgeX);
    place(!selfWins, opponentPoints, kBadgeX);
}

// Restarts the growth even if one is running. Zero starts it at once, but a negative delay means
// idle to update.
void HeadLineRound::startAnimation(float delay) {
    delay_ = delay;
    clock_ = 0;
}

void HeadLineRound::update(float dt) {
    if (delay_ < 0) {
        return;
    }
    clock_ += dt;
    // During the delay t is held at 0, which keeps the bars at 0.05. With a delay of 1 and the
    // clock at 1.25, t is 0.5 and eased about 0.71, so a share of 0.65 gives a scale of about
    // 0.47. The sine makes the growth fast at first and slow at the end.
    const float t = std::min(1.0f, std::max(0.0f, (clock_ - delay_) / kGrowSeconds));
    const float eased = std::sin(t * 3.14159265f / 2);
    selfBar_->setScaleX(0.05f + (shares_[0] - 0.05f) * eased);
    opponentBar_->setScaleX(0.05f + (shares_[1] - 0.05f) * eased);
    // Going idle comes after the scales are set, so the last step has already put the bars at
    // their full shares.
    if (t >= 1) {
        delay_ = -1;
    }
}

std::array<float, 2> HeadLineRound::getBarScales() const {
    return {selfBar_->getScaleX(), opponentBar_->getScaleX()};
}

// Empty when a turn badge has taken the place of both the score and the dashes.
std::string HeadLineRound::getSelfText() const {
    return selfScore_->isVisible()    ? selfScore_->getString()
           : selfDashes_->isVisible() ? selfDashes_->getString()
                                      : std::string();
}

std::string HeadLineRound::getOpponentText() const {
    return opponentScore_->isVisible()    ? opponentScore_->getString()
           : opponentDashes_->isVisible() ? opponentDashes_->getString()
                                          : std::string();
}

bool HeadLineRound::showsSelfTurn() const {
    return yourTurn_->isVisible();
}

bool HeadLineRound::showsOpponentTurn() const {
    return theirTurn_->isVisible();
}

bool HeadLineRound::showsHidden() const {
    return hiddenMark_->isVisible();
}
