#pragma once
// The running score, the floating point popups and the combo label.

#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

#include <cstdint>

class ScoreBoardLayer : public engine::Layer {
public:
    static engine::RefPtr<ScoreBoardLayer> create();
    bool init() override;
    // Adds the points of n blocks at combo k and shows the new score.
    void addScore(int count, int combo, bool fever);
    void setScore(std::uint32_t score);
    std::uint32_t getScore() const { return score_; }
    void updateScore();
    const engine::Label* label() const { return label_.get(); }

private:
    std::uint32_t score_ = 0;
    engine::RefPtr<engine::Sprite> picture_;
    engine::RefPtr<engine::Label> label_;
    engine::Size windowSize_;
};

class ScorePointLayer : public engine::Layer {
public:
    static engine::RefPtr<ScorePointLayer> create();
    bool init() override;
    // Shows the value, rises 50 pixels with an overshoot in 0.33 s, fades out in 0.2 s, then leaves.
    void setScoreWithStartAnimation(int value);
    void update(float dt) override;
    const engine::Label* label() const { return label_.get(); }
    float startY() const { return startY_; }

    static constexpr float kRiseSeconds = 0.33f;
    static constexpr float kFadeInSeconds = 0.2f;
    static constexpr float kLifeSeconds = 0.53f;

private:
    float life_ = 0;
    float startY_ = 0;
    std::uint8_t currentOpacity_ = 255;
    engine::RefPtr<engine::Label> label_;
};

class ComboLayer : public engine::Layer {
public:
    static engine::RefPtr<ComboLayer> create();
    bool init() override;
    // Nothing below 2; otherwise "%dCombo" with combo - 1 jumps once in place.
    void animation(int combo);
    const engine::Label* label() const { return label_.get(); }

private:
    engine::Size windowSize_;
    engine::RefPtr<engine::Label> label_;
    engine::Vec2 home_;
};
