/*
 * Stands in for the play screen as the board's owner: it keeps the clock, the score, the time stop
 * and the logo timers, and passes news to two optional listeners. update() drives it all, moving
 * timers before the board so that the board sees the new flags in the same frame. The board calls
 * back into the owner, and much of the exchange runs through flags that one side sets and the
 * other reads. The play ends in steps, from didTimeup() through showExtendsDialog() to
 * saveGameResult().
 */
#include "tools/sim/SimOwner.h"

#include "puzzle/ScoreRules.h"

namespace tk::sim {

using puzzle::BoardState;

// Item n3 makes the play 70 seconds long instead of 60. The board keeps hearing from this object
// through setOwner, so the owner must stay in place as long as the board is updated.
SimOwner::SimOwner(puzzle::PuzzleBoard2& board, puzzle::_UsedItem items, bool skipOpening)
    : board_(board), items_(items) {
    remainingSeconds_ = items.n3 ? 70 : 60;
    board_.setOwner(this);
    if (skipOpening) {
        state_ = PlayState::Playing;
    }
}

// The listener hears each event before the view, and either may leave its callback empty.
void SimOwner::report(const std::string& what) {
    for (OwnerListener* each : {&listener, &view}) {
        if (each->onOwnerEvent) {
            each->onOwnerEvent(what);
        }
    }
}

float SimOwner::getThresholdComboIdleTime() const {
    return puzzle::comboIdleThreshold(remainingSeconds_, items_.r1 != 0);
}

void SimOwner::update(float dt) {
    if (!updating_) {
        return;
    }
    updateLogos(dt);
    switch (state_) {
    case PlayState::Ready:
        openingTimer_ += dt;
        // The frame that ends the opening still updates only the board; the clock starts with the
        // next frame, from zero.
        if (openingTimer_ >= kOpeningSeconds) {
            state_ = PlayState::Playing;
            playMilliseconds_ = 0;
            report("go");
        }
        board_.updateBoard(dt);
        break;
    case PlayState::Playing:
        updateTimer(dt);
        // Set anew each frame because it depends on the seconds left, and after the timer so that
        // the board gets the value of the current second.
        board_.comboIdleThreshold = getThresholdComboIdleTime();
        board_.updateBoard(dt);
        break;
    case PlayState::Ending:
        board_.updateBoard(dt);
        break;
    case PlayState::Over:
        break;
    }
}

void SimOwner::updateLogos(float dt) {
    // Below zero the timer is off, and didTimeup() starts it by setting 0. The flag then tells the
    // board that the logo is gone.
    if (timeUpLogoTimer_ >= 0) {
        timeUpLogoTimer_ += dt;
        // Scale in for 0.5 s, stay 0.75 s.
        if (timeUpLogoTimer_ >= 1.25f) {
            timeUpLogoTimer_ = -1;
            board_.timeUpLogoHidden = true;
            report("timeup-logo-hidden");
        }
    }
    if (happyLogoTimer_ >= 0) {
        happyLogoTimer_ += dt;
        // Scale in for 0.25 s, stay 1.5 s.
        if (happyLogoTimer_ >= 1.75f) {
            happyLogoTimer_ = -1;
            board_.happyLogoHidden = true;
            board_.setAllNomalBlockLockExpression(false);
            report("happy-logo-hidden");
        }
    }
}

// The clock runs on frame time here: the same seed and inputs then give the same play.
void SimOwner::updateTimer(float dt) {
    double elapsed = static_cast<double>(dt) * 1000.0;
    // Only one of the two clocks gathers time. If a time stop begins with 400 ms of a second
    // played, those 400 ms are still there when it ends.
    if (timeStopRunning_) {
        stopWatchMilliseconds_ += elapsed;
        updateStopWatch();
    } else {
        playMilliseconds_ += elapsed;
        updatePlayPuzzleTime();
    }
}

// Leaves one second that is already used up, so the next tick of the play clock reaches zero and
// takes the normal way out, time stop included.
void SimOwner::forceTimeUp() {
    remainingSeconds_ = 1;
    playMilliseconds_ = 1000;
}

// Takes off at most one second a call and keeps the rest: 1016 ms leaves 16. The test for zero
// seconds keeps the ending from running twice.
void SimOwner::updatePlayPuzzleTime() {
    if (playMilliseconds_ < 1000 || remainingSeconds_ == 0) {
        return;
    }
    --remainingSeconds_;
    playMilliseconds_ -= 1000;
    if (remainingSeconds_ == 5) {
        warningOn_ = true;
        report("warning");
    } else if (remainingSeconds_ == 0) {
        timeOver_ = true;
        // An unspent r2 is used when the clock reaches zero. The time stop is requested here and
        // the play goes on, so time is not yet declared up.
        if (items_.r2 && !stopWatchUsed_) {
            requestTimeStop();
        } else if (stopWatchUsed_ && board_.timeStopRequested) {
            // The requested time stop runs first; the board calls didTimeup when it ends.
        } else {
            didTimeup();
        }
    }
}

// Works once a play, whether the player or the end of the clock asks. It only raises a flag: the
// play clock runs on until startTimeStopUsingItem() is called.
void SimOwner::requestTimeStop() {
    if (stopWatchUsed_) {
        return;
    }
    stopWatchUsed_ = true;
    board_.timeStopRequested = true;
    report("timestop-requested");
}

void SimOwner::startTimeStopUsingItem() {
    timeStopRunning_ = true;
    timeStopSecondsLeft_ = 10;
    stopWatchMilliseconds_ = 0;
    report("timestop-start");
}

// Counts ten full seconds down. The last one, from 1 to 0, lets the play clock run again and tells
// the board through timeStopFinished.
void SimOwner::updateStopWatch() {
    if (stopWatchMilliseconds_ < 1000) {
        return;
    }
    --timeStopSecondsLeft_;
    if (timeStopSecondsLeft_ > 0) {
        stopWatchMilliseconds_ -= 1000;
        return;
    }
    timeStopRunning_ = false;
    board_.timeStopFinished = true;
    items_.r2 = 0;
    report("timestop-end");
}

void SimOwner::didTimeup() {
    timeUpLogoTimer_ = 0;
    board_.timeUp = true;
    warningOn_ = false;
    report("timeup");
}

// The board is sent on to its ending whether or not the extension is reported. The report needs at
// least 400000 points, a level of 6 or more and no r3.
void SimOwner::showExtendsDialog() {
    state_ = PlayState::Ending;
    // The simulator declines the paid extension; it would be offered here.
    if (score_ > 399999 && level > 5 && !items_.r3) {
        report("extension-declined");
    }
    board_.changeEndsState();
}

// Further calls in the same play do nothing, so the logo timer cannot be started again.
void SimOwner::showHappyLogo() {
    if (happyLogoShown_) {
        return;
    }
    happyLogoShown_ = true;
    happyLogoTimer_ = 0;
    board_.setAllNomalBlockDispFrame(3);
    report("happy-logo");
}

// From here on update() leaves the board alone, and finished_ tells the outside that the play is
// over.
void SimOwner::saveGameResult() {
    finished_ = true;
    state_ = PlayState::Over;
    report("save");
}

void SimOwner::addScore(int count, int combo, bool fever) {
    int points = puzzle::scorePoints(count, combo, fever);
    score_ += static_cast<std::uint32_t>(points);
    for (OwnerListener* each : {&listener, &view}) {
        if (each->onScore) {
            // The total is raised before this call, so listeners get the points just won together
            // with a sum that includes them.
            each->onScore(count, combo, fever, points, score_);
        }
    }
}

void SimOwner::animationCombo(int combo) {
    for (OwnerListener* each : {&listener, &view}) {
        if (each->onComboLabel) {
            each->onComboLabel(combo);
        }
    }
}

bool SimOwner::progressComboGauge() {
    return gauge_.progress();
}

void SimOwner::starFervae() {
    feverShown_ = true;
    report("fever-display-on");
}

void SimOwner::endFervae() {
    // Reports the end only if a start was reported, so an extra call does not remove what was
    // never shown.
    if (feverShown_) {
        feverShown_ = false;
        report("fever-display-off");
    }
}

void SimOwner::showScore(engine::Vec2 boardPoint, int value) {
    for (OwnerListener* each : {&listener, &view}) {
        if (each->onPopup) {
            // Passes the raw value and the one to display; the latter depends on whether fever is
            // shown at this moment.
            each->onPopup(boardPoint, value, puzzle::popupValue(value, feverShown_));
        }
    }
}

} // namespace tk::sim
