#pragma once
// The rank-up screen of the result chain: the friends the player overtook pass by in a list while
// the player's own plate rises past them. From the second rank-up screen on a device, the review
// request may be offered once per run.

#include "engine/base/Value.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ScrollView.h"
#include "play/GameResultComScene.h"

#include <memory>

class GameResultRankUpScene : public GameResultComScene {
public:
    static constexpr const char* kJingle = "SE_19.mp3";
    static constexpr float kJingleSeconds = 3;
    static constexpr const char* kBragType = "3";
    static constexpr const char* kFirstRankUpKey = "firstrankup";
    static constexpr float kPlateSpacing = 200;
    static constexpr float kPassStartSeconds = 0.9f;
    static constexpr float kPassEndSeconds = 2.1f;
    static constexpr float kRiseDelaySeconds = 1.53f;
    static constexpr float kRiseSeconds = 0.67f;
    static constexpr float kRisePortrait = 230;
    static constexpr float kRiseLandscape = 175;
    static constexpr float kMotionSeconds = 100;
    static constexpr float kReviewDelaySeconds = 3.4f;
    static constexpr int kReviewDialogTag = 10000;
    static constexpr int kReviewDialogZ = 1000;
    static constexpr const char* kReviewDialogLayer = "reviewDialog";

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<GameResultRankUpScene> create();
    bool init() override;
    void setLayers();
    void onEnter() override;
    void update(float dt) override;
    void keyBackClicked() override;

    void btnCloseCallback(engine::Ref* sender);
    void btnSendCallback(engine::Ref* sender);

    // Whether the review request is due: none of the three intervals is "never" (999) and each
    // date is further back than its interval. Missing dates are set to a date long past.
    static bool isReviewDue();
    // The review request is offered at most once per run of the application.
    static bool wasReviewOffered();
    static void resetReviewOfferedForTesting();

    engine::MenuItem* getCloseButton() const { return closeButton_.get(); }
    engine::MenuItem* getSendButton() const { return sendButton_.get(); }
    engine::ScrollView* getPassingList() const { return list_.get(); }
    engine::Node* getOwnPlate() const { return ownPlate_.get(); }
    std::size_t getPassingCount() const { return passingCount_; }
    bool hasLeftForMain() const { return leftForMain_; }
    const std::shared_ptr<bool>& getPosted() const { return posted_; }

protected:
    std::vector<Place> places() override;

private:
    engine::RefPtr<engine::Node> plate(const engine::Dictionary* entry, bool cached);
    void offerReview();
    void startRise();

    engine::RefPtr<engine::Node> top_;
    engine::RefPtr<engine::Node> ownPlate_;
    engine::RefPtr<engine::ScrollView> list_;
    engine::RefPtr<engine::Node> listContainer_;
    engine::RefPtr<engine::Sprite> messageBoard_;
    engine::RefPtr<engine::MenuItem> closeButton_;
    engine::RefPtr<engine::MenuItem> sendButton_;
    std::size_t passingCount_ = 0;
    float elapsed_ = 0;
    bool entered_ = false;
    bool leftForMain_ = false;
    std::shared_ptr<bool> posted_ = std::make_shared<bool>(false);
};
