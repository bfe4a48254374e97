#pragma once
// The simulator's stand-in for the play screen: the play clock (by frame time), the time-up and
// happy-bonus logos as timers, the time stop, the combo gauge, fever display, score and popups.
// It follows the play screen's rules; what it draws is left to the board scene.

#include "puzzle/PlayRules.h"
#include "puzzle/PuzzleBoard2.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tk::sim {

enum class PlayState { Ready, Playing, Ending, Over };

// What the owner reports; the session turns these into log lines and counts.
struct OwnerListener {
    std::function<void(int count, int combo, bool fever, int points, std::uint32_t total)> onScore;
    std::function<void(engine::Vec2 point, int value, int shown)> onPopup;
    std::function<void(const std::string& what)> onOwnerEvent;
    std::function<void(int combo)> onComboLabel;
};

class SimOwner : public puzzle::PuzzleBoardOwner {
public:
    SimOwner(puzzle::PuzzleBoard2& board, puzzle::_UsedItem items, bool skipOpening);

    // One frame: the clock, then the board.
    void update(float dt);
    // The stop-watch button (with or without item r2 on the board).
    void requestTimeStop();
    // Forces the clock to zero at the next frame.
    void forceTimeUp();

    PlayState playState() const { return state_; }
    bool finished() const { return finished_; }
    std::uint32_t score() const { return score_; }
    int remainingSeconds() const { return remainingSeconds_; }
    void setRemainingSeconds(int seconds) { remainingSeconds_ = seconds; }
    float comboGauge() const { return gauge_.scale; }
    bool feverShown() const { return feverShown_; }
    bool timeStopRunning() const { return timeStopRunning_; }
    float getThresholdComboIdleTime() const;
    // The log's listener and the pictures' listener.
    OwnerListener listener;
    OwnerListener view;
    int level = 1;

    // PuzzleBoardOwner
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
    void stopBoardUpdate() override { updating_ = false; }

    static constexpr float kOpeningSeconds = 2.1f;
    static constexpr float kGaugeFull = puzzle::ComboGauge::kFullWidth;

private:
    void updateTimer(float dt);
    void updatePlayPuzzleTime();
    void updateStopWatch();
    void updateLogos(float dt);
    void report(const std::string& what);

    puzzle::PuzzleBoard2& board_;
    puzzle::_UsedItem items_;
    PlayState state_ = PlayState::Ready;
    bool updating_ = true;
    bool finished_ = false;
    float openingTimer_ = 0;
    double playMilliseconds_ = 0;
    double stopWatchMilliseconds_ = 0;
    int remainingSeconds_ = 60;
    int timeStopSecondsLeft_ = 10;
    bool timeStopRunning_ = false;
    bool stopWatchUsed_ = false;
    bool timeOver_ = false;
    bool warningOn_ = false;
    bool feverShown_ = false;
    bool happyLogoShown_ = false;
    float timeUpLogoTimer_ = -1;
    float happyLogoTimer_ = -1;
    puzzle::ComboGauge gauge_;
    std::uint32_t score_ = 0;
};

} // namespace tk::sim
