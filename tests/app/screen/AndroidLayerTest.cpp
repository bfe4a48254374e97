/*
 * Drives AndroidLayer on a test stage with a fake host in place of the platform. SetUp puts a
 * recording screen on stage; each test then moves the clock, presses keys, taps buttons or posts
 * notifications, and reads the outcome from the screen's event list, the host's recorded calls and
 * the dialogs found by tag. Much of the state involved (user model, network cache, routes, last
 * activity, loading layer) is shared by the whole process, so the fixture resets it around each
 * test. Results that arrive through the host are read after a frame has been stepped.
 */
#include "app/AndroidLayer.h"

#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "app/kit/YesNoDialogScene.h"
#include "engine/base/Clock.h"
#include "engine/base/Value.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/testing/Stage.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "host/Callbacks.h"
#include "host/testing/FakeHost.h"
#include "model/UserModel.h"
#include "net/NetworkCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// A screen that records what the base asks of it, with one menu of its own.
class RecordingScreen : public AndroidLayer {
public:
    // Construction and init are separate; when init fails, the local reference is the last one and
    // the half-built screen goes with it, leaving the caller with null.
    static RefPtr<RecordingScreen> create() {
        RefPtr<RecordingScreen> screen = makeRef<RecordingScreen>();
        return screen->init() ? screen : nullptr;
    }
    bool init() override {
        // The base comes first, and its failure ends init before the menu is made, so item and
        // menu stay null on a screen that did not start.
        if (!AndroidLayer::init()) {
            return false;
        }
        item = MenuItemImage::create("Button_Close.png", "Button_Closeon.png", "", [this](Ref*) { ++taps; });
        menu = Menu::create({item});
        // The menu hangs under the screen, so code that disables the screen's child layers reaches
        // it; tests read its enabled state to see whether a dialog is blocking the screen.
        addChild(menu);
        return true;
    }
    // These overrides record the call and do not pass it to the base, so the list shows exactly
    // which hooks ran and in which order, and a test can compare the whole list at once.
    void setPortraitLayout() override { events.push_back("portrait"); }
    void setLandscapeLayout() override { events.push_back("landscape"); }
    void orientationAnimation() override { events.push_back("animation"); }
    void onForeground() override { events.push_back("foreground"); }
    void endGame() override { events.push_back("endGame"); }

    RefPtr<MenuItemImage> item;
    RefPtr<Menu> menu;
    std::vector<std::string> events;
    int taps = 0;
};

// A screen of a kind that skips the pearl refresh when the game comes back.
class TitleScene : public RecordingScreen {
public:
    // Needed in its own right: the inherited create would build a plain RecordingScreen, and the
    // base would then treat it as any other screen.
    static RefPtr<TitleScene> create() {
        RefPtr<TitleScene> screen = makeRef<TitleScene>();
        return screen->init() ? screen : nullptr;
    }
};

// A template so that a reference to any screen class can be passed as it is. The scene takes the
// screen as its direct child, which the dialog and child-count checks rely on.
template <typename Screen> RefPtr<Scene> sceneWith(const RefPtr<Screen>& screen) {
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(screen);
    return scene;
}

class AndroidLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = std::make_shared<host::testing::FakeHost>();
        // The language is scripted before the host is installed, so nothing can ask the new host
        // for it and find no answer.
        host_->setAnswer("getLanguageCode", "en");
        host::setHost(host_);
#ifdef TK_GENERATED_ASSETS_DIR
        FileUtils::getInstance()->setSearchPaths({TK_ASSETS_DIR, TK_GENERATED_ASSETS_DIR});
#else
        FileUtils::getInstance()->setSearchPaths({TK_ASSETS_DIR});
