// The play screen on the test stage: the real board and the real screen, with the wall clock
// moved by hand. Whole seconds of play pass by moving the clock and stepping frames (the screen
// takes at most one second a frame).

#include "play/GameScene2.h"
#include "engine/base/Clock.h"
#include "engine/runtime/Audio.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/Stage.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "model/UserModel.h"
#include "play/ExtraTimeDialog.h"
#include "play/PauseDialogLayer.h"
#include "puzzle/PuzzleBoard2.h"
#include "puzzle/PuzzleBoardLayer.h"
#include "puzzle/ScoreLayers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

using engine::testing::Stage;
using tk::puzzle::BoardState;

// The fixture holds one stage, one play screen and what the screen reported through its handlers.
// A test calls open() first, because pastOpening(), playSeconds() and untilPlayEnds() all work on
// the screen it stores. The seconds of play are moved by hand, so no test waits in real time.
class PlayScreen : public ::testing::Test {
public:
    void SetUp() override {
        // The user model is shared by all tests, so it is reset before the values are set. Level
        // six with 30 pearls against a cost of 5 means a high score gets the extension offer and
        // the player can pay for it. Tests that need a refusal lower one of these numbers
        // themselves.
        UserModel::getInstance()->reset();
        UserModel::getInstance()->setLv(6);
        UserModel::getInstance()->setExtendTime(20);
        UserModel::getInstance()->setExtendCost(5);
        UserModel::getInstance()->setPeal(30);
        // The handlers belong to the class, not to one screen, and they capture this fixture.
        // TearDown() has to replace them with empty ones, or a later play would call into a
        // fixture that no longer exists.
        GameScene2::setSaveHandler([this](GameScene2&, const PlayOutcome& outcome) { saved = outcome; });
        GameScene2::setSleepDataHandlers([this](const PlayOutcome&) { ++sleepWrites; },
                                         [this] { ++sleepClears; });
    }
    void TearDown() override {
        GameScene2::setSaveHandler({});
        GameScene2::setSleepDataHandlers({}, {});
    }

    // Runs a new scene on the stage and keeps its first child as the play screen. The pointer does
    // not own the screen, so it is good for as long as the scene keeps that child. Items, versus
    // mode and user values are set before this call.
    GameScene2& open(PlaySetup setup = {}) {
        auto scene = GameScene2::createScene(setup);
        EXPECT_TRUE(scene);
        stage.run(scene);
        screen = dynamic_cast<GameScene2*>(scene->getChildren().front().get());
        return *screen;
    }
    // Through the Ready and GO opening.
    void pastOpening() {
        // The opening is over within 2.3 seconds. The assertion ends this helper but not the test
        // that called it, as a fatal gtest failure returns from the current function.
        stage.advance(2.3);
        ASSERT_EQ(screen->state(), PlayState::Playing);
    }
    // Lets the seconds of play pass (and a few milliseconds), one second a frame.
    void playSeconds(int seconds) {
        // The clock jumps ahead first and the frames then bring the rest. For 10 seconds there are
        // 11 frames: the jump is 10.005 seconds less eleven frame lengths, and stepping adds those
        // lengths back. As a frame takes at most one second of play, ten seconds need at least ten
        // frames, and the extra 5 ms keeps rounding from leaving the last second short.
        int frames = seconds + 1;
        engine::Clock::advance(seconds - frames * static_cast<double>(Stage::kFrameSeconds) + 0.005);
        stage.stepFrames(frames);
    }
    // From now until the board has finished or the extension is offered.
    void untilPlayEnds(double limit = 8) {
        // Stops at the save or at the offer, whichever comes first. With the default limit that is
        // at most 8 * 60 = 480 frames, after which it returns without a failure, so the caller has
        // to check which of the two it got.
        for (int frame = 0; frame < limit * 60 && !saved && !screen->extensionDialog(); ++frame) {
            stage.step();
        }
    }
    bool effectPlaying(unsigned handle) { return stage.audio().isEffectPlaying(handle); }

    Stage stage;
    // Null until open() has run.
    GameScene2* screen = nullptr;
    // Empty until the save handler runs, so having a value is the sign that the play has ended and
    // been saved.
    std::optional<PlayOutcome> saved;
    int sleepWrites = 0;
    int sleepClears = 0;
};

// With n3 and n9 the play starts at 70 seconds rather than the 60 of a play without items. The
// combo threshold is read at 70, 60 and 30 seconds left: 3.0, 3.0 and then 2.0.
TEST_F(PlayScreen, AnItemThreeFiveTimeBarCountsDownFromSeventyAndHoldsTheLongThresholdUntilSixty) {
    PlaySetup setup;
    setup.normalItems = "n3,n9";
    GameScene2& play = open(setup);
    EXPECT_EQ(play.timeLabel()->getString(), "70");
    EXPECT_EQ(play.remainingSeconds(), 70);
    pastOpening();
    EXPECT_FLOAT_EQ(play.board().comboIdleThreshold, 3.0f);
    playSeconds(10);
    EXPECT_EQ(play.remainingSeconds(), 60);
    EXPECT_EQ(play.timeLabel()->getString(), "60");
    EXPECT_FLOAT_EQ(play.getThresholdComboIdleTime(), 3.0f);
    playSeconds(30);
    EXPECT_FLOAT_EQ(play.getThresholdComboIdleTime(), 2.0f);
    // The bar is measured against the play's own starting time. After 10 + 30 seconds, 30 of 70
    // are left, so the scale is 30/70 of the full one and not 30/60.
    EXPECT_NEAR(play.timeBar()->getScaleX(), GameScene2::kTimeBarFullScale * 30 / 70, 1e-4);
}

