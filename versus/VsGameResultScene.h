#pragma once
// The result of a versus round, right after its save: the score and the level bonus counted up
// into the total (the best-score celebration beside it when the round set a new best score), then
// a close button to the match as the save left it.

#include "play/GameResultComScene.h"
#include "play/ScoreCountUp.h"

class VsGameResultScene : public GameResultComScene {
public:
    static constexpr const char* kJingle = "SE_18.mp3";
    static constexpr float kJingleSeconds = 4;
    static constexpr const char* kVersusMusic = "BGM_VsMain.mp3";
    static constexpr float kCountDelaySeconds = 1;
    static constexpr float kCountStepSeconds = 1.0f / 30;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<VsGameResultScene> create();
    bool init() override;
    void onEnter() override;

    void startCounting();
    void countStep(float dt);
    void btnCloseCallback(engine::Ref* sender);

    // --- Reading the screen (tests, pictures) -----------------------------------------------
    int getShownTotal() const { return count_.shownTotal(); }
    int getShownScore() const { return count_.shownScore(); }
    int getShownBonus() const { return count_.shownBonus(); }
    bool isCountFinished() const { return countFinished_; }
    engine::MenuItem* getCloseButton() const { return closeButton_.get(); }

protected:
    std::vector<Place> places() override;

private:
    void refreshLabels();
    void finishCount();
    void setHeaderEnabled(bool enabled);

    ScoreCountUp count_{0, 0};
    bool doubledBonus_ = false;
    bool bestScore_ = false;
    bool entered_ = false;
    bool countFinished_ = false;
    engine::RefPtr<engine::Sprite> board_;
    engine::RefPtr<engine::Label> totalLabel_, scoreLabel_, bonusLabel_;
    engine::RefPtr<engine::MenuItem> closeButton_;
    engine::RefPtr<engine::Menu> buttons_;
    engine::RefPtr<engine::Layer> header_;
};
