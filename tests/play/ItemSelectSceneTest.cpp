// The item selection before a single play, on the Stage with scripted server answers: the four
// slots, their locks and stored selection, the totals, the rare offer, the play button's paths and
// the start request's answers.
#include "PlayFixture.h"

#include "app/kit/SelectToggle.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/ui/MenuItem.h"
#include "net/JsonConverter.h"
#include "net/TransferDataModel.h"
#include "play/ItemSelectScene.h"
#include "play/RareItemDialog.h"
#include "play/RareItemModel.h"
#include "play/ResultModel.h"

#include <cstdio>

namespace playtest {
namespace {

using engine::RefPtr;

// The catalogue as the server sends it: n4, n3, n2, n1 with their levels and prices.
RefPtr<engine::Array> catalogue() {
    // The index in this list is the slot's position: 0 is n4, 1 is n3, 2 is n2 and 3 is n1. Levels
    // and prices are strings, as in the server's JSON. All four together cost 3 + 2 + 2 + 1 = 8
    // pearls, the sum that most totals below start from.
    return JsonConverter::sharedConverter()->arrayFrom(R"([
      {"item_id":"n4","need_lv":"5","pearl_qty":"3","item_name":"Double Bonus","effect_str":"Level bonus x2"},
      {"item_id":"n3","need_lv":"3","pearl_qty":"2","item_name":"Plus Ten","effect_str":"70 seconds"},
      {"item_id":"n2","need_lv":"2","pearl_qty":"2","item_name":"Splash","effect_str":"Splash blocks"},
      {"item_id":"n1","need_lv":"1","pearl_qty":"1","item_name":"Roulette","effect_str":"Three roulettes"}])");
}

class ItemSelectSceneTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // The starting point lets an ordinary start go through: level 12 opens all four slots, 30
        // pearls cover the 8 they cost and there is milk to play with. A test then changes just
        // the value it is about.
        UserModel* user = UserModel::getInstance();
        user->setGameUserId("8");
        user->setItems(catalogue().get());
        user->setLv(12);
        user->setMilk(3);
        user->setPeal(30);
        RareItemModel::getInstance()->clear();
        recordRoutes({"exchange", "shop", "main"});
        // Opening a play only records its setup and yields an empty scene, so no real play runs.
        // The lambda holds this fixture's pointer, which is why TearDown() has to take it out
        // again.
        ItemSelectScene::setPlaySceneFactory([this](const PlaySetup& setup) {
            setups_.push_back(setup);
            return engine::Scene::create();
        });
    }
    void TearDown() override {
        // The factory is static and captured this fixture, so it must not outlive it.
        ItemSelectScene::setPlaySceneFactory({});
        RareItemModel::getInstance()->clear();
        PlayTest::TearDown();
    }
    // Runs a new selection scene and waits until it has come in. The returned pointer owns
    // nothing: the scene keeps the screen alive, so it must not be used once another scene has
    // replaced this one.
    ItemSelectScene* open() {
        auto scene = ItemSelectScene::scene();
        stage_.run(scene);
        stage_.advance(0.6);
        return dynamic_cast<ItemSelectScene*>(scene->getChildren().front().get());
    }
    // Taps the node's middle in world coordinates through the stage, so a disabled or covered
    // button behaves as it would under a finger. On a null node the ASSERT leaves only this helper
    // and the test goes on.
    void tapNode(engine::Node* node) {
        ASSERT_TRUE(node);
        const engine::Size size = node->getContentSize();
        stage_.tap(node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
        settle();
    }
    // 1 stands for selected and 0 for switched off. Call it before open(), so that the screen
    // starts from the stored value.
    static void storeStatus(int position, int status) {
        char key[32];
        std::snprintf(key, sizeof key, "item%d_status", position);
        engine::UserDefault::getInstance()->setIntegerForKey(key, status);
    }
    // Forgets the stored selection and the review prompt's dates.
    static void forgetStore() {
        auto* store = engine::UserDefault::getInstance();
        for (const char* key :
             {"item0_status", "item1_status", "item2_status", "item3_status", "reviewdialog_laterdate",
              "reviewdialog_reviewdate", "reviewdialog_closedate"}) {
            // The keys are deleted and not set to 0, because a stored 0 means switched off while a
            // missing key gives the first visit, where the open items are selected.
            store->deleteValueForKey(key);
        }
    }
    static int storedStatus(int position) {
        char key[32];
        std::snprintf(key, sizeof key, "item%d_status", position);
        // The default of -1 tells a position that was never stored from one stored as switched
        // off.
        return engine::UserDefault::getInstance()->getIntegerForKey(key, -1);
    }

    // One entry for each play that was opened; an empty list means that no start went through.
    std::vector<PlaySetup> setups_;
};