#endif
        LocalizedString::resetForTesting();
        AudioEngineWrapper::resetForTesting();
        // The activity record belongs to the class and not to one screen, so without this reset
        // the time of an earlier test would count towards the timeout here.
        AndroidLayer::resetActivityForTesting();
        UserModel::getInstance()->reset();
        NetworkCache::shared()->resetForTesting();
        Routes::resetForTesting();
        // Counts each title scene and keeps the latest, so a test can tell both that the title was
        // asked for once and that the scene now running is that very one. The lambdas capture the
        // fixture, which is why TearDown resets the routes as well.
        Routes::setTitleSceneFactory([this] {
            ++titles_;
            titleScene_ = Scene::create();
            return titleScene_;
        });
        Routes::setClearEventModel([this] { ++eventModelClears_; });
        // Built last, when the host, search paths and shared state it may consult are in place.
        screen_ = RecordingScreen::create();
        stage_.run(sceneWith(screen_));
    }
    void TearDown() override {
        LoadingLayer::destroyInstance();
        NetworkCache::shared()->resetForTesting();
        // These two pending requests are kept outside the fixture; a test that presses back
        // without answering the host would otherwise hand its request to the next test.
        host::pendingFinishScreen().clear();
        host::pendingConnection().clear();
        Routes::resetForTesting();
        host::setHost(nullptr);
    }
    // Looks among the running scene's direct children, because this dialog is placed beside the
    // screen and not inside it. Gives null when there is none; the pointer is borrowed and must
    // not be used after the dialog has left the stage.
    SingleButtonDialogScene* returnTitleDialog() {
        return stage_.runningScene()->getChildByTag<SingleButtonDialogScene>(
            AndroidLayer::kReturnTitleDialogTag);
    }
    // Half the content size is a point in the node's own space, for example (50, 20) for a 100 by
    // 40 button; the conversion then applies the node's own and its parents' placement to give the
    // point to tap.
    static Vec2 centreOf(const Node* node) {
        const Size size = node->getContentSize();
        return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }

    // Declared first and so destroyed last: the references to the host, the screen and the title
    // scene below are released while the stage still exists.
    engine::testing::Stage stage_;
    std::shared_ptr<host::testing::FakeHost> host_;
    RefPtr<RecordingScreen> screen_;
    RefPtr<Scene> titleScene_;
    int titles_ = 0;
    int eventModelClears_ = 0;
};

TEST_F(AndroidLayerTest, ScreenChangeGoesThroughAtTenMinutesAndIsRefusedJustAfter) {
    // Exactly 600 seconds is still within the limit, so this change must pass.
    Clock::advance(600);
    RefPtr<RecordingScreen> next = RecordingScreen::create();
    RefPtr<Scene> nextScene = sceneWith(next);
    screen_->goToNextScene(nextScene);
    stage_.step();
    ASSERT_EQ(stage_.runningScene(), nextScene.get());
    EXPECT_EQ(returnTitleDialog(), nullptr);

    // Past the limit wherever the count starts: 600.1 seconds since the accepted change, or 1200.1
    // since SetUp.
    Clock::advance(600.1);
    next->goToNextScene(sceneWith(RecordingScreen::create()));
    stage_.step();
    EXPECT_EQ(stage_.runningScene(), nextScene.get());
    SingleButtonDialogScene* dialog = returnTitleDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getMessage(), LocalizedString::getLocalizedString("MESSAGE_TIMEOUT"));
    // Guards the line above: if the lookup merely handed back its key, both sides there would be
    // equal and a missing text would go unnoticed.
    EXPECT_NE(dialog->getMessage(), "MESSAGE_TIMEOUT");
    EXPECT_FALSE(dialog->getCloseMenu()->isVisible());
    // Trying again at once is refused too: the refusal recorded activity, but the dialog stands.
    next->goToNextScene(sceneWith(RecordingScreen::create()));
    stage_.step();
    EXPECT_EQ(stage_.runningScene(), nextScene.get());
    // The two children are the screen and one dialog; a second refusal that stacked another dialog
    // would make three.
    EXPECT_EQ(nextScene->getChildrenCount(), 2u);

    // Its only way on is the title screen, through a fade, with the event model cleared.
    stage_.advance(0.7);
    stage_.tap(centreOf(dialog->getMainButton()));
    // The 0.7 seconds above let the dialog settle before its button is tapped; this half second
    // gives the fade time to reach the title scene.
    stage_.advance(0.5);
    EXPECT_EQ(titles_, 1);
    EXPECT_EQ(eventModelClears_, 1);
    EXPECT_EQ(stage_.runningScene(), titleScene_.get());
}

