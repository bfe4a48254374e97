// The main screen's rules on the Stage: rank marks, the first screen's tab, the versus groups, the
// event bar, the milk button's life from active to served and back, and the guest's sign-in dialog.

#include "ScreensFixture.h"

#include "engine/scene/Label.h"
#include "model/PlimTimeSpeite.h"
#include "net/JsonConverter.h"
#include "screens/BackTitleDialog.h"
#include "screens/MainSceneLists.h"

#include <cmath>
#include <functional>

using namespace engine;
using namespace screens_testing;

namespace {

// Parses test data with the same converter the app uses, so a literal reaches a model as the app's
// own Dictionary and Array types. The ids and numbers in the literals below are mostly quoted
// strings, and the models have to turn them into integers where they compare them.
RefPtr<Dictionary> dictionaryOf(const std::string& json) {
    return JsonConverter::sharedConverter()->dictionaryFrom(json);
}
RefPtr<Array> arrayOf(const std::string& json) {
    return JsonConverter::sharedConverter()->arrayFrom(json);
}

// Each test first fills the models and only then opens the screen, because the lists are built
// from what the models hold at that moment. The pointer openMain returns is borrowed from the
// running scene, so after another openMain it must be fetched anew.
class MainSceneTest : public StageTest {
protected:
    MainScene* openMain() {
        stage_.run(MainScene::scene());
        stage_.advance(0.6);
        return runningScreen<MainScene>();
    }
};

// One digit gives 0.8 and each further digit takes off 0.1, down to a floor of 0.4 at five digits:
// 123 has three, so 0.6. Seven digits stay at 0.4, and rank 0 gets the smallest scale although it
// is written with one digit.
TEST_F(MainSceneTest, RankMarksScaleByDigits) {
    struct Case {
        int rank;
        float scale;
    };
    for (const Case& c : {Case{0, 0.4f}, Case{4, 0.8f}, Case{12, 0.7f}, Case{123, 0.6f}, Case{1234, 0.5f},
                          Case{12345, 0.4f}, Case{1234567, 0.4f}}) {
        EXPECT_FLOAT_EQ(MainScene::SingleScrollContents::rankNumberScale(c.rank), c.scale) << c.rank;
    }
}

// The order of the three openings is the test. The fixture's resetGame clears the first-screen
// mark, so the first opening counts as the first and shows the versus tab, the second shows the
// single tab, and the versus mode set on the user then brings the versus tab back.
TEST_F(MainSceneTest, TheFirstMainScreenOpensOnTheVersusTabAndLaterOnesOnTheSingleTab) {
    setPlayer(true, 5, 0, 300, 0);
    EXPECT_TRUE(openMain()->isVsTabSelected());
    EXPECT_TRUE(openMain()->isSingleTabSelected());
    UserModel::getInstance()->setIsVsMode(true);
    EXPECT_TRUE(openMain()->isVsTabSelected());
}

TEST_F(MainSceneTest, AFriendsMatchIsFoundInAnyGroup) {
    VsModel* vs = VsModel::getInstance();
    // Opponent 3 is the second entry of its group, so the search must look past the first match in
    // a group as well as past the first group. Opponent 9 is in no group and gives -1.
    vs->setSituations(dictionaryOf(R"({"your turn":[{"opponent_uid":"2","vsid":"11"}],
        "you lose":[{"opponent_uid":"5","vsid":"14"},{"opponent_uid":"3","vsid":"15"}]})"));
    EXPECT_EQ(vs->findVsidWithOpponent(2), 11);
    EXPECT_EQ(vs->findVsidWithOpponent(5), 14);
    EXPECT_EQ(vs->findVsidWithOpponent(3), 15);
    EXPECT_EQ(vs->findVsidWithOpponent(9), -1);
}

TEST_F(MainSceneTest, TheVersusListShowsGroupsInTheServersOrderWithAHeadlineForUnknownOnes) {
    setPlayer(false, 5, 0, 300, 0);
    // The empty "draw" group must leave no headline behind, and the "time out" match has neither
    // name nor time but still gets its button.
    VsModel::getInstance()->setSituations(dictionaryOf(R"({"their turn":[{"opponent_uid":"2","vsid":"1",
        "opponent_name":"Ben","time_ago":"3h ago"}],"draw":[],"time out":[{"opponent_uid":"3","vsid":"2"}]})"));
    MainScene* main = openMain();
    EXPECT_EQ(main->getVsList()->getGroups(), (std::vector<std::string>{"their turn", "time out"}));
    EXPECT_EQ(main->getVsList()->getStatusButtons().size(), 2u);
    EXPECT_EQ(main->getVsList()->getNoMatchPicture(), nullptr);
    // "time out" has no headline of its own and falls back to the game over picture. The names are
    // compared exactly, including the differing case of their first letter.
    EXPECT_EQ(MainScene::VsScrollContents::headlineFor("time out"), "headline_GameOver.png");
    EXPECT_EQ(MainScene::VsScrollContents::headlineFor("you win"), "Headline_YouWin.png");
}