TEST_F(ItemSelectSceneTest, AFirstVisitSelectsEveryUnlockedItemInTheOrderTheSlotsAreMade) {
    struct Case {
        int level;
        const char* useItems;
        int total;
        int lockedPosition; // -1: none
    };
    // The expected text follows the order in which the slots are made, n2, n3, n4, n1, and not
    // their positions. At level 12 the total is 2 + 2 + 3 + 1 = 8; at level 4 n4 drops out and 2 +
    // 2 + 1 = 5 remains.
    const Case kCases[] = {
        {12, "n2,n3,n4,n1", 8, -1},
        // n4 needs level 5: locked, not counted, even stored as selected.
        {4, "n2,n3,n1", 5, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.level);
        host_->clearCalls();
        UserModel::getInstance()->setLv(c.level);
        // Position 0 is n4, stored as selected in both rounds. At level 4 the lock has to win over
        // the stored value.
        storeStatus(0, 1);
        ItemSelectScene* screen = open();
        EXPECT_EQ(screen->getTotalPrice(), c.total);
        // A locked slot has no toggle at all, so callers of toggleAt() must expect null.
        if (c.lockedPosition >= 0) {
            EXPECT_FALSE(screen->toggleAt(c.lockedPosition));
        }
        tapNode(screen->getPlayButton());
        auto body = lastBody("game4/start/");
        EXPECT_EQ(body->valueForKey("use_items"), c.useItems);
        EXPECT_EQ(body->valueForKey("use_items_rare"), "");
        EXPECT_EQ(body->valueForKey("uid"), "8");
        // The request is still unanswered here, and until the answer comes the player may not
        // leave.
        EXPECT_FALSE(screen->isBackAllowed());
        // The refusal ends the request without opening a play. Forgetting the store afterwards
        // makes the next round a first visit again, since a start writes the selection.
        reply(answer(-1));
        forgetStore();
    }
}

TEST_F(ItemSelectSceneTest, TogglesChangeTheTotalAndTheStoredSelectionFollowsTheStart) {
    storeStatus(1, 0); // n3 off since the last play
    ItemSelectScene* screen = open();
    // 8 for all four less the 2 of n3.
    EXPECT_EQ(screen->getTotalPrice(), 6);
    EXPECT_EQ(screen->toggleAt(1)->getSelectedIndex(), 0u);
    tapNode(screen->toggleAt(2)); // n2 off
    tapNode(screen->toggleAt(1)); // n3 on
    EXPECT_EQ(screen->getTotalPrice(), 6);
    // The selection keeps the order of selecting: n2, n4, n1 at first, then n4, n1 without n2, and
    // n3 goes to the end when it is switched on. The total goes from 6 to 4 and back to 6, so the
    // sum alone would not show the exchange.
    EXPECT_EQ(screen->getSelectedItems(), (std::vector<std::string>{"n4", "n1", "n3"}));
    tapNode(screen->toggleAt(0));
    tapNode(screen->toggleAt(3));
    tapNode(screen->toggleAt(1));
    EXPECT_EQ(screen->getTotalPrice(), 0);
    tapNode(screen->getPlayButton());
    // A start without items is allowed: the request still goes out, with an empty list.
    EXPECT_EQ(lastBody("game4/start/")->valueForKey("use_items"), "");
    // The start wrote a 0 for each slot. A slot that was left out would give -1 here.
    for (int position = 0; position < 4; ++position) {
        EXPECT_EQ(storedStatus(position), 0) << position;
    }
}

