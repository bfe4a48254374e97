#pragma once
// The result screen after every saved single play: the score and then the level bonus count up
// into the total, then the experience gained; the header takes the new experience when the
// counting ends, and only then do the buttons show. With a level up, a best score or a rank up
// there is one forward button along the chain; otherwise close (main screen) and play again.

#include "app/kit/BadgeSprite.h"
#include "engine/base/Value.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "play/GameResultComScene.h"
#include "play/ScoreCountUp.h"

class GameResultScene : public GameResultComScene {
public:
    static constexpr const char* kJingle = "SE_18.mp3";
    static constexpr float kJingleSeconds = 4;
    static constexpr float kCountDelaySeconds = 1.0f;
    static constexpr float kCountStepSeconds = 1.0f / 30;
    static constexpr float kPromotionDelaySeconds = 3.4f;
    static constexpr float kLightningSeconds = 3.0f;
    static constexpr float kPromotionViewShare = 0.9f;
    static constexpr int kEventWinPoints = 4;
    static constexpr const char* kNoticeRefreshRankExp = "HeaderLayer::refreshRankExp";
    static constexpr const char* kPromotionPath = "user4/promotion_output/%d/%s/%d/";

    enum class Counter { Waiting, Score, Bonus, Experience, Done };

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<GameResultScene> create();
    bool init() override;

    void setLayers();
    void onEnter() override;

    // Handlers.
    void btnNextCallback(engine::Ref* sender);
    void btnCloseCallback(engine::Ref* sender);
    void btnPlayCallback(engine::Ref* sender);

    // What the screen shows, for tests and pictures.
    Counter getCounter() const { return counter_; }
    int getShownScore() const { return count_.shownScore(); }
    int getShownTotal() const { return count_.shownTotal(); }
    int getShownBonus() const { return count_.shownBonus(); }
    int getShownExp() const { return shownExp_; }
    engine::Label* getTotalLabel() const { return totalLabel_.get(); }
    engine::Label* getBonusLabel() const { return bonusLabel_.get(); }
    engine::Label* getExpLabel() const { return expLabel_.get(); }
    BadgeSprite* getEventBadge() const { return eventBadge_.get(); }
    engine::MenuItem* getNextButton() const { return nextButton_.get(); }
    engine::MenuItem* getCloseButton() const { return closeButton_.get(); }
    engine::MenuItem* getPlayButton() const { return playButton_.get(); }
    engine::ParticleSystem* getLightning() const { return lightning_.get(); }
    engine::Layer* getHeader() const { return header_.get(); }

protected:
    std::vector<Place> places() override;

private:
    void startCounting();
    void countUp();
    void countScore();
    void countBonus();
    void countExperience();
    void finishCounting();
    void showButtons();
    void placeLightning(engine::Vec2 offset);
    void checkPromotion();
    void setHeaderEnabled(bool enabled);
    void showTotals();

    bool doubledBonus_ = false;
    Counter counter_ = Counter::Waiting;
    ScoreCountUp count_{0, 0};
    int shownExp_ = 0;
    engine::RefPtr<engine::Layer> header_;
    engine::RefPtr<engine::Sprite> board_;
    engine::RefPtr<engine::Label> totalLabel_;
    engine::RefPtr<engine::Label> scoreLabel_;
    engine::RefPtr<engine::Label> bonusLabel_;
    engine::RefPtr<engine::Label> expLabel_;
    engine::RefPtr<BadgeSprite> eventBadge_;
    engine::RefPtr<engine::Menu> buttons_;
    engine::RefPtr<engine::MenuItem> nextButton_;
    engine::RefPtr<engine::MenuItem> closeButton_;
    engine::RefPtr<engine::MenuItem> playButton_;
    engine::RefPtr<engine::ParticleSystem> lightning_;
    bool entered_ = false;
};
