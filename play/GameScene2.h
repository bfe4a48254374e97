#pragma once
// The screen of one timed play. It owns the board and everything around it: the Ready/GO
// opening, the wall-clock play clock with its time bar and seconds label, the five-second
// warning, time up, the paid extension of the clock, the time-stop item, the fever and combo
// displays the board asks for, score popups, the happy-bonus logo, the pause menu, and the hand-
// over to the save when the board has finished.
//
// Map of the file pair:
//   creation and layout      createScene, init, the parts table, layout
//   frame and clock          update, updateTimer, updatePlayPuzzleTime, updateStopWatch, warning
//   opening and logos        showReadyLogo, showGoLogo, startGame, showTimeupLogo, stop/restartLogoAll
//   board owner              PuzzleBoardOwner operations
//   extension                showExtendsDialog, didTouchExtendsButtons, recoveryTime, didEndRecoveryTime
//   time stop                btnStopWatchCallback, startTimeStopUsingItem, stopTimeStopUsingItem
//   pause                    btnGameStopCallback, btnContinueCallback, btnReplayCallback, btnQuitCallback

#include "app/AndroidLayer.h"
#include "engine/base/Clock.h"
#include "play/PlayRecord.h"
#include "puzzle/PlayRules.h"
#include "puzzle/PuzzleBoardOwner.h"
#include "puzzle/PuzzleTypes.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Label;
class LayerGradient;
class Menu;
class MenuItem;
class ParticleSystem;
class Sprite;
class Texture2D;
} // namespace engine
class ComboLayer;
class ExtraTimeDialog;
class PauseDialogLayer;
class PuzzleBoardLayer;
class ScoreBoardLayer;
class SplineEffect;
namespace tk::puzzle {
class PuzzleBoard2;
}

enum class PlayState : int { Ready = 0, Playing = 1, Paused = 2, Ending = 3 };

class GameScene2 : public AndroidLayer, public tk::puzzle::PuzzleBoardOwner {
public:
    static constexpr const char* kDidEnterBackground = "applicationDidEnterBackground";
    static constexpr const char* kPowerKeyLongPress = "PowerKeyLongPress";
    static constexpr int kPlaySeconds = 60;
    static constexpr int kLongPlaySeconds = 70;
    static constexpr int kWarningSeconds = 5;
    static constexpr int kTimeStopSeconds = 10;
    static constexpr float kTimeBarFullScale = 1.016f;
    static constexpr int kPauseMenuZ = 20000;
    static constexpr int kExtensionDialogZ = 99999;
    static constexpr int kShortPearlDialogTag = 200;

    // A scene holding a new play screen for the play; reports the analytics screen view "Game".
    static engine::RefPtr<engine::Scene> createScene(const PlaySetup& setup);
    static engine::RefPtr<GameScene2> create(const PlaySetup& setup);
    ~GameScene2() override;

    // Where the finished play goes: the game's saver (GameSaver) unless a test sets its own; an
    // empty handler puts the saver back.
    using SaveHandler = std::function<void(GameScene2& screen, const PlayOutcome& outcome)>;
    static void setSaveHandler(SaveHandler handler);
    // Going to the background in a running versus round writes the sleep data; continuing the
    // round clears it (SleepData, unless a test sets its own; empty handlers put those back).
    using SleepWriter = std::function<void(const PlayOutcome& outcome)>;
    static void setSleepDataHandlers(SleepWriter write, std::function<void()> clear);