TEST_F(AndroidLayerTest, OverDateIsNeverShownOnTheFirstChangeButIsWhenTheServerDateMoves) {
    UserModel::getInstance()->setLastCommDate("2026-12-22");
    RefPtr<RecordingScreen> second = RecordingScreen::create();
    RefPtr<Scene> secondScene = sceneWith(second);
    // No earlier date has been recorded at this point, so the first change stores the server date
    // and has nothing to compare it with.
    screen_->goToNextScene(secondScene);
    stage_.step();
    ASSERT_EQ(stage_.runningScene(), secondScene.get());
    EXPECT_EQ(AndroidLayer::getBeforeDate(), "2026-12-22");

    // Same date: the change goes through.
    RefPtr<RecordingScreen> third = RecordingScreen::create();
    RefPtr<Scene> thirdScene = sceneWith(third);
    second->goToNextScene(thirdScene);
    stage_.step();
    ASSERT_EQ(stage_.runningScene(), thirdScene.get());

    // The stored date is still the 22nd, so a server date of the 23rd no longer matches and the
    // change is refused.
    UserModel::getInstance()->setLastCommDate("2026-12-23");
    third->goToNextScene(sceneWith(RecordingScreen::create()));
    stage_.step();
    EXPECT_EQ(stage_.runningScene(), thirdScene.get());
    ASSERT_NE(returnTitleDialog(), nullptr);
    EXPECT_EQ(returnTitleDialog()->getMessage(), LocalizedString::getLocalizedString("MESSAGE_OVERDATE"));

    // Without the check a screen always changes.
    RefPtr<Scene> unchecked = sceneWith(RecordingScreen::create());
    UserModel::getInstance()->setLastCommDate("2026-12-24");
    // Passing false skips the check altogether: the date has moved once more and a refusal dialog
    // is standing on the current scene, yet the new scene takes over.
    third->goToNextScene(unchecked, false);
    stage_.step();
    EXPECT_EQ(stage_.runningScene(), unchecked.get());
}

TEST_F(AndroidLayerTest, BackKeyDoesNothingWhileBusyAndAsksForTheFinishScreenOtherwise) {
    LoadingLayer::showLoadingLayer(true);
    // The press is dropped while loading, not kept for later: after the layer is hidden, the next
    // press brings the count to one, not two.
    stage_.pressBack();
    EXPECT_EQ(host_->countOf("showFinishScreen"), 0u);
    LoadingLayer::hideLoadingLayer();

    stage_.pressBack();
    EXPECT_EQ(host_->countOf("showFinishScreen"), 1u);
    // The host's answer is acted on in the following frame, hence the step before the event list
    // is read.
    host::callBackMetapsAppFinish();
    stage_.step();
    EXPECT_EQ(screen_->events, (std::vector<std::string>{"endGame"}));
}

// What a screen's option menu offers the base: the menu key opens it.
class RecordingOptionLayer : public Layer, public OptionMenuLayer {
public:
    void openMenu() override { ++opened; }
    int opened = 0;
};