TEST_F(PlayScreen, TheClockFollowsWallTimeAtMostOneSecondAFrameAndNotWhilePaused) {
    GameScene2& play = open();
    // Five seconds pass while the Ready logo is up. If they counted, the label would already have
    // dropped below 60.
    engine::Clock::advance(5);
    stage.step();
    EXPECT_EQ(play.remainingSeconds(), 60) << "the opening does not count";
    pastOpening();
    // One frame after a jump of 3.5 seconds takes a single second, 60 to 59. The rest is not lost:
    // the next two frames take one each, down to 57, and the third finds about half a second, too
    // little for another.
    engine::Clock::advance(3.5);
    stage.step();
    EXPECT_EQ(play.remainingSeconds(), 59);
    stage.stepFrames(3);
    EXPECT_EQ(play.remainingSeconds(), 57);
    play.btnGameStopCallback(nullptr);
    // The 20 seconds fall inside the pause. If they were kept, the two frames after continuing
    // would take a second each and show 55.
    engine::Clock::advance(20);
    stage.stepFrames(30);
    play.btnContinueCallback(nullptr);
    stage.stepFrames(2);
    EXPECT_EQ(play.remainingSeconds(), 57) << "the pause gave no time";
}

struct OfferCase {
    std::uint32_t score;
    int level;
    bool offered;
};

// gtest finds this by the type's namespace, so it has to stay beside OfferCase. Without it a
// failing case would be printed as raw bytes.
void PrintTo(const OfferCase& c, std::ostream* os) {
    *os << c.score << " at level " << c.level;
}

// PlayScreen is already a gtest Test, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class ExtensionOffer : public PlayScreen, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(ExtensionOffer, IsMadeAboveThreeNineNineNineNineNineFromLevelSix) {
    // Replaces the level six from SetUp() before the screen is opened.
    UserModel::getInstance()->setLv(GetParam().level);
    GameScene2& play = open();
    pastOpening();
    play.scoreBoard()->setScore(GetParam().score);
    playSeconds(60);
    EXPECT_TRUE(play.isTimeOver());
    ASSERT_TRUE(play.timeupLogo());
    untilPlayEnds();
    // Each case must end in exactly one of two ways: the offer is up and nothing is saved, or
    // there is no offer and the play is saved. The state is Ending in both.
    EXPECT_EQ(play.extensionDialog() != nullptr, GetParam().offered);
    EXPECT_EQ(saved.has_value(), !GetParam().offered);
    EXPECT_EQ(play.state(), PlayState::Ending);
}

// The cases stand on both edges of the rule: 400000 at level six is enough, one point less is not,
// and neither is the same score one level lower.
INSTANTIATE_TEST_SUITE_P(PlayScreen, ExtensionOffer,
                         ::testing::Values(OfferCase{400000, 6, true}, OfferCase{399999, 6, false},
                                           OfferCase{400000, 5, false}));

// Follows a bought extension from the offer through the refill and a second run to zero, and then
// into the saved outcome.
TEST_F(PlayScreen, BuyingTheExtensionRefillsToItsSecondsAndIsNeverOfferedAgain) {
    GameScene2& play = open();
    pastOpening();
    play.scoreBoard()->setScore(500000);
    playSeconds(60);
    untilPlayEnds();
    ASSERT_TRUE(play.extensionDialog());
    // The button's callback is called directly with the Yes item, which is how the screen tells
    // the answers apart. The dialog is gone at once, while the refill runs on over the next
    // frames.
    play.didTouchExtendsButtons(play.extensionDialog()->getYesItem());
    EXPECT_FALSE(play.extensionDialog());
    EXPECT_TRUE(play.isRefilling());
    stage.advance(1.2);
    EXPECT_FALSE(play.isRefilling());
    EXPECT_EQ(play.state(), PlayState::Playing);
    // The 20 comes from setExtendTime() in SetUp(). The bar is full again at 20 seconds, so from
    // here on it is measured against the extension and not against the first 60.
    EXPECT_EQ(play.remainingSeconds(), 20);
    EXPECT_EQ(play.timeLabel()->getString(), "20");
    EXPECT_FLOAT_EQ(play.timeBar()->getScaleX(), GameScene2::kTimeBarFullScale);
    EXPECT_EQ(play.board().boardState(), BoardState::Main);
    EXPECT_FALSE(play.isTimeOver());
    // The balance is still 30 and not 25. The price travels in the outcome as extensionCost, so
    // whoever handles the save has what it needs to charge for it.
    EXPECT_EQ(UserModel::getInstance()->getPeal(), 30) << "the pearls are taken once the play is saved";

    playSeconds(20);
    untilPlayEnds();
    // Score and level still meet the terms of the offer, so it is the earlier purchase that keeps
    // a second one away and lets the play go on to the save.
    EXPECT_FALSE(play.extensionDialog());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->usedItems, "r3");
    EXPECT_TRUE(saved->extensionBought);
    EXPECT_EQ(saved->extensionCost, 5);
    EXPECT_EQ(saved->score, 500000u);
}

TEST_F(PlayScreen, TooFewPearlsAsksAboutTheShopAndKeepsTheOfferOpen) {
    // One pearl short of the cost of 5.
    UserModel::getInstance()->setPeal(4);
    GameScene2& play = open();
    pastOpening();
    play.scoreBoard()->setScore(500000);
    playSeconds(60);
    untilPlayEnds();
    ASSERT_TRUE(play.extensionDialog());
    play.didTouchExtendsButtons(play.extensionDialog()->getYesItem());
    // The offer stays up under the shop question, but its menu is switched off so that the two
    // dialogs do not both take taps. No refill may begin without payment.
    EXPECT_TRUE(play.extensionDialog());
    EXPECT_FALSE(play.isRefilling());
    ASSERT_TRUE(play.getChildByTag(GameScene2::kShortPearlDialogTag));
    EXPECT_FALSE(play.extensionDialog()->getMenu()->isEnabled());
    // Declining ends the play, and the warning never comes back.
    play.didTouchExtendsButtons(play.extensionDialog()->getNoItem());
    // The No answer went in through the callback, which works although the menu is disabled. With
    // the extension declined, the used items text stays empty.
    untilPlayEnds();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->usedItems, "");
    EXPECT_FALSE(play.warningGradient(0)->isVisible());
}

