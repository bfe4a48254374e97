// The pause menu's ways out of a play, through the request pipeline with the fake host answering:
// replay retires the play and opens the item selection (or stays paused when the list cannot be
// had), quit retires it and goes to the main screen.

#include "PlayFixture.h"

#include "engine/base/Clock.h"
#include "engine/runtime/Audio.h"
#include "engine/ui/MenuItem.h"
#include "play/GameScene2.h"
#include "play/ItemSelectScene.h"
#include "play/PauseDialogLayer.h"
#include "play/RareItemModel.h"
#include "puzzle/ScoreLayers.h"

#include <algorithm>

namespace {

// Each case drives a real play screen on the test stage by calling its button callbacks directly,
// then answers the posted requests one at a time. Requests go out only as frames run, so a case
// settles before it counts posts, and each reply lets the next queued request leave. The replies
// must therefore follow the posting order: the retire first, then the item list.
class PauseMenu : public playtest::PlayTest {
protected:
    // The 2.3 seconds let the opening pass, so that the stop button finds a play it can pause. The
    // returned reference is valid only while the stage keeps the scene.
    GameScene2& openPaused(PlaySetup setup = {}) {
        auto scene = GameScene2::createScene(setup);
        stage_.run(scene);
        screen_ = dynamic_cast<GameScene2*>(scene->getChildren().front().get());
        stage_.advance(2.3);
        screen_->btnGameStopCallback(nullptr);
        EXPECT_EQ(screen_->state(), PlayState::Paused);
        return *screen_;
    }
    // A menu taken off its parent counts as closed even if the screen still holds it. Needs
    // openPaused first, since screen_ is dereferenced.
    bool pauseMenuShown() const { return screen_->pauseMenu() && screen_->pauseMenu()->getParent(); }

    // Not owned: the scene holds the screen.
    GameScene2* screen_ = nullptr;
};

TEST_F(PauseMenu, ReplayRetiresThePlayThenOpensTheItemSelection) {
    PlaySetup setup;
    setup.normalItems = "n4";
    GameScene2& play = openPaused(setup);
    play.btnReplayCallback(play.pauseMenu()->replayItem());
    settle();
    ASSERT_EQ(postedCount("game4/retire/"), 1u);
    EXPECT_EQ(lastBody("game4/retire/")->valueForKey("used_items"), "n4");
    reply(playtest::answer(0));
    ASSERT_EQ(postedCount("game4/itemList"), 1u);
    reply(playtest::answer(0, R"({"rare":""})"));
    stage_.step();
    engine::Scene* running = stage_.runningScene();
    ASSERT_TRUE(running);
    EXPECT_TRUE(dynamic_cast<ItemSelectScene*>(running->getChildren().front().get()));
    auto views = host_->callsOf("sendView");
    EXPECT_EQ(std::count_if(views.begin(), views.end(),
                            [](const auto& call) { return call.arguments[0] == "ItemSelect"; }),
              1)
        << "the item selection reports its own screen view";
}

TEST_F(PauseMenu, AReplayWhoseItemListFailsLeavesThePlayerPaused) {
    GameScene2& play = openPaused();
    play.btnReplayCallback(nullptr);
    reply(playtest::answer(0));
    // The retire has been answered, so this failure hits the item list request.
    failRequest();
    EXPECT_EQ(stage_.runningScene(), play.getParent());
    EXPECT_EQ(play.state(), PlayState::Paused);
    EXPECT_TRUE(pauseMenuShown());
}

TEST_F(PauseMenu, QuitRetiresASinglePlayAndGoesToTheMainScreen) {
    // The recorded route changes no scene, so the play is still there for the checks after
    // quitting.
    recordRoutes({"main"});
    GameScene2& play = openPaused();
    play.btnQuitCallback(play.pauseMenu()->quitItem());
    // No frame has run since the press, so the route does not wait for the retire's answer.
    EXPECT_EQ(routesTaken_, std::vector<std::string>{"main"});
    EXPECT_FALSE(pauseMenuShown());
    settle();
    EXPECT_EQ(postedCount("game4/retire/"), 1u);
    reply(playtest::answer(0));
    EXPECT_EQ(stage_.audio().currentMusic(), "BGM_Main.mp3");
    EXPECT_FALSE(play.onTouchBegan(nullptr)) << "the play takes no more touches";
}

TEST_F(PauseMenu, TheFinishedPlayIsSavedWithItsScoreAndUsedItems) {
    PlaySetup setup;
    setup.normalItems = "n4";
    auto scene = GameScene2::createScene(setup);
    stage_.run(scene);
    auto* play = dynamic_cast<GameScene2*>(scene->getChildren().front().get());
    stage_.advance(2.3);
    play->scoreBoard()->setScore(12340);
    // Jumps over the play's 60 seconds at once; the frames after it let the screen notice.
    engine::Clock::advance(60);
    stage_.stepFrames(62);
    // Stops at the first save posted; 400 frames bound the wait if none comes.
    for (int frame = 0; frame < 400 && postedCount("game4/result/") == 0; ++frame) {
        stage_.step();
    }
    ASSERT_EQ(postedCount("game4/result/"), 1u);
    auto body = lastBody("game4/result/");
    EXPECT_EQ(body->valueForKey("score"), "12340");
    EXPECT_EQ(body->valueForKey("used_items"), "n4");
    // The back key no longer pauses a play that is being saved.
    stage_.pressBack();
    EXPECT_NE(play->state(), PlayState::Paused);
}

} // namespace