TEST_F(AndroidLayerTest, MenuKeyOpensTheOptionMenuWhenTheScreenHasOne) {
    // With no option layer set, the key must simply do no harm. This press comes before the option
    // layer exists, so two of the three presses are counted.
    stage_.pressMenu();
    RefPtr<RecordingOptionLayer> option = makeRef<RecordingOptionLayer>();
    // makeRef constructs the layer without initialising it, and this class has no create of its
    // own, so init is called by hand.
    ASSERT_TRUE(option->init());
    screen_->addChild(option);
    // The screen is given a bare pointer here; the layer stays alive because it is also the
    // screen's child and is held by the local reference.
    screen_->setOptionLayer(option.get());
    stage_.pressMenu();
    stage_.pressMenu();
    EXPECT_EQ(option->opened, 2);
}

TEST_F(AndroidLayerTest, ExitConfirmationWhenTheFinishScreenFailsClosesWithBackAndEndsWithYes) {
    stage_.pressBack();
    // Reports that the host could not show its finish screen, which makes the base ask with a
    // dialog of its own, added under the screen and not under the scene.
    host::callBackErrorShowFullScreen();
    stage_.step();
    auto* dialog = screen_->getChildByTag<YesNoDialogScene>(AndroidLayer::kExitDialogTag);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getZOrder(), AndroidLayer::kExitDialogZ);
    EXPECT_EQ(dialog->getMessage(), LocalizedString::getLocalizedString("MESSAGE_GAME_END"));
    EXPECT_TRUE(screen_->isExitDialogShown());
    EXPECT_FALSE(screen_->menu->isEnabled());

    // With the confirmation up, back closes it instead of asking the host again, so the count
    // below stays at one.
    stage_.pressBack();
    EXPECT_EQ(screen_->getChildByTag(AndroidLayer::kExitDialogTag), nullptr);
    EXPECT_FALSE(screen_->isExitDialogShown());
    EXPECT_TRUE(screen_->menu->isEnabled());
    EXPECT_EQ(host_->countOf("showFinishScreen"), 1u);

    struct Case {
        bool yes;
        std::vector<std::string> events;
    };
    // No closes the dialog and leaves the event list empty; yes must produce exactly one endGame.
    // The yes row stands last, since the state of its dialog after the tap is not examined.
    const Case kCases[] = {{false, {}}, {true, {"endGame"}}};
    for (const Case& c : kCases) {
        // Starts each row with an empty list so that the comparison sees this row's events alone.
        screen_->events.clear();
        stage_.pressBack();
        host::callBackErrorShowFullScreen();
        stage_.step();
        auto* question = screen_->getChildByTag<YesNoDialogScene>(AndroidLayer::kExitDialogTag);
        ASSERT_NE(question, nullptr);
        stage_.advance(0.7);
        stage_.tap(centreOf(c.yes ? question->getYesButton() : question->getNoButton()));
        EXPECT_EQ(screen_->events, c.events);
        if (!c.yes) {
            EXPECT_EQ(screen_->getChildByTag(AndroidLayer::kExitDialogTag), nullptr);
            EXPECT_TRUE(screen_->menu->isEnabled());
            EXPECT_FALSE(screen_->isExitDialogShown());
        }
    }
}

TEST_F(AndroidLayerTest, ExitConfirmationAskedAgainWhileTheLastOneShrinksAwayIsTheOneBackCloses) {
    stage_.pressBack();
    host::callBackErrorShowFullScreen();
    stage_.step();
    auto* first = screen_->getChildByTag<YesNoDialogScene>(AndroidLayer::kExitDialogTag);
    ASSERT_NE(first, nullptr);
    stage_.advance(0.7);
    stage_.tap(centreOf(first->getCloseButton()));
    // The flag drops at the tap, before the closing animation has ended, and that is what allows
    // the question to be asked again straight away.
    EXPECT_FALSE(screen_->isExitDialogShown());

    // Asked again before the closed one has shrunk away.
    stage_.pressBack();
    host::callBackErrorShowFullScreen();
    stage_.step();
    ASSERT_TRUE(screen_->isExitDialogShown());
    stage_.pressBack();
    // Nothing may be left under the tag, neither the new dialog nor the one that was still
    // shrinking. A lookup that found the old dialog first would close the wrong one and keep the
    // screen blocked.
    EXPECT_EQ(screen_->getChildByTag(AndroidLayer::kExitDialogTag), nullptr);
    EXPECT_FALSE(screen_->isExitDialogShown());
    EXPECT_TRUE(screen_->menu->isEnabled());
}