TEST_F(ItemSelectSceneTest, AStartedPlaySpendsThePearlsAndTheMilkAndOpensThePlay) {
    RareItemModel::getInstance()->setExists(false);
    UserModel* user = UserModel::getInstance();
    user->setReserveMilk(0);
    ItemSelectScene* screen = open();
    tapNode(screen->getPlayButton());
    // The server's totals agree with the price of the selection: 30 - 8 = 22 pearls, and one milk
    // less than the 3 from SetUp().
    reply(answer(0, R"({"milk":"2","reserve_milk":"0","pearl":"22"})"));
    EXPECT_EQ(user->getPeal(), 22);
    EXPECT_EQ(user->getUsedPearl(), 8);
    EXPECT_EQ(user->getMilk(), 2);
    EXPECT_FALSE(user->getIsVsMode());
    // Stops the test here if no play was opened, since the lines below read the first entry.
    ASSERT_EQ(setups_.size(), 1u);
    EXPECT_FALSE(setups_[0].versus);
    EXPECT_EQ(setups_[0].normalItems, "n2,n3,n4,n1");
    EXPECT_EQ(setups_[0].rareItems, "");
    EXPECT_EQ(ResultModel::getInstance()->getUseItemsNormal(), "n2,n3,n4,n1");
}

TEST_F(ItemSelectSceneTest, WithAHeaderTheMilkFliesBeforeThePlayOpens) {
    // The factory has to be there before open(), so that the screen finds a header. It is a bare
    // layer that does nothing with the milk, so only the screen's own part is tested.
    Routes::setLayerFactory("header", [] { return engine::Layer::create(); });
    RefPtr<engine::Ref> observer = engine::makeRef<engine::Ref>();
    RefPtr<engine::Dictionary> request;
    // The observer is just an object to register and remove under. The callback writes to a local
    // variable of this test, so it must be removed before the test ends.
    engine::NotificationCenter::getInstance()->addObserver(
        observer.get(), [&](engine::Ref* object) { request = engine::refCast<engine::Dictionary>(object); },
        ItemSelectScene::kNoticeConsumeMilk);
    ItemSelectScene* screen = open();
    ASSERT_TRUE(screen->getHeader());
    tapNode(screen->getPlayButton());
    reply(answer(0));
    engine::NotificationCenter::getInstance()->removeAllObservers(observer.get());
    ASSERT_TRUE(request);
    // With a header the screen does not open the play itself. It posts the scene along with a
    // height above zero and leaves the rest to whoever listens.
    EXPECT_TRUE(request->get<engine::Scene>("scene"));
    EXPECT_GT(request->get<engine::String>("y")->floatValue(), 0);
    // The header takes the milk itself.
    EXPECT_EQ(UserModel::getInstance()->getMilk(), 3);
}

