#pragma once
// The best-score screen of the result chain: the new best score beside the cheering character,
// and the way to brag about it.

#include "engine/base/Value.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "play/GameResultComScene.h"

#include <memory>

class GameResultBestScoreScene : public GameResultComScene {
public:
    static constexpr const char* kJingle = "SE_19.mp3";
    static constexpr float kJingleSeconds = 3;
    static constexpr const char* kBragType = "2";

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<GameResultBestScoreScene> create();
    bool init() override;
    void setLayers();
    void onEnter() override;

    void btnCloseCallback(engine::Ref* sender);
    void btnSendCallback(engine::Ref* sender);

    engine::MenuItem* getCloseButton() const { return closeButton_.get(); }
    engine::MenuItem* getSendButton() const { return sendButton_.get(); }
    engine::Label* getBestScoreLabel() const { return bestLabel_.get(); }
    // Set by the brag screen once its timeline post went through.
    const std::shared_ptr<bool>& getPosted() const { return posted_; }

protected:
    std::vector<Place> places() override;

private:
    engine::RefPtr<engine::Node> hero_;
    engine::RefPtr<engine::Sprite> panel_;
    engine::RefPtr<engine::Label> bestLabel_;
    engine::RefPtr<engine::MenuItem> closeButton_;
    engine::RefPtr<engine::MenuItem> sendButton_;
    std::shared_ptr<bool> posted_ = std::make_shared<bool>(false);
    bool entered_ = false;
};
