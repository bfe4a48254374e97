#pragma once
// The panel of one round (1..3) or of the total (4) on the versus status: the headline, the two
// scores (or the turn / hidden badges in their place), the two bars that grow from the ends to
// their shares once the panel's animation starts, and the points badges.

#include "engine/base/Value.h"
#include "engine/scene/Layer.h"

#include <array>
#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

class HeadLineRound : public engine::Layer {
public:
    static constexpr float kBarWidth = 396;
    static constexpr float kBarHeight = 40;
    static constexpr float kGrowSeconds = 0.5f;
    static constexpr float kBadgeDelaySeconds = 1.7f;
    static constexpr int kStatusNone = 0;

    static engine::RefPtr<HeadLineRound> create(int number);
    bool initWithNumber(int number);

    // The two scores (negative: not played), each side's progress, the turn label of this panel
    // and whether the opponent's score is hidden.
    void setScore(int self, int opponent, int selfProgress, int opponentProgress,
                  const std::string& turnLabel, bool hidden);
    // The points of the round (or the totals) with their badges; index is the panel's number - 1.
    void displayPt(int selfPoints, int opponentPoints, int index);
    void setStatus(int status) { status_ = status; }
    // The bars grow from `delay` seconds on.
    void startAnimation(float delay);
    void update(float dt) override;

    // --- Reading the panel (tests, pictures) ----------------------------------------------------
    int getNumber() const { return number_; }
    std::array<float, 2> getShares() const { return shares_; }
    // The bars' current horizontal scales.
    std::array<float, 2> getBarScales() const;
    bool hasBars() const { return barsShown_; }
    std::string getSelfText() const;
    std::string getOpponentText() const;
    bool showsSelfTurn() const;
    bool showsOpponentTurn() const;
    bool showsHidden() const;
    // "win", "lose" or "" for each side.
    std::array<std::string, 2> getBadges() const { return badges_; }

private:
    int number_ = 0;
    int status_ = kStatusNone;
    std::array<float, 2> shares_{0.05f, 0.05f};
    bool barsShown_ = true;
    float clock_ = 0;
    float delay_ = -1;
    std::array<std::string, 2> badges_;
    engine::RefPtr<engine::Label> selfScore_, opponentScore_;
    engine::RefPtr<engine::Label> selfDashes_, opponentDashes_;
    engine::RefPtr<engine::Node> selfBar_, opponentBar_;
    engine::RefPtr<engine::Node> barBack_, barFront_;
    engine::RefPtr<engine::Sprite> yourTurn_, theirTurn_, hiddenMark_;
};