TEST_F(AndroidLayerTest, ComingBackLateTimesOutOnEveryScreenAndRefreshesPearlsWhereTheScreenAllows) {
    UserModel::getInstance()->setGameUserId("4242");
    host_->scriptServerAnswer(R"([{"key":"header","value":0},{"key":"detail","value":"57"},)"
                              R"({"key":"date","value":"2026-12-22"}])");
    // The text carries the seconds spent away: 601 is over the limit of 600, so the timeout dialog
    // is expected along with the pearl request.
    NotificationCenter::getInstance()->postNotification("applicationDidBecomeActive",
                                                        String::create("601.000000"));
    stage_.advance(0.1);
    ASSERT_NE(returnTitleDialog(), nullptr);
    ASSERT_EQ(host_->countOf("postServer"), 1u);
    const host::testing::HostCall request = host_->callsOf("postServer").front();
    // Argument 1 of the recorded call is the path and argument 2 the body, which must name the
    // user set above.
    EXPECT_EQ(request.arguments.at(1), AndroidLayer::kGetPearlPath);
    EXPECT_NE(request.arguments.at(2).find("\"uid\""), std::string::npos);
    EXPECT_NE(request.arguments.at(2).find("4242"), std::string::npos);
    EXPECT_EQ(screen_->events, (std::vector<std::string>{"foreground"}));

    // A title screen skips the refresh but still times out.
    RefPtr<TitleScene> title = TitleScene::create();
    stage_.run(sceneWith(title));
    NotificationCenter::getInstance()->postNotification("applicationDidBecomeActive",
                                                        String::create("601.000000"));
    stage_.advance(0.1);
    EXPECT_NE(returnTitleDialog(), nullptr);
    // Still the one request from the first half. The earlier screen is off the stage but held by
    // the fixture, so this also shows that it sends nothing more.
    EXPECT_EQ(host_->countOf("postServer"), 1u);
    EXPECT_EQ(title->events, (std::vector<std::string>{"foreground"}));
}

TEST_F(AndroidLayerTest, NetworkErrorButtonClosesItsDialogAtOnceAndAsksForThePearlsAgain) {
    // Built by hand with the screen as target and the base's handler as callback, so the test
    // needs no failing request to reach the button.
    RefPtr<SingleButtonDialogScene> dialog =
        SingleButtonDialogScene::create(LocalizedString::getLocalizedString("MESSAGE_FAIL_CONECTION"),
                                        screen_.get(), &AndroidLayer::networkErrorDialogButton_Tapped);
    // The children are disabled before the dialog is added; in the other order the dialog would be
    // disabled with them and could not take the tap.
    LayerUtill::setEnableChildLayers(screen_, false);
    screen_->addChild(dialog, 100, AndroidLayer::kNetworkErrorDialogTag);
    stage_.advance(0.7);
    stage_.tap(centreOf(dialog->getMainButton()));
    // Read with no frame in between, so the dialog must be removed and the menu enabled within the
    // tap itself. The request is looked for after the next step.
    EXPECT_EQ(screen_->getChildByTag(AndroidLayer::kNetworkErrorDialogTag), nullptr);
    EXPECT_TRUE(screen_->menu->isEnabled());
    stage_.step();
    ASSERT_EQ(host_->countOf("postServer"), 1u);
    EXPECT_EQ(host_->callsOf("postServer")[0].arguments.at(1), AndroidLayer::kGetPearlPath);
}