TEST_F(MainSceneTest, NoMatchesShowTheButtonsAndThePictureInstead) {
    setPlayer(false, 5, 0, 300, 0);
    MainScene* main = openMain();
    // No situations are set here, so the list sees the state the fixture's reset left in VsModel.
    EXPECT_TRUE(main->getVsList()->getGroups().empty());
    EXPECT_NE(main->getVsList()->getNoMatchPicture(), nullptr);
    EXPECT_NE(main->getVsList()->getRandomButton(), nullptr);
    EXPECT_NE(main->getVsList()->getFriendButton(), nullptr);
}

TEST_F(MainSceneTest, TheEventBarShowsOnlyWithNameAndBothDates) {
    setPlayer(false, 5, 0, 300, 0);
    struct Case {
        const char *name, *start, *end;
        bool bar;
    };
    // Each failing case blanks one of the three values, which shows that no two of them are
    // enough. The event is set before openMain, so every pass builds its list from the new values.
    for (const Case& c :
         {Case{"Cup", "2026-12-01", "2026-12-31", true}, Case{"", "2026-12-01", "2026-12-31", false},
          Case{"Cup", "", "2026-12-31", false}, Case{"Cup", "2026-12-01", "", false}}) {
        EventModel::getInstance()->setName(c.name);
        EventModel::getInstance()->setStartDate(c.start);
        EventModel::getInstance()->setEndDate(c.end);
        MainScene* main = openMain();
        EXPECT_EQ(main->getVsList()->getEventBar() != nullptr, c.bar) << c.name << c.start << c.end;
        // The picture and the bar exclude each other: exactly one of them exists in every case.
        EXPECT_EQ(main->getVsList()->getNoEventPicture() != nullptr, !c.bar);
        if (c.bar) {
            // The label holds only the end date as month and day, so 2026-12-31 becomes 12/31. The
            // space before 12 also ends the hex escape, which would otherwise take in the digits
            // after it.
            EXPECT_EQ(main->getVsList()->getEventLabel()->getString(), " \xEF\xBD\x9E 12/31");
        }
    }
}

TEST_F(MainSceneTest, AMilkButtonGoesFromActiveToServedAndBackWhenTheWaitEnds) {
    setPlayer(false, 5, 0, 300, 0);
    UserModel::getInstance()->setUid(1);
    // Row 0 is the player, with uid 1 and fid 100001 as in setPlayer, and gets no button. Rows 1
    // and 2 differ in plim, the wait left: 0 means milk can be sent now, 2 means it cannot yet.
    UserModel::getInstance()->setRanking(
        arrayOf(R"([{"uid":"1","fid":"100001","name":"Aiko","score":"900","plim":"0"},
        {"uid":"2","fid":"100002","name":"Ben","score":"0","plim":"0"},
        {"uid":"3","fid":"100003","name":"Chloe","score":"12345","plim":"2"}])"));
    MainScene* main = openMain();
    auto* list = main->getRankingList();
    EXPECT_EQ(list->getMilkButton(0), nullptr);
    ASSERT_NE(list->getMilkButton(1), nullptr);
    Array* ranking = UserModel::getInstance()->getRanking();
    // isCanPresent is not in the JSON above; it is worked out from plim and written into the
    // model's own rows, which is why the test reads it there.
    EXPECT_EQ(ranking->at<Dictionary>(1)->valueForKey("isCanPresent"), "1");
    EXPECT_EQ(ranking->at<Dictionary>(2)->valueForKey("isCanPresent"), "0");

    // An inactive button shows the wait and sends nothing.
    main->sendMilkButtonTapped(list->getMilkButton(2));
    stage_.step();
    EXPECT_EQ(host_->countOf("postServer"), 0u);
    EXPECT_TRUE(list->getCountdown(2)->isVisible());
    // The countdown shown by the tap hides by itself, and 3.1 is enough time for that.
    stage_.advance(3.1);
    EXPECT_FALSE(list->getCountdown(2)->isVisible());

    // Sending: the answer makes the wait an hour.
    host_->scriptServerAnswer(
        R"([{"key":"header","value":0},{"key":"detail","value":{}},{"key":"date","value":"2026-12-24"}])");
    // The answer has to be scripted before the tap, as the tap sends the request.
    main->sendMilkButtonTapped(list->getMilkButton(1));
    stage_.advance(0.1);
    EXPECT_EQ(ranking->at<Dictionary>(1)->valueForKey("plim"), "3600");
    EXPECT_EQ(ranking->at<Dictionary>(1)->valueForKey("isCanPresent"), "0");
    // The second tap finds the button inactive, so it brings up the countdown, whose text is
    // minutes and seconds: 3600 reads 60:00.
    main->sendMilkButtonTapped(list->getMilkButton(1));
    auto* time = dynamic_cast<Label*>(list->getCountdown(1)->getChildByName("time"));
    EXPECT_EQ(time->getString(), "60:00");

    // The clock counts the wait down; at 0 the button is active again.
    StaminaManager::sharedInstance()->updataPlimTime(3599);
    EXPECT_EQ(time->getString(), "00:01");
    StaminaManager::sharedInstance()->updataPlimTime(1);
    EXPECT_EQ(ranking->at<Dictionary>(1)->valueForKey("isCanPresent"), "1");
    EXPECT_EQ(ranking->at<Dictionary>(2)->valueForKey("isCanPresent"), "1");
}

} // namespace