    void update(float dt) override;
    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }
    // The play screen never sends the player to the title for being idle.
    bool isTimeOut(const std::string& text) override;
    // While paused it continues; otherwise it pauses.
    void keyBackClicked() override;
    void keyMenuClicked() override {}

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

    // --- What the board asks of the screen --------------------------------------------------
    void addScore(int count, int combo, bool fever) override;
    void animationCombo(int combo) override;
    bool progressComboGauge() override;
    void starFervae() override;
    void endFervae() override;
    void showScore(engine::Vec2 boardPoint, int value) override;
    void startTimeStopUsingItem() override;
    void didTimeup() override;
    bool isTimeOver() const override { return timeOver_; }
    void showExtendsDialog() override;
    void showHappyLogo() override;
    void saveGameResult() override;
    void stopBoardUpdate() override { boardUpdating_ = false; }

    // --- Buttons and notices ---------------------------------------------------------------
    void btnGameStopCallback(engine::Ref* sender);
    void btnStopWatchCallback(engine::Ref* sender);
    void btnContinueCallback(engine::Ref* sender);
    void btnReplayCallback(engine::Ref* sender);
    void btnQuitCallback(engine::Ref* sender);
    void didTouchExtendsButtons(engine::Ref* sender);
    void didEnterBackground(engine::Ref* object);
    void powerKeyLongPress(engine::Ref* object);

    // The used-items text of the save ("r3", "n4", joined with ",").
    std::string itemToString() const;
    // The outcome of the play as it stands.
    PlayOutcome outcome() const;
    float getThresholdComboIdleTime() const;

    // --- Reading the screen (tests, pictures) -----------------------------------------------
    PlayState state() const { return state_; }
    PlayState savedState() const { return savedState_; }
    int remainingSeconds() const { return remainingSeconds_; }
    int timeStopSecondsLeft() const { return timeStopSecondsLeft_; }
    bool isTimeStopRunning() const { return timeStopRunning_; }
    bool isWarningOn() const { return warningOn_; }
    bool isFeverOn() const { return feverOn_; }
    bool isRefilling() const { return refilling_; }
    bool isVersus() const { return setup_.versus; }
    const tk::puzzle::_UsedItem& usedItem() const { return usedItem_; }
    int extensionSeconds() const { return extensionSeconds_; }
    int extensionCost() const { return extensionCost_; }
    tk::puzzle::PuzzleBoard2& board();
    PuzzleBoardLayer* boardLayer() const { return boardLayer_.get(); }
    ScoreBoardLayer* scoreBoard() const { return scoreBoard_.get(); }
    ComboLayer* comboLayer() const { return comboLayer_.get(); }
    engine::Label* timeLabel() const { return timeLabel_.get(); }
    engine::Sprite* timeBar() const { return timeBar_.get(); }
    engine::Sprite* comboBar() const { return comboBar_.get(); }
    engine::Sprite* readyLogo() const { return readyLogo_.get(); }
    engine::Sprite* goLogo() const { return goLogo_.get(); }
    engine::Sprite* timeupLogo() const { return timeupLogo_.get(); }
    engine::Sprite* happyLogo() const { return happyLogo_.get(); }
    engine::Sprite* background() const { return background_.get(); }
    engine::Sprite* feverDog() const { return feverDog_.get(); }
    engine::Sprite* timeupDog() const { return timeupDog_.get(); }
    engine::Sprite* timeStopDog() const { return timeStopDog_.get(); }
    engine::Label* timeStopLabel() const { return timeStopLabel_.get(); }
    engine::LayerGradient* warningGradient(int index) const { return warningGradients_[index].get(); }
    engine::MenuItem* pauseButton() const { return pauseItem_.get(); }
    // The stop-watch button of the orientation shown (empty without item "r2").
    engine::MenuItem* stopWatchButton() const;
    PauseDialogLayer* pauseMenu() const { return pauseMenu_.get(); }
    ExtraTimeDialog* extensionDialog() const { return extensionDialog_.get(); }
    unsigned warningSoundId() const { return warningSoundId_; }
    unsigned timeStopSoundId() const { return timeStopSoundId_; }
    bool isLandscapeLayout() const { return landscapeLayout_; }