TEST_F(ItemSelectSceneTest, TheStartsRefusalsTakeTheirPaths) {
    struct Case {
        const char* name;
        std::string body; // empty: the request fails
        const char* route;
        int pearlDialogs;
        int failDialogs;
    };
    // Code 1901 leads to the exchange and 1902 to the short of pearls dialog. Any other refusal is
    // treated like a request that got no answer and shows the general failure dialog.
    const Case kCases[] = {
        {"no milk on the server", answer(1901), "exchange", 0, 0},
        {"no pearls on the server", answer(1902), "", 1, 0},
        {"refused otherwise", answer(-9999), "", 0, 1},
        {"no answer", "", "", 0, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        routesTaken_.clear();
        ItemSelectScene* screen = open();
        tapNode(screen->getPlayButton());
        if (c.body.empty()) {
            failRequest();
        } else {
            reply(c.body);
        }
        // An empty route in the table means that nothing may be opened.
        EXPECT_EQ(routesTaken_, c.route[0] ? std::vector<std::string>{c.route} : std::vector<std::string>{});
        EXPECT_EQ(screen->getChildByTag(ItemSelectScene::kShortPearlDialogTag) != nullptr,
                  c.pearlDialogs == 1);
        // The count takes in both kinds of dialog, so it also proves that the two never show
        // together.
        EXPECT_EQ(SingleButtonDialogScene::countShownDialog(screen), c.pearlDialogs + c.failDialogs);
        // The list is not cleared between rounds, so a play opened in an earlier one would show up
        // here too.
        EXPECT_TRUE(setups_.empty());
        EXPECT_EQ(UserModel::getInstance()->getPeal(), 30);
        EXPECT_EQ(UserModel::getInstance()->getMilk(), 3);
        // The play did not start: the player may leave or try again.
        EXPECT_TRUE(screen->isBackAllowed());
    }
}

TEST_F(ItemSelectSceneTest, TheItemListComesFirstAndItsOfferOpensWithTheScreen) {
    struct Case {
        const char* name;
        std::string body; // empty: the request fails
        bool opens;
        bool offer;
    };
    // Only a good answer opens the screen. An offer whose item_id is empty counts as no offer but
    // does not keep the screen from opening.
    const Case kCases[] = {
        {"an offer",
         answer(
             0,
             R"({"items":[],"rare":[{"item_id":"r1","item_name":"Combo Rush","effect_str":"x","pearl_qty":"4"}]})"),
         true, true},
        {"no offer", answer(0, R"({"items":[],"rare":[]})"), true, false},
        {"an offer without an item", answer(0, R"({"rare":[{"item_id":"","pearl_qty":"4"}]})"), true, false},
        {"refused", answer(-1004), false, false},
        {"no answer", "", false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each round begins on another scene. Otherwise the selection screen of the round before
        // would still be running and a refused list would seem to have opened it.
        runStandIn();
        // A stale offer from the last list never survives a new one.
        RareItemModel::getInstance()->setExists(true);
        RareItemModel::getInstance()->setItem_id("r2");
        bool before = false;
        host_->clearCalls();
        ItemSelectScene::requestAndOpen([&] { before = true; });
        if (c.body.empty()) {
            failRequest();
        } else {
            reply(c.body);
        }
        // The new scene takes over with the next frame, so the running scene is read only after a
        // step.
        stage_.step();
        auto* screen = dynamic_cast<ItemSelectScene*>(stage_.runningScene()->getChildren().front().get());
        EXPECT_EQ(screen != nullptr, c.opens);
        // The callback runs only when the screen is going to open, so a caller can clean up in it
        // without losing its own screen after a refusal.
        EXPECT_EQ(before, c.opens);
        // The screen view is reported once, by whoever opens the screen.
        EXPECT_EQ(host_->countOf("sendView"), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(RareItemModel::getInstance()->existsData(), c.offer);
            EXPECT_EQ(screen->getRareDialog() != nullptr, c.offer);
        } else {
            // After a refusal the old scene stays and carries the one dialog that tells of it.
            EXPECT_EQ(SingleButtonDialogScene::countShownDialog(stage_.runningScene()), 1);
        }
    }
}

TEST_F(ItemSelectSceneTest, TheBackKeyLeavesForTheMainScreenUnlessThePlayIsStarting) {
    ItemSelectScene* screen = open();
    tapNode(screen->getPlayButton());
    // The request has been sent and not answered, so the key must do nothing, even after a full
    // second.
    stage_.pressBack();
    stage_.advance(1.0);
    EXPECT_TRUE(routesTaken_.empty()) << "the start request is on its way";
    reply(answer(-9999));
    // Goes through a copy of the list, because closing the dialog takes it out of the screen's
    // children during the loop. The copied references also keep the nodes alive until the loop
    // ends.
    for (const auto& child : std::vector<RefPtr<engine::Node>>(screen->getChildren())) {
        if (auto* dialog = dynamic_cast<SingleButtonDialogScene*>(child.get())) {
            // Gives the dialog time to finish appearing before its button is tapped.
            stage_.advance(1.0);
            tapNode(dialog->getMainButton());
        }
    }
    stage_.advance(1.0);
    stage_.pressBack();
    // Together with the 0.2 seconds below this brackets the slide: nothing is opened after 0.4
    // seconds, and the main screen is by 0.6.
    stage_.advance(0.4);
    EXPECT_TRUE(routesTaken_.empty()) << "the screen slides out first";
    stage_.advance(0.2);
    EXPECT_EQ(routesTaken_, std::vector<std::string>{"main"});
}

TEST_F(ItemSelectSceneTest, NoMilkNeverAsksTheServer) {
    UserModel::getInstance()->setMilk(0);
    // Without pearls the default selection could not be paid either. The way to the exchange shows
    // that the milk is checked before the pearls.
    UserModel::getInstance()->setPeal(0);
    ItemSelectScene* screen = open();
    tapNode(screen->getPlayButton());
    EXPECT_EQ(postedCount("game4/start/"), 0u);
    EXPECT_EQ(routesTaken_, std::vector<std::string>{"exchange"});
}

TEST_F(ItemSelectSceneTest, ShortOfPearlsShowsTheReviewPromptOrTheShortOfPearlsDialog) {
    struct Case {
        const char* name;
        const char* intervals;
        const char* laterDate;
        bool review;
    };
    // The numbers are days to wait after each kind of answer. A wait of 999 for writed turns the
    // prompt off. In the last case the later answer is one day old and after asks for three, so it
    // is too early to ask again.
    const Case kCases[] = {
        {"never answered", R"({"after":"3","writed":"30","cancel":"7"})", "", true},
        {"switched off", R"({"after":"3","writed":"999","cancel":"7"})", "", false},
        {"asked for later yesterday", R"({"after":"3","writed":"30","cancel":"7"})", "2025-12-31 00:00:00",
         false},
    };
    // The prompt is opened through its route, so the route needs a layer or there would be nothing
    // to show.
    Routes::setLayerFactory("review", [] { return engine::Layer::create(); });
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        forgetStore();
        if (c.laterDate[0]) {
            engine::UserDefault::getInstance()->setStringForKey("reviewdialog_laterdate", c.laterDate);
        }
        UserModel::getInstance()->setReviewIntervals(
            JsonConverter::sharedConverter()->dictionaryFrom(c.intervals).get());
        // One pearl short of the 8 that all four items cost, so the start stops before the server
        // is asked.
        UserModel::getInstance()->setPeal(7);
        ItemSelectScene* screen = open();
        tapNode(screen->getPlayButton());
        EXPECT_EQ(postedCount("game4/start/"), 0u);
        EXPECT_EQ(screen->getChildByTag(ItemSelectScene::kReviewDialogTag) != nullptr, c.review);
        EXPECT_EQ(screen->getChildByTag(ItemSelectScene::kShortPearlDialogTag) != nullptr, !c.review);
        // The screen is disabled under either dialog, so its buttons cannot be tapped through it.
        EXPECT_FALSE(screen->isEnabled());
        // Dates never written count from long ago, once the prompt is on at all.
        EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("reviewdialog_closedate"),
                  std::string(c.name) == "switched off" ? "" : ItemSelectScene::kNeverAnswered);
        // Removing the prompt has to give the screen back to the player, which shows after one
        // more frame.
        if (c.review) {
            screen->removeChildByTag(ItemSelectScene::kReviewDialogTag);
            stage_.step();
            EXPECT_TRUE(screen->isEnabled());
        }
    }
}