namespace {

// Takes two opposite corners to world space and sorts them with min and abs, so scaling or
// mirroring by a parent still gives a box with positive size. It fits nodes turned by quarter
// turns only; at other angles two corners do not span the node.
Rect worldBox(const Node& node) {
    const Size size = node.getContentSize();
    const Vec2 a = node.convertToWorldSpace({0, 0});
    const Vec2 b = node.convertToWorldSpace({size.width, size.height});
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// The guest's sign-in dialog in each phone shape, after a caller set its own font size: every
// text and button inside the window, the message in the panel's upper part, the two sign-in
// buttons apart and big enough to hit, the close cross on the panel's upper right corner.
TEST_F(MainSceneTest, TheSignInDialogKeepsItsPartsApartAndInsideTheWindow) {
    for (Size window : {Size(640, 960), Size(640, 1136), Size(960, 640), Size(1136, 640), Size(960, 540)}) {
        SCOPED_TRACE(std::to_string(int(window.width)) + "x" + std::to_string(int(window.height)));
        // Frame and design size are equal, so one design unit is one window unit and the bounds
        // below can be compared with the window directly.
        stage_.director().getOpenGLView()->setFrameSize(window.width, window.height);
        stage_.director().getOpenGLView()->setDesignResolutionSize(window.width, window.height,
                                                                   ResolutionPolicy::ShowAll);
        RefPtr<Scene> scene = Scene::create();
        RefPtr<BackTitleDialog> dialog = BackTitleDialog::create("Sign in to play with your friends!", {});
        ASSERT_NE(dialog, nullptr);
        // The size is changed after create, so the dialog has to lay itself out again for the new
        // text height.
        dialog->setFontSize(32, 3);
        scene->addChild(dialog);
        stage_.run(scene);
        stage_.advance(1.0);

        std::vector<const Node*> parts = {dialog->getFacebookButton(), dialog->getGooglePlusButton(),
                                          dialog->getCloseButton()};
        // Collects each label that is itself visible, at any depth. It also goes down through
        // hidden nodes, since only the label's own flag is asked.
        std::function<void(const Node&)> walk = [&](const Node& node) {
            if (dynamic_cast<const Label*>(&node) && node.isVisible()) {
                parts.push_back(&node);
            }
            for (const auto& child : node.getChildren()) {
                walk(*child);
            }
        };
        walk(*dialog);
        // Three entries are the buttons, so at least two labels must have been found; otherwise
        // the loop below would prove nothing about texts.
        EXPECT_GE(parts.size(), 5u);
        for (const Node* part : parts) {
            const Rect box = worldBox(*part);
            EXPECT_TRUE(box.getMinX() >= 0 && box.getMaxX() <= window.width && box.getMinY() >= 0 &&
                        box.getMaxY() <= window.height)
                << "a part at " << box.getMinX() << "," << box.getMinY() << " size " << box.size.width << "x"
                << box.size.height;
        }
        const Rect panel = worldBox(*dialog->getPanel());
        const Rect message = worldBox(*dialog->getMessageLabel());
        // World y grows upwards. With a panel 400 high, the middle of the message must lie more
        // than 60 above the panel's middle.
        EXPECT_GT(message.getMidY(), panel.getMidY() + panel.size.height * 0.15f);
        const Rect facebook = worldBox(*dialog->getFacebookButton());
        const Rect googlePlus = worldBox(*dialog->getGooglePlusButton());
        // The order is fixed as well as the gap: the button named first stands to the right of the
        // other, with at least 20 between them.
        EXPECT_GE(facebook.getMinX() - googlePlus.getMaxX(), 20);
        for (const Rect& button : {facebook, googlePlus}) {
            EXPECT_GE(button.size.height, 60);
            EXPECT_LT(button.getMaxY(), message.getMinY());
        }
        EXPECT_TRUE(worldBox(*dialog->getCloseButton()).containsPoint({panel.getMaxX(), panel.getMaxY()}));
    }
    // Returns the view to 640 by 960, since the loop ends on 960 by 540.
    stage_.director().getOpenGLView()->setFrameSize(640, 960);
    stage_.director().getOpenGLView()->setDesignResolutionSize(640, 960, ResolutionPolicy::ShowAll);
}

} // namespace