TEST_F(PlayScreen, AnUnusedTimeStopStartsByItselfAtZeroAndTimeUpFollowsItsTenSeconds) {
    PlaySetup setup;
    setup.rareItems = "r2";
    GameScene2& play = open(setup);
    ASSERT_TRUE(play.stopWatchButton());
    // The button exists from the start when r2 is in the setup, but it takes taps only once play
    // has begun.
    EXPECT_FALSE(play.stopWatchButton()->isEnabled());
    pastOpening();
    EXPECT_TRUE(play.stopWatchButton()->isEnabled());
    playSeconds(60);
    // Zero is reached, yet the time up logo is held back because the unused r2 is still to be
    // spent. The board needs a few more frames to enter TheWorld.
    EXPECT_TRUE(play.isTimeOver());
    EXPECT_FALSE(play.timeupLogo()) << "the time stop comes first";
    stage.stepFrames(3);
    ASSERT_TRUE(play.isTimeStopRunning());
    EXPECT_EQ(play.board().boardState(), BoardState::TheWorld);
    EXPECT_TRUE(play.timeStopDog()->isVisible());
    EXPECT_EQ(play.timeStopLabel()->getString(), "10");
    auto played = stage.audio().playedEffects();
    EXPECT_NE(std::find(played.begin(), played.end(), "SE_PZ_7.mp3"), played.end());
    // The music is turned down to 0.2 for as long as the time stop runs and must be back at 1.0
    // afterwards.
    EXPECT_FLOAT_EQ(stage.audio().getBackgroundMusicVolume(), 0.2f);
    // The time stop counts on its own label, 10 - 4 = 6, while the play clock stays at zero.
    playSeconds(4);
    EXPECT_EQ(play.timeStopLabel()->getString(), "6");
    EXPECT_EQ(play.remainingSeconds(), 0);
    playSeconds(6);
    EXPECT_FALSE(play.isTimeStopRunning());
    // Using the time stop clears r2. The time up logo, held back until now, can follow within a
    // few frames.
    EXPECT_FALSE(play.usedItem().r2);
    EXPECT_FLOAT_EQ(stage.audio().getBackgroundMusicVolume(), 1.0f);
    stage.stepFrames(3);
    EXPECT_TRUE(play.timeupLogo());
    untilPlayEnds();
    EXPECT_TRUE(saved);
}

TEST_F(PlayScreen, AStopWatchTappedBeforeZeroIsNotAskedForAgainAtZero) {
    PlaySetup setup;
    setup.rareItems = "r2";
    GameScene2& play = open(setup);
    pastOpening();
    // Leaves one second on the clock, so the time stop starts by the tap and not by reaching zero.
    playSeconds(59);
    play.btnStopWatchCallback(play.stopWatchButton());
    // A tap just leaves a request on the board and disables the button. The board takes the
    // request up in its next step, which is why a frame is stepped before the time stop is
    // expected to run.
    EXPECT_TRUE(play.board().timeStopRequested);
    EXPECT_FALSE(play.stopWatchButton()->isEnabled());
    stage.step();
    ASSERT_TRUE(play.isTimeStopRunning());
    playSeconds(10);
    EXPECT_FALSE(play.isTimeStopRunning());
    EXPECT_EQ(play.remainingSeconds(), 1) << "the play clock stood still";
    // The last second now runs out. As r2 is already spent, the time up logo comes directly and no
    // second time stop starts.
    playSeconds(1);
    EXPECT_TRUE(play.timeupLogo());
    EXPECT_FALSE(play.isTimeStopRunning());
}

TEST_F(PlayScreen, ATimeStopDuringTheWarningHidesItAndBringsItBackAfterwards) {
    PlaySetup setup;
    setup.rareItems = "r2";
    GameScene2& play = open(setup);
    pastOpening();
    // Three seconds are left, which is inside the warning. Fever is started on top of it, so that
    // three effects compete for the dog's place: warning, fever and time stop.
    playSeconds(57);
    ASSERT_TRUE(play.isWarningOn());
    play.starFervae();
    EXPECT_FALSE(play.feverDog()->isVisible()) << "the warning's dog stands there";
    play.btnStopWatchCallback(nullptr);
    stage.step();
    ASSERT_TRUE(play.isTimeStopRunning());
    // The time stop takes the screen over: the warning's gradient and dog are hidden and its own
    // dog is shown.
    EXPECT_FALSE(play.warningGradient(0)->isVisible());
    EXPECT_FALSE(play.timeupDog()->isVisible());
    EXPECT_TRUE(play.timeStopDog()->isVisible());
    playSeconds(10);
    ASSERT_FALSE(play.isTimeStopRunning());
    // When the time stop ends the warning returns as it was, with both gradients and its dog. The
    // fever dog stays hidden because the warning's dog has the place again, though the fever's
    // tint is still on the background.
    EXPECT_TRUE(play.warningGradient(0)->isVisible());
    EXPECT_TRUE(play.warningGradient(1)->isVisible());
    EXPECT_TRUE(play.timeupDog()->isVisible());
    EXPECT_FALSE(play.feverDog()->isVisible());
    EXPECT_FALSE(play.timeStopDog()->isVisible());
    EXPECT_EQ(play.background()->getColor().r, 120) << "fever keeps the tint";
    EXPECT_EQ(play.remainingSeconds(), 3);
}

