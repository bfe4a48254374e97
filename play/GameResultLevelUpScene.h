#pragma once
// The level-up screen of the result chain: the new level on the character, the new score bonus
// and the pearls rewarded, and the way to brag about it.

#include "engine/base/Value.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "play/GameResultComScene.h"

#include <memory>

class GameResultLevelUpScene : public GameResultComScene {
public:
    static constexpr const char* kJingle = "SE_19.mp3";
    static constexpr float kJingleSeconds = 3;
    static constexpr const char* kBragType = "1";

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<GameResultLevelUpScene> create();
    bool init() override;
    void setLayers();
    void onEnter() override;

    void btnCloseCallback(engine::Ref* sender);
    void btnSendCallback(engine::Ref* sender);

    engine::MenuItem* getCloseButton() const { return closeButton_.get(); }
    engine::MenuItem* getSendButton() const { return sendButton_.get(); }
    engine::Label* getLevelLabel() const { return levelLabel_.get(); }
    engine::Label* getBonusLabel() const { return bonusLabel_.get(); }
    engine::Label* getRewardLabel() const { return rewardLabel_.get(); }
    // Set by the brag screen once its timeline post went through.
    const std::shared_ptr<bool>& getPosted() const { return posted_; }

protected:
    std::vector<Place> places() override;

private:
    engine::RefPtr<engine::Node> hero_;
    engine::RefPtr<engine::Sprite> panel_;
    engine::RefPtr<engine::Label> levelLabel_;
    engine::RefPtr<engine::Node> levelRow_;
    engine::RefPtr<engine::Label> bonusLabel_;
    engine::RefPtr<engine::Label> rewardLabel_;
    engine::RefPtr<engine::MenuItem> closeButton_;
    engine::RefPtr<engine::MenuItem> sendButton_;
    std::shared_ptr<bool> posted_ = std::make_shared<bool>(false);
    bool entered_ = false;
};
