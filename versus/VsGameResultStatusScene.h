#pragma once
// The match as the saved round left it: the status screen with a close button. Closing may first
// show an interstitial advertisement (when the save's answer said one is due); then the match list
// is fetched again and the main screen opens on its versus tab. A first win ever is only noted;
// later wins may ask for a review.

#include "versus/VsStatusScene.h"

class VsGameResultStatusScene : public VsStatusScene {
public:
    static constexpr const char* kSituationListPath = "vs4/situationList/";
    static constexpr int kReviewDialogTag = 10000;
    static constexpr int kReviewDialogZ = 1000;
    static constexpr float kReviewDelaySeconds = 7;
    static constexpr int kReviewNever = 999;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<VsGameResultStatusScene> create();
    ~VsGameResultStatusScene() override;
    void onEnter() override;

    void setButtons() override;
    void runInitAnimation_Buttons() override;
    void setNotification() override;

    void tapBackButtonCallBack(engine::Ref* sender);
    void back();
    void successSituationList(TransferDataModel* model);
    void failSituationList();
    void moveMainScene();
    // Shows the review prompt when its intervals have passed; true when it is shown.
    bool displayReviewDialog();
    void keyBackClicked() override;
    void update(float dt) override;

    // --- Reading the screen (tests, pictures) -----------------------------------------------
    engine::MenuItem* getCloseButton() const { return closeButton_.get(); }
    bool isInterstitialShown() const { return interstitialShown_; }
    bool isInterstitialLoading() const { return interstitialLoading_; }
    bool isReviewScheduled() const { return reviewScheduled_; }

private:
    void interstitialOver();

    engine::RefPtr<engine::MenuItem> closeButton_;
    bool interstitialShown_ = false;
    bool interstitialLoading_ = false;
    bool backSent_ = false;
    bool reviewShown_ = false;
    bool reviewScheduled_ = false;
};