TEST_F(PlayScreen, PausingDuringTheWarningSilencesItForGood) {
    GameScene2& play = open();
    pastOpening();
    playSeconds(55);
    ASSERT_TRUE(play.isWarningOn());
    EXPECT_TRUE(play.warningGradient(0)->isVisible());
    EXPECT_TRUE(play.timeupDog()->isVisible());
    // The handle is kept so that the same sound can be looked up before the pause, during it and
    // after continuing.
    unsigned warning = play.warningSoundId();
    EXPECT_TRUE(effectPlaying(warning));
    play.btnGameStopCallback(play.pauseButton());
    EXPECT_EQ(play.state(), PlayState::Paused);
    EXPECT_FALSE(effectPlaying(warning));
    ASSERT_TRUE(play.pauseMenu());
    play.btnContinueCallback(nullptr);
    // Ten frames give the screen time to start the sound again if it were going to. The gradients
    // carry on alone.
    stage.stepFrames(10);
    EXPECT_EQ(play.state(), PlayState::Playing);
    EXPECT_FALSE(effectPlaying(warning));
    EXPECT_TRUE(play.isWarningOn()) << "the gradients go on blinking";
}

TEST_F(PlayScreen, PausingDuringTheOpeningHoldsTheLogosAndContinueResumesThem) {
    GameScene2& play = open();
    stage.advance(0.5);
    ASSERT_TRUE(play.readyLogo());
    // The back key pauses here and continues further down. The state to return to is kept in
    // savedState(), which has to be Ready and not Playing.
    stage.pressBack();
    EXPECT_EQ(play.state(), PlayState::Paused);
    EXPECT_EQ(play.savedState(), PlayState::Ready);
    // The scale is taken in the middle of the opening. Finding the same value three seconds later
    // shows that the logo's animation is held, not just that the logo is still there.
    float scale = play.readyLogo()->getScale();
    stage.advance(3);
    ASSERT_TRUE(play.readyLogo());
    EXPECT_FLOAT_EQ(play.readyLogo()->getScale(), scale);
    EXPECT_EQ(play.remainingSeconds(), 60);
    stage.pressBack();
    EXPECT_EQ(play.state(), PlayState::Ready);
    // The opening goes on from 0.5 seconds. At 1.3 Ready has given way to GO, and at 2.5 play has
    // begun, past the 2.3 that pastOpening() allows.
    stage.advance(0.8);
    EXPECT_FALSE(play.readyLogo());
    EXPECT_TRUE(play.goLogo());
    stage.advance(1.2);
    EXPECT_EQ(play.state(), PlayState::Playing);
    EXPECT_FALSE(play.goLogo());
    EXPECT_TRUE(play.pauseButton()->isEnabled());
}

TEST_F(PlayScreen, APauseRequestWhilePausedIsIgnoredAndPausedTouchesGoNowhere) {
    GameScene2& play = open();
    pastOpening();
    engine::NotificationCenter::getInstance()->postNotification(GameScene2::kPowerKeyLongPress);
    ASSERT_EQ(play.state(), PlayState::Paused);
    // This request arrives when the screen is already paused. If it were taken, Paused would be
    // stored as the state to return to and continuing would lead nowhere.
    engine::NotificationCenter::getInstance()->postNotification(GameScene2::kDidEnterBackground);
    EXPECT_EQ(play.savedState(), PlayState::Playing);
    EXPECT_FALSE(play.onTouchBegan(nullptr));
    EXPECT_EQ(sleepWrites, 0) << "a single play writes no sleep data";
}

// Sleep data is written when a versus round goes to the background while its clock runs. The test
// pauses once in the opening and once in play to show the difference.
TEST_F(PlayScreen, AVersusRoundWritesSleepDataOnlyWithItsClockRunningAndClearsItOnContinue) {
    PlaySetup setup;
    setup.versus = true;
    GameScene2& play = open(setup);
    stage.advance(0.5);
    engine::NotificationCenter::getInstance()->postNotification(GameScene2::kDidEnterBackground);
    EXPECT_EQ(sleepWrites, 0) << "the opening's clock is not running";
    ASSERT_TRUE(play.pauseMenu());
    // A versus round cannot be replayed from the pause menu.
    EXPECT_FALSE(play.pauseMenu()->replayMenu()->isEnabled());
    play.btnContinueCallback(nullptr);
    stage.advance(2.3);
    ASSERT_EQ(play.state(), PlayState::Playing);
    engine::NotificationCenter::getInstance()->postNotification(GameScene2::kDidEnterBackground);
    EXPECT_EQ(sleepWrites, 1);
    play.btnContinueCallback(nullptr);
    // Both continues clear the data, including the first one, where nothing had been written.
    EXPECT_EQ(sleepClears, 2);
    play.btnGameStopCallback(nullptr);
    play.btnQuitCallback(nullptr);
    // The outcome is there right after the callback, with no frame stepped in between.
    ASSERT_TRUE(saved) << "quitting a versus round saves it as it stands";
    EXPECT_TRUE(saved->versus);
}

// Going to the background, staying there a while, and continuing: each state of the play
// picks up where it stood, and the time spent away counts for nothing.
struct BackgroundCase {
    // Also becomes the end of the test's name, so it must be unique and made of characters gtest
    // accepts there.
    const char* name;
    PlaySetup setup;
    // Brings the opened screen into the state under test, before it goes to the background.
    std::function<void(PlayScreen&)> reach;
    // Runs after the return and checks that the state and its time are as they were left.
    std::function<void(PlayScreen&)> check;
};

