#pragma once
// The level-up screen of the result chain: the new level on the character, the new score bonus
// and the pearls rewarded, and the way to brag about it.

#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "play/GameResultBragScene.h"

class GameResultLevelUpScene : public GameResultBragScene {
public:
    static constexpr const char* kBragType = "1";

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<GameResultLevelUpScene> create();

    engine::Label* getLevelLabel() const { return levelLabel_.get(); }
    engine::Label* getBonusLabel() const { return bonusLabel_.get(); }
    engine::Label* getRewardLabel() const { return rewardLabel_.get(); }

protected:
    void setLayers() override;
    Step step() const override { return Step::LevelUp; }
    const char* bragType() const override { return kBragType; }
    std::string bragValue() const override;
    std::vector<std::string> sparkles() const override;
    std::vector<Place> places() override;

private:
    engine::RefPtr<engine::Label> levelLabel_;
    engine::RefPtr<engine::Node> levelRow_;
    engine::RefPtr<engine::Label> bonusLabel_;
    engine::RefPtr<engine::Label> rewardLabel_;
};