private:
    GameScene2() = default;
    bool initWithSetup(const PlaySetup& setup);
    void setUsedItem(tk::puzzle::_UsedItem* items);
    void makeParts();
    void makeStopWatchButtons();
    void layout(bool landscape);
    void showFeverTrails(bool on);
    void initialTimeValue();

    // Frame and clock.
    void updateTimer();
    void updatePlayPuzzleTime();
    void updateStopWatch();
    void updateSpline(float dt);
    void updateLessTimeFillter(float dt);
    void updateStopWatchPictures(float dt);
    void showLessTimeFillter();
    void showLessTimeDog();
    void hideWarningGradients();
    void updateBoard(float dt);

    // Opening and logos.
    void showReadyLogo();
    void didReadied();
    void showGoLogo();
    void startGame();
    void showTimeupLogo();
    void didHideTimeupLogo();
    void didHideHappyLogo();
    void stopLogoAll();
    void restartLogoAll();
    engine::RefPtr<engine::Sprite> makeLogo(const std::string& frame, float scale);

    // Dogs.
    void showFeverDog();
    void hideFeverDog();
    void showTimeStoppingDog();
    void animateDog(engine::Sprite* dog, const std::string& first, const std::string& second, float seconds);
    void stopDog(engine::Sprite* dog);

    // Extension.
    void showExtraTimeDialog();
    void closeExtensionDialog();
    void showShortPearlDialog();
    void shortPearlAnswered(engine::Ref* sender);
    void shortPearlClosed(engine::Ref* sender);
    void startRecovery();
    void recoveryTime(float dt);
    void didEndRecoveryTime();
    void placeRecoveryGlow();
    void endRecoveryBar();
    // The right end of the time bar, in the screen's coordinates.
    engine::Vec2 barEnd() const;

    // Time stop.
    void stopTimeStopUsingItem();
    void setStopWatchEnabled(bool enabled);
    void stopTimeStopSound();

    // Pause, leaving and the save.
    void pausePlay(bool pauseLogos);
    void setDialogsShown(bool shown);
    void setRefillPicturesRunning(bool running);
    void sendRetire(std::function<void()> then);
    void openItemSelection();
    void setPlayEnabled(bool enabled);
    void handOverToSave();
    void writeSleepData();
    void clearSleepData();

    PlaySetup setup_;
    engine::Size window_;
    engine::Vec2 centre_;
    bool landscapeLayout_ = false;

    engine::RefPtr<engine::Sprite> readyLogo_;
    engine::RefPtr<engine::Sprite> goLogo_;
    engine::RefPtr<engine::Sprite> timeupLogo_;
    engine::RefPtr<engine::Sprite> happyLogo_;
    std::array<engine::RefPtr<engine::LayerGradient>, 2> warningGradients_;
    bool warningGradientsRemoved_ = false;
    float blinkTime_ = 0;
    engine::RefPtr<engine::Texture2D> backgroundPortrait_;
    engine::RefPtr<engine::Texture2D> backgroundLandscape_;
    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> feverDog_;
    engine::RefPtr<engine::Sprite> timeupDog_;
    engine::RefPtr<engine::Sprite> timeStopDog_;
    engine::RefPtr<engine::Label> timeStopLabel_;
    engine::RefPtr<engine::Sprite> comboFrame_;
    engine::RefPtr<engine::Sprite> comboBar_;
    engine::RefPtr<engine::Sprite> comboCover_;
    tk::puzzle::ComboGauge comboGauge_;
    engine::RefPtr<engine::Node> timeGroup_;
    engine::RefPtr<engine::Node> comboGroup_;
    engine::RefPtr<engine::Node> goLogoWaiter_;
    engine::RefPtr<engine::Sprite> stopWatchLandscapePicture_;
    engine::RefPtr<engine::Sprite> timeBarBack_;
    engine::RefPtr<engine::Sprite> timeBar_;
    engine::RefPtr<engine::Sprite> timeBarFront_;
    engine::RefPtr<engine::Label> timeLabel_;
    engine::RefPtr<engine::Sprite> lightStreak_;
    engine::RefPtr<engine::ParticleSystem> recoveryParticles_;
    engine::RefPtr<engine::Sprite> recoveryGlow_;
    // Portrait top and bottom, then landscape left and right.
    std::array<engine::RefPtr<SplineEffect>, 4> feverTrails_;
    engine::TimeValue clockReference_;
    double playMilliseconds_ = 0;
    double stopWatchMilliseconds_ = 0;
    int timeStopSecondsLeft_ = kTimeStopSeconds;
    int remainingSeconds_ = kPlaySeconds;
    float barStep_ = 0;
    float splineTime_ = 0;
    PlayState savedState_ = PlayState::Ready;
    PlayState state_ = PlayState::Ready;
    engine::RefPtr<ComboLayer> comboLayer_;
    engine::RefPtr<ScoreBoardLayer> scoreBoard_;
    engine::RefPtr<engine::Sprite> boardBackdrop_;
    engine::RefPtr<PuzzleBoardLayer> boardLayer_;
    tk::puzzle::_UsedItem usedItem_{};
    engine::RefPtr<PauseDialogLayer> pauseMenu_;
    engine::RefPtr<ExtraTimeDialog> extensionDialog_;
    engine::RefPtr<engine::Sprite> stopWatchArrow_;
    engine::RefPtr<engine::MenuItem> stopWatchPortrait_;
    engine::RefPtr<engine::MenuItem> stopWatchLandscape_;
    engine::RefPtr<engine::Menu> stopWatchMenu_;
    float stopWatchArrowTimer_ = 0;
    float stopWatchLandscapeTimer_ = 0;
    int stopWatchArrowFrame_ = 1;
    int stopWatchLandscapeFrame_ = 1;
    bool stopWatchUsed_ = false;
    unsigned warningSoundId_ = 0;
    unsigned timeStopSoundId_ = 0;
    bool timeStopSoundPaused_ = false;
    bool timeOver_ = false;
    bool happyLogoShown_ = false;
    bool timeStopRunning_ = false;
    bool feverOn_ = false;
    bool warningOn_ = false;
    bool refilling_ = false;
    float refillTime_ = 0;
    int refillStepsDone_ = 0;
    bool recoveryGlowPlaced_ = false;
    bool recoveryBarEnded_ = false;
    int extensionSeconds_ = 0;
    int extensionCost_ = 0;
    engine::RefPtr<engine::MenuItem> pauseItem_;
    engine::RefPtr<engine::Menu> pauseButtonMenu_;
    bool boardUpdating_ = true;
    bool touchesTaken_ = true;
    bool logosPaused_ = false;
    bool saving_ = false;
};