void PrintTo(const BackgroundCase& c, std::ostream* os) {
    *os << c.name;
}

class BackgroundAtEveryState : public PlayScreen, public ::testing::WithParamInterface<BackgroundCase> {
public:
    // Spends 45 seconds and five frames away. If that time counted, those frames could take up to
    // five seconds off the clock. Continue is pressed only if the screen did pause, since a play
    // that is already saved has nothing to continue.
    void goAwayAndBack() {
        engine::NotificationCenter::getInstance()->postNotification(GameScene2::kDidEnterBackground);
        engine::Clock::advance(45);
        stage.stepFrames(5);
        if (screen->state() == PlayState::Paused) {
            screen->btnContinueCallback(nullptr);
        }
    }
};

PlaySetup withItems(const char* normal, const char* rare) {
    PlaySetup setup;
    setup.normalItems = normal;
    setup.rareItems = rare;
    return setup;
}

// Shared by the two cases that need the offer. 400000 is the lowest score that gets it at level
// six.
void toExtensionOffer(PlayScreen& test) {
    test.pastOpening();
    test.screen->scoreBoard()->setScore(400000);
    test.playSeconds(60);
    test.untilPlayEnds();
    ASSERT_TRUE(test.screen->extensionDialog());
}

// The table is built before any test runs, so its functions capture nothing and reach the stage
// and the screen through the fixture they are given.
const BackgroundCase kBackgroundCases[] = {
    {"Opening",
     {},
     [](PlayScreen& test) { test.stage.advance(1.0); },
     [](PlayScreen& test) {
         EXPECT_EQ(test.screen->state(), PlayState::Ready);
         // One second of the opening had passed before, and 1.3 more makes the 2.3 that the whole
         // opening needs. Both the state and the full 60 seconds show that the absence was left
         // out.
         test.stage.advance(1.3);
         EXPECT_EQ(test.screen->state(), PlayState::Playing);
         EXPECT_EQ(test.screen->remainingSeconds(), 60);
     }},
    {"Playing",
     {},
     [](PlayScreen& test) {
         test.pastOpening();
         test.playSeconds(10);
     },
     [](PlayScreen& test) {
         EXPECT_EQ(test.screen->state(), PlayState::Playing);
         // Three frames could take three seconds if time from the absence were still waiting,
         // giving 47 instead of 50.
         test.stage.stepFrames(3);
         EXPECT_EQ(test.screen->remainingSeconds(), 50);
     }},
    {"TimeStop", withItems("", "r2"),
     [](PlayScreen& test) {
         test.pastOpening();
         // The time stop starts before the first second of play has gone, so the play clock must
         // still read 60 when it is over.
         test.screen->btnStopWatchCallback(nullptr);
         test.stage.step();
         ASSERT_TRUE(test.screen->isTimeStopRunning());
         test.playSeconds(3);
     },
     [](PlayScreen& test) {
         EXPECT_TRUE(test.screen->isTimeStopRunning());
         // Three of the ten seconds had run before the absence, so seven are left.
         EXPECT_EQ(test.screen->timeStopSecondsLeft(), 7);
         // The time stop's sound was held while away and goes on now.
         auto resumed = test.stage.audio().callsOf("resumeEffect");
         ASSERT_FALSE(resumed.empty());
         EXPECT_EQ(resumed.back().handle, test.screen->timeStopSoundId());
         test.playSeconds(7);
         EXPECT_FALSE(test.screen->isTimeStopRunning());
         EXPECT_EQ(test.screen->remainingSeconds(), 60);
     }},
    {"ExtensionOffer",
     {},
     toExtensionOffer,
     [](PlayScreen& test) {
         // The offer is hidden under a pause, so after continuing it must be visible with a
         // working menu, and still unanswered: nothing is saved.
         ASSERT_TRUE(test.screen->extensionDialog());
         EXPECT_TRUE(test.screen->extensionDialog()->isVisible());
         EXPECT_TRUE(test.screen->extensionDialog()->getMenu()->isEnabled());
         EXPECT_EQ(test.screen->state(), PlayState::Ending);
         EXPECT_FALSE(test.saved);
     }},
    {"Refill",
     {},
     [](PlayScreen& test) {
         toExtensionOffer(test);
         test.screen->didTouchExtendsButtons(test.screen->extensionDialog()->getYesItem());
         // Stops early in the refill, ahead of its first mark at 0.33 seconds, so the whole effect
         // still has to play after the return.
         test.stage.advance(0.2);
         ASSERT_TRUE(test.screen->isRefilling());
     },
     [](PlayScreen& test) {
         EXPECT_TRUE(test.screen->isRefilling()) << "the refill waited while away";
         test.stage.advance(1.2);
         EXPECT_FALSE(test.screen->isRefilling());
         EXPECT_EQ(test.screen->state(), PlayState::Playing);
         EXPECT_EQ(test.screen->remainingSeconds(), 20);
     }},
    {"Paused",
     {},
     [](PlayScreen& test) {
         test.pastOpening();
         // The screen is already paused when the background notice comes. One continue must be
         // enough to get back to Playing.
         test.screen->btnGameStopCallback(nullptr);
     },
     [](PlayScreen& test) {
         EXPECT_EQ(test.screen->state(), PlayState::Playing);
         EXPECT_EQ(test.screen->remainingSeconds(), 60);
     }},
    {"Saving",
     {},
     [](PlayScreen& test) {
         // No score is set here, so no offer comes between zero and the save.
         test.pastOpening();
         test.playSeconds(60);
         test.untilPlayEnds();
         ASSERT_TRUE(test.saved);
     },
     [](PlayScreen& test) {
         // A saved play must not be paused by going to the background. The pause menu may not
         // exist or may have been taken off the screen, so both are accepted.
         EXPECT_NE(test.screen->state(), PlayState::Paused);
         EXPECT_FALSE(test.screen->pauseMenu() && test.screen->pauseMenu()->getParent());
     }},
};

