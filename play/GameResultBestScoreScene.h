#pragma once
// The best-score screen of the result chain: the new best score beside the cheering character,
// and the way to brag about it.

#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "play/GameResultBragScene.h"

class GameResultBestScoreScene : public GameResultBragScene {
public:
    static constexpr const char* kBragType = "2";

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<GameResultBestScoreScene> create();

    engine::Label* getBestScoreLabel() const { return bestLabel_.get(); }

protected:
    void setLayers() override;
    Step step() const override { return Step::BestScore; }
    const char* bragType() const override { return kBragType; }
    std::string bragValue() const override;
    std::vector<std::string> sparkles() const override;

private:
    engine::RefPtr<engine::Label> bestLabel_;
};