TEST_F(ItemSelectSceneTest, DaysSinceADateCountWholeDays) {
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so this is noon on 10 January 2026 in local
    // time. The -1 in tm_isdst leaves it to mktime to find out about summer time.
    local.tm_year = 2026 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 10;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    const std::time_t now = std::mktime(&local);
    struct Case {
        const char* date;
        int days;
    };
    // Counted from noon on the 10th: 11:59:59 hours give 0, exactly 24 hours give 1, and three
    // days and one second give 3. A date still to come gives 0 and not a negative number, and so
    // does an empty text, as if the answer had just been given.
    const Case kCases[] = {
        {"2026-01-10 00:00:01", 0},
        {"2026-01-09 12:00:00", 1},
        {"2026-01-07 11:59:59", 3},
        {"2026-01-11 09:00:00", 0},
        {"", 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(ItemSelectScene::daysSince(c.date, now), c.days) << c.date;
    }
}

TEST_F(ItemSelectSceneTest, ARareItemBoughtIsPaidAtOnceAndSentWithEveryStart) {
    RareItemModel* offer = RareItemModel::getInstance();
    offer->setServerData(TransferDataModel::create().get());
    auto list = JsonConverter::sharedConverter()->arrayFrom(answer(
        0,
        R"({"items":[],"rare":[{"item_id":"r2","item_name":"Time Stop","effect_str":"Stops¥nthe clock","pearl_qty":"4"}]})"));
    auto model = TransferDataModel::create();
    model->setData(list.get());
    // Takes the offer out of the rare list of the server's answer, as a real item list would bring
    // it, with the price turned from text into a number.
    offer->takeOffer(model.get());
    ASSERT_TRUE(offer->existsData());
    EXPECT_EQ(offer->getPearl_qty(), 4);

    ItemSelectScene* screen = open();
    ASSERT_TRUE(screen->getRareDialog());
    // While the offer is open the screen beneath it is disabled.
    EXPECT_FALSE(screen->isEnabled());
    EXPECT_EQ(screen->getRareDialog()->getDescription()->getString(), "Stops\nthe clock");
    tapNode(screen->getRareDialog()->getUseButton());
    EXPECT_FALSE(screen->getRareDialog());
    EXPECT_TRUE(screen->isEnabled());
    EXPECT_TRUE(offer->getUsed());
    // Paid on the tap and not with the start: 30 - 4 = 26. The 4 are also added to the pearls
    // used.
    EXPECT_EQ(UserModel::getInstance()->getPeal(), 26);
    EXPECT_EQ(UserModel::getInstance()->getUsedPearl(), 4);

    tapNode(screen->getPlayButton());
    EXPECT_EQ(lastBody("game4/start/")->valueForKey("use_items_rare"), "r2");
    failRequest();
    // A failed start keeps the bought item and its payment; the next tap sends it again.
    for (const auto& child : std::vector<RefPtr<engine::Node>>(screen->getChildren())) {
        if (auto* dialog = dynamic_cast<SingleButtonDialogScene*>(child.get())) {
            stage_.advance(1.0);
            tapNode(dialog->getMainButton());
        }
    }
    stage_.advance(1.0);
    EXPECT_EQ(UserModel::getInstance()->getPeal(), 26);
    tapNode(screen->getPlayButton());
    // Two posts, the failed one and the new try. Both carry r2, although it was paid for only
    // once.
    EXPECT_EQ(postedCount("game4/start/"), 2u);
    EXPECT_EQ(lastBody("game4/start/")->valueForKey("use_items_rare"), "r2");
    reply(answer(0));
    ASSERT_EQ(setups_.size(), 1u);
    EXPECT_EQ(setups_[0].rareItems, "r2");
    // The 4 for the rare item and the 8 for the four ordinary ones.
    EXPECT_EQ(UserModel::getInstance()->getUsedPearl(), 12);
}

TEST_F(ItemSelectSceneTest, ARareItemTooDearShowsTheShortOfPearlsDialogOverTheOffer) {
    RareItemModel* offer = RareItemModel::getInstance();
    offer->setExists(true);
    offer->setItem_id("r1");
    // Dearer than the 30 pearls the user has.
    offer->setPearl_qty(40);
    ItemSelectScene* screen = open();
    RareItemDialog* dialog = screen->getRareDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getItemPicture(), "RareItem_ExtentionCombo.png");
    tapNode(dialog->getUseButton());
    // The dialog hangs on the offer and not on the screen, so the offer stays open beneath it,
    // unpaid and unused.
    EXPECT_TRUE(dialog->getChildByTag(RareItemDialog::kShortPearlDialogTag));
    EXPECT_FALSE(offer->getUsed());
    EXPECT_EQ(UserModel::getInstance()->getPeal(), 30);
    // The back key closes the offer.
    dialog->removeChildByTag(RareItemDialog::kShortPearlDialogTag);
    stage_.pressBack();
    EXPECT_FALSE(screen->getRareDialog());
    EXPECT_TRUE(screen->isEnabled());
}

} // namespace
} // namespace playtest