// The setup has to go in through open(), before reach, because the items decide how the play is
// built.
TEST_P(BackgroundAtEveryState, ResumesWhereItStood) {
    open(GetParam().setup);
    GetParam().reach(*this);
    goAwayAndBack();
    GetParam().check(*this);
}

// Names each test after its case, as in
// PlayScreen/BackgroundAtEveryState.ResumesWhereItStood/TimeStop, instead of by its index.
INSTANTIATE_TEST_SUITE_P(PlayScreen, BackgroundAtEveryState, ::testing::ValuesIn(kBackgroundCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayScreen, ARefillFrameThatPassesBothMarksStillPlacesTheGlowAndCompletes) {
    GameScene2& play = open();
    pastOpening();
    play.scoreBoard()->setScore(400000);
    playSeconds(60);
    untilPlayEnds();
    ASSERT_TRUE(play.extensionDialog());
    play.didTouchExtendsButtons(play.extensionDialog()->getYesItem());
    // One slow frame of half a second: past 0.33 s and 0.433 s at once.
    play.update(0.5f);
    // The new seconds are already in place although both marks fell into the same frame. What is
    // left is the glow, which 0.8 seconds are enough to fade.
    EXPECT_EQ(play.remainingSeconds(), 20);
    EXPECT_TRUE(play.isRefilling()) << "the glow still has to fade";
    stage.advance(0.8);
    EXPECT_FALSE(play.isRefilling());
    EXPECT_EQ(play.state(), PlayState::Playing);
}

TEST_F(PlayScreen, SpecialBlocksLeftAtTheEndRunTheHappyBonusOnceBeforeTheSave) {
    GameScene2& play = open();
    pastOpening();
    // A board without a line, with one hyper block.
    std::array<std::array<int, tk::puzzle::kBoardSize>, tk::puzzle::kBoardSize> types{};
    std::array<std::array<bool, tk::puzzle::kBoardSize>, tk::puzzle::kBoardSize> hyper{};
    for (int row = 0; row < tk::puzzle::kBoardSize; ++row) {
        for (int column = 0; column < tk::puzzle::kBoardSize; ++column) {
            // Neighbours in a row differ by 1 and neighbours in a column by 2, counted modulo 5,
            // so no two touching blocks are equal and no line can form. Row 0 begins 0 1 2 3 4 and
            // row 1 begins 2 3 4 0 1.
            types[row][column] = (column + 2 * row) % 5;
        }
    }
    hyper[3][3] = true;
    play.board().loadBoard(types, hyper);
    playSeconds(60);
    bool logoSeen = false;
    // The loop is written out, with up to 20 seconds of frames, because the logo has to be looked
    // for in every frame. It is remembered once seen, as it need not be there any more at the
    // save.
    for (int frame = 0; frame < 20 * 60 && !saved; ++frame) {
        stage.step();
        logoSeen = logoSeen || play.happyLogo() != nullptr;
    }
    EXPECT_TRUE(logoSeen);
    ASSERT_TRUE(saved);
    EXPECT_GT(saved->score, 0u) << "the hyper block's explosion scored";
    auto played = stage.audio().playedEffects();
    // The voice is counted and not merely found, since a bonus that started twice would play it
    // twice.
    EXPECT_EQ(std::count(played.begin(), played.end(), "Voice_16.mp3"), 1);
}

// The board plays no sound itself: the play screen hands it the game's sound engine. A flick that
// makes a line sounds the swap and the burst there, as any play does.
TEST_F(PlayScreen, TheBoardsSwapAndBurstSoundsReachTheAudioEngine) {
    GameScene2& play = open();
    pastOpening();
    // No line yet; flicking the 1 at (2, 0) right makes 0 0 0 along the bottom row.
    std::array<std::array<int, tk::puzzle::kBoardSize>, tk::puzzle::kBoardSize> types{};
    std::array<std::array<bool, tk::puzzle::kBoardSize>, tk::puzzle::kBoardSize> hyper{};
    for (int row = 0; row < tk::puzzle::kBoardSize; ++row) {
        for (int column = 0; column < tk::puzzle::kBoardSize; ++column) {
            types[row][column] = (column + 2 * row) % 5;
        }
    }
    // Row 0 now begins 0 0 1 0. Swapping columns 2 and 3 gives 0 0 0 1, a line of three. The 0
    // above column 3 makes only a pair with the one below it, so the board is still without a line
    // before the flick.
    types[0][0] = 0, types[0][1] = 0, types[0][2] = 1, types[0][3] = 0;
    play.board().loadBoard(types, hyper);
    // loadBoard() changes the board itself. The layer's pictures have to be brought into line with
    // it before the touch.
    play.boardLayer()->syncPictures();
    // Cell centres are measured from the board layer's corner, so the layer's position is added to
    // get the point on the screen.
    const engine::Vec2 cell =
        play.boardLayer()->getPosition() + engine::Vec2(tk::puzzle::cellCentre(2), tk::puzzle::cellCentre(0));
    // Forgets the sounds of the opening, so that whatever is found below comes from the flick.
    stage.audio().clearCalls();
    stage.touchBegin(cell);
    stage.touchMove(cell + engine::Vec2(30, 0));
    stage.step();
    stage.touchEnd(cell + engine::Vec2(30, 0));
    stage.advance(1);
    auto played = stage.audio().playedEffects();
    EXPECT_NE(std::find(played.begin(), played.end(), "SE_PZ_1.mp3"), played.end()) << "the swap";
    // The burst may use any file whose name begins with SE_ER_, so the start of the name is
    // compared. rfind with position 0 matches at the very beginning or not at all.
    EXPECT_NE(std::find_if(played.begin(), played.end(),
                           [](const std::string& file) { return file.rfind("SE_ER_", 0) == 0; }),
              played.end())
        << "the burst";
}

// A player who taps no special block leaves a hoard of them for the end. With the time stop run at
// zero the closing bonus starts ten seconds late and, firing the hoard and what its refills bring,
// takes many seconds more; it still ends in the save, with no special block left.
TEST_F(PlayScreen, ATimeStopAtZeroThenAClosingBonusOverAHoardOfSpecialBlocksEndsInTheSave) {
    PlaySetup setup;
    setup.rareItems = "r2";
    GameScene2& play = open(setup);
    pastOpening();
    std::array<std::array<int, tk::puzzle::kBoardSize>, tk::puzzle::kBoardSize> types{};
    std::array<std::array<bool, tk::puzzle::kBoardSize>, tk::puzzle::kBoardSize> hyper{};
    for (int row = 0; row < tk::puzzle::kBoardSize; ++row) {
        for (int column = 0; column < tk::puzzle::kBoardSize; ++column) {
            types[row][column] = (column + 2 * row) % 5;
        }
    }
    // Eight special blocks are laid over the pattern without a line: three Rundog, two Roulette
    // and three hyper blocks, each in a cell of its own. Both arrays are indexed by row first.
    types[0][3] = types[4][1] = types[6][5] = tk::puzzle::Rundog;
    types[2][6] = types[5][2] = tk::puzzle::Roulette;
    hyper[1][1] = hyper[3][4] = hyper[6][0] = true;
    play.board().loadBoard(types, hyper);
    playSeconds(60);
    // The time stop has begun by itself.
    std::vector<BoardState> states{play.board().boardState()};
    int bonusFrames = 0;
    // Allows up to 180 seconds, far more than the 8 of untilPlayEnds(), because the time stop and
    // the bonus run one after the other.
    for (int frame = 0; frame < 180 * 60 && !saved; ++frame) {
        stage.step();
        // A state is added only when it differs from the last one, so the list shows the order of
        // the states and not their length. It starts with TheWorld, which is already running.
        if (play.board().boardState() != states.back()) {
            states.push_back(play.board().boardState());
        }
        bonusFrames += play.board().boardState() == BoardState::HappyBonus ? 1 : 0;
    }
    ASSERT_TRUE(saved);
    // The time stop gives way to Main before the board goes to Ends. The bonus comes after that,
    // and Finish is the last state.
    EXPECT_EQ(states, (std::vector<BoardState>{BoardState::TheWorld, BoardState::Main, BoardState::Ends,
                                               BoardState::HappyBonus, BoardState::Finish}));
    EXPECT_FALSE(play.usedItem().r2) << "the time stop ran";
    // 600 frames are ten seconds.
    EXPECT_GT(bonusFrames, 10 * 60) << "the hoard keeps the bonus busy for long";
    for (int row = 0; row < tk::puzzle::kBoardSize; ++row) {
        for (int column = 0; column < tk::puzzle::kBoardSize; ++column) {
            // blockAt() takes the column first, the other way round from the arrays above. Every
            // cell must be filled, at rest and ordinary, which also covers special blocks that
            // came in with the refills.
            const tk::puzzle::PuzzleBlock2* block = play.board().blockAt(column, row);
            ASSERT_TRUE(block) << column << ", " << row;
            EXPECT_EQ(block->state, tk::puzzle::BlockState::Idle);
            EXPECT_FALSE(block->hyper || block->type == tk::puzzle::Roulette ||
                         block->type == tk::puzzle::Rundog);
        }
    }
}

TEST_F(PlayScreen, ElevenGaugeStepsFillTheGauge) {
    GameScene2& play = open();
    // The first ten steps report a gauge that is not full. The eleventh returns true and sets the
    // bar back to zero in the same call, so the full bar is never seen from outside.
    for (int step = 1; step <= 10; ++step) {
        EXPECT_FALSE(play.progressComboGauge()) << step;
    }
    EXPECT_GT(play.comboBar()->getScaleX(), 1.2f);
    EXPECT_TRUE(play.progressComboGauge());
    EXPECT_FLOAT_EQ(play.comboBar()->getScaleX(), 0);
}

TEST_F(PlayScreen, FeverShowsItsTrailsAndDogAndAPopupForThreeShowsFourHundredFifty) {
    GameScene2& play = open();
    pastOpening();
    play.starFervae();
    EXPECT_TRUE(play.isFeverOn());
    EXPECT_TRUE(play.feverDog()->isVisible());
    EXPECT_EQ(play.background()->getColor().r, 120);
    // The point is given in the board's own coordinates. The popup is a child of the screen, so it
    // must appear at that point plus the board layer's position.
    play.showScore({100, 100}, 3);
    const ScorePointLayer* popup = nullptr;
    // The popup has no accessor, so it is looked up by type among the children. The last match is
    // kept.
    for (const auto& child : play.getChildren()) {
        if (auto* layer = dynamic_cast<const ScorePointLayer*>(child.get()))
            popup = layer;
    }
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->label()->getString(), "450");
    EXPECT_EQ(popup->getPosition(), engine::Vec2(100, 100) + play.boardLayer()->getPosition());
    // Ending the fever hides the dog and brings the background from the tint of 120 back to 255.
    play.endFervae();
    EXPECT_FALSE(play.feverDog()->isVisible());
    EXPECT_EQ(play.background()->getColor().r, 255);
}