TEST_F(AndroidLayerTest, PearlRefreshTakesTheCountFromTheAnswerAndKeepsItOnAGarbledOne) {
    struct Case {
        const char* answer;
        int pearls;
    };
    // The count may be the detail itself or its pearl entry, as text or as a number. Text that is
    // no number, a missing pearl entry or a header other than 0 leaves the count at 9; the last
    // row has a good "57" but is refused for its header of 1.
    const Case kCases[] = {
        // The development server's answer: the count alone, as text.
        {R"([{"key":"header","value":0},{"key":"detail","value":"56"}])", 56},
        {R"([{"key":"header","value":0},{"key":"detail","value":55}])", 55},
        {R"([{"key":"header","value":0},{"key":"detail","value":"garbled"}])", 9},
        {R"([{"key":"header","value":0},{"key":"detail","value":{"pearl":"57"}}])", 57},
        {R"([{"key":"header","value":0},{"key":"detail","value":{"pearl":58}}])", 58},
        {R"([{"key":"header","value":0},{"key":"detail","value":{"pearl":"none"}}])", 9},
        {R"([{"key":"header","value":0},{"key":"detail","value":{"milk":"3"}}])", 9},
        {R"([{"key":"header","value":1},{"key":"detail","value":{"pearl":"57"}}])", 9},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.answer);
        // No row's answer carries a 9, so finding 9 afterwards means the old count was kept.
        UserModel::getInstance()->setPeal(9);
        screen_->events.clear();
        host_->scriptServerAnswer(c.answer);
        NotificationCenter::getInstance()->postNotification("applicationDidBecomeActive",
                                                            String::create("1.000000"));
        stage_.advance(0.1);
        EXPECT_EQ(UserModel::getInstance()->getPeal(), c.pearls);
        EXPECT_EQ(screen_->events, (std::vector<std::string>{"foreground"}));
    }
}

TEST_F(AndroidLayerTest, TurningRelaysTheScreenOutUnlessItHoldsStillOrIsLocked) {
    // Sets the frame and the design size to the new shape before posting, because the screen is to
    // find the new size when it hears the notification.
    auto turn = [this](float width, float height) {
        stage_.director().getOpenGLView()->setFrameSize(width, height);
        stage_.director().getOpenGLView()->setDesignResolutionSize(width, height, ResolutionPolicy::ShowAll);
        NotificationCenter::getInstance()->postNotification(AndroidLayer::kOrientationChanged);
    };
    turn(960, 640);
    EXPECT_EQ(screen_->events, (std::vector<std::string>{"landscape", "animation"}));
    EXPECT_TRUE(screen_->isLandscape());
    EXPECT_EQ(screen_->getContentSize().width, 960);

    screen_->events.clear();
    screen_->setRotationFlag(false);
    turn(640, 960);
    EXPECT_TRUE(screen_->events.empty());
    EXPECT_TRUE(screen_->getRotatedInStopFlag());
    screen_->setRotationFlag(true);
    // A turn missed while rotation was held off stays on record when rotation is allowed again; it
    // is cleared by the next call that holds rotation off.
    EXPECT_TRUE(screen_->getRotatedInStopFlag());
    screen_->setRotationFlag(false);
    EXPECT_FALSE(screen_->getRotatedInStopFlag());
    screen_->setRotationFlag(true);

    screen_->setOrientationLocked(true);
    turn(960, 640);
    EXPECT_TRUE(screen_->events.empty());
    screen_->setOrientationLocked(false);

    // A screen pushed away lays itself out again when it comes back.
    RefPtr<Scene> above = Scene::create();
    stage_.director().pushScene(above);
    stage_.step();
    turn(640, 960);
    EXPECT_TRUE(screen_->events.empty());
    stage_.director().popScene();
    stage_.step();
    // Coming back gives one layout for the present shape and no animation, unlike a turn while on
    // stage.
    EXPECT_EQ(screen_->events, (std::vector<std::string>{"portrait"}));
}

} // namespace