TEST_F(PlayScreen, TurningTheDeviceLaysTheScreenOutAgain) {
    GameScene2& play = open();
    engine::Vec2 portraitBoard = play.boardLayer()->getPosition();
    EXPECT_FALSE(play.isLandscapeLayout());
    // The view gets its new size before the notice is posted, and the layout is read back without
    // stepping a frame. The screen therefore has to lay itself out while it handles the notice.
    stage.director().getOpenGLView()->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::ShowAll);
    engine::NotificationCenter::getInstance()->postNotification(AndroidLayer::kOrientationChanged);
    EXPECT_TRUE(play.isLandscapeLayout());
    EXPECT_NE(play.boardLayer()->getPosition(), portraitBoard);
    // Every part stays inside the window.
    for (const engine::Node* part : {static_cast<const engine::Node*>(play.scoreBoard()),
                                     static_cast<const engine::Node*>(play.timeLabel()),
                                     static_cast<const engine::Node*>(play.pauseButton())}) {
        // World positions are used because they do not depend on which parent a part hangs from.
        // This checks the point each part is placed at, not its edges.
        engine::Vec2 at = part->getWorldPosition();
        EXPECT_GE(at.x, 0);
        EXPECT_LE(at.x, 960);
        EXPECT_GE(at.y, 0);
        EXPECT_LE(at.y, 640);
    }
}

TEST_F(PlayScreen, ItemsShapeThePlayRouletteBlocksAndAFixedComboThreshold) {
    PlaySetup setup;
    setup.normalItems = "n1";
    setup.rareItems = "r1";
    GameScene2& play = open(setup);
    // The blocks are counted during the opening, before play can change the board.
    int roulettes = 0;
    for (int row = 0; row < tk::puzzle::kBoardSize; ++row) {
        for (int column = 0; column < tk::puzzle::kBoardSize; ++column) {
            roulettes += play.board().blockAt(column, row)->type == tk::puzzle::Roulette ? 1 : 0;
        }
    }
    EXPECT_EQ(roulettes, 3);
    EXPECT_FALSE(play.stopWatchButton()) << "no time stop without r2";
    pastOpening();
    // Ten seconds are left here. The threshold is still 3.0, where the play with n3 and n9 had
    // already gone down to 2.0 with 30 seconds left.
    playSeconds(50);
    EXPECT_FLOAT_EQ(play.board().comboIdleThreshold, 3.0f);
}

TEST_F(PlayScreen, TheExtensionOfferAndThePauseMenuFollowTheTurn) {
    GameScene2& play = open();
    pastOpening();
    play.scoreBoard()->setScore(400000);
    playSeconds(60);
    untilPlayEnds();
    ASSERT_TRUE(play.extensionDialog());
    stage.advance(1.0);
    stage.director().getOpenGLView()->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::ShowAll);
    engine::NotificationCenter::getInstance()->postNotification(AndroidLayer::kOrientationChanged);
    {
        // Turned, the whole offer stays inside the window: the title ribbon above the panel and
        // the buttons below it.
        ExtraTimeDialog* offer = play.extensionDialog();
        engine::Sprite* title = offer->titleRibbon();
        engine::MenuItem* use = offer->getYesItem();
        // The title's upper edge is its own height in local coordinates, and the button's lower
        // edge is local zero. Both are converted to the window, so any scale on the way is
        // included.
        EXPECT_LE(title->convertToWorldSpace(engine::Vec2(0, title->getContentSize().height)).y, 640.0f);
        EXPECT_GE(use->convertToWorldSpace(engine::Vec2(0, 0)).y, 0.0f);
        EXPECT_FLOAT_EQ(offer->getPanel()->getPositionX(), 480.0f);
    }
    stage.pressBack();
    ASSERT_TRUE(play.pauseMenu());
    EXPECT_FALSE(play.extensionDialog()->isVisible()) << "the offer waits under the pause";
    // The device is turned back while the offer is hidden under the pause menu. Both have to
    // follow, though only the menu can be seen.
    stage.director().getOpenGLView()->setDesignResolutionSize(640, 960, engine::ResolutionPolicy::ShowAll);
    engine::NotificationCenter::getInstance()->postNotification(AndroidLayer::kOrientationChanged);
    // The centre of the 640 by 960 window. The hidden offer's panel must be found at the same
    // point once the pause is closed.
    EXPECT_EQ(play.pauseMenu()->panel()->getPosition(), engine::Vec2(320, 480));
    EXPECT_EQ(play.pauseMenu()->continueItem()->getPosition(), engine::Vec2(0, 180));
    stage.pressBack();
    EXPECT_TRUE(play.extensionDialog()->isVisible());
    EXPECT_EQ(play.extensionDialog()->getPanel()->getPosition(), engine::Vec2(320, 480));
}

TEST_F(PlayScreen, UsedItemsTextPutsTheExtensionBeforeTheDoubleBonus) {
    struct Case {
        const char* normal;
        bool bought;
        const char* text;
    };
    // n1 and n2 leave no trace in the text. What is written is r3 for a bought extension and n4,
    // in that order, and an empty text if neither applies.
    const Case cases[] = {{"n4", true, "r3,n4"}, {"", false, ""}, {"n1,n4", false, "n4"}, {"n2", true, "r3"}};
    for (const Case& each : cases) {
        PlaySetup setup;
        setup.normalItems = each.normal;
        tk::puzzle::_UsedItem items = setup.usedItem();
        // The extension is bought during play and is not part of the setup, so it is set on the
        // items afterwards.
        items.r3 = each.bought ? 1 : 0;
        EXPECT_EQ(usedItemsText(items), each.text) << each.normal;
    }
}

} // namespace
