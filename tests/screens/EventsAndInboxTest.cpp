// The event rankings, the inbox, the exchange and the ask screen on the Stage with scripted
// server answers: who may be challenged, the title's texts, the friend ranking refused, the
// previous event closed, gifts into milk and reserve, the follow-up questions, the exchange's
// milk, the last candidate, and lists of thousands of rows.

#include "ScreensFixture.h"

#include "app/kit/YesNoDialogScene.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/ui/ScrollView.h"
#include "net/JsonConverter.h"
#include "net/JsonExt.h"
#include "net/TransferDataModel.h"
#include "screens/EventRankingScene.h"
#include "screens/ExchangeScene.h"
#include "screens/HeaderLayer.h"
#include "screens/LaterEventRankingScene.h"
#include "screens/LaterWeekRankingScene.h"
#include "screens/MessageScene.h"
#include "screens/MessageScrollContents.h"
#include "screens/PesterScene.h"
#include "screens/PesterScrollContents.h"
#include "screens/ScrollRows.h"
#include "versus/VersusScreens.h"

using namespace engine;
using namespace screens_testing;

namespace {

// Test rows and messages are written as JSON text and go through the shared JsonConverter, so the
// models under test receive the value objects that converter builds.
RefPtr<Array> arrayOf(const std::string& json) {
    return JsonConverter::sharedConverter()->arrayFrom(json);
}
RefPtr<Dictionary> dictionaryOf(const std::string& json) {
    return JsonConverter::sharedConverter()->dictionaryFrom(json);
}
// Wraps a result in the three key and value pairs the game's answers are made of. The detail is
// pasted in raw, so it must itself be valid JSON. answer(1905) gives a header of 1905 with an
// empty detail, while answer(0, ...) is the accepted form. The fixed date lies inside the event of
// 2026-12-20 to 2026-12-28 that several tests use.
std::string answer(int header, const std::string& detail = "{}") {
    return R"([{"key":"header","value":)" + std::to_string(header) + R"(},{"key":"detail","value":)" +
           detail + R"(},{"key":"date","value":"2026-12-24"}])";
}

// Tests put scripted answers into host_, drive a screen on stage_, then read back what was posted
// to the server. Notices are counted per name in notices_, under the one observer object watcher_.
class EventsAndInboxTest : public StageTest {
protected:
    // The paths the game asked, in order.
    std::vector<std::string> paths() const {
        // The path is the second argument of a postServer call. A call without one still adds an
        // empty entry, so the number and order of requests stay right. host_->clearCalls() starts
        // the list afresh.
        std::vector<std::string> asked;
        for (const auto& call : host_->callsOf("postServer")) {
            asked.push_back(call.arguments.size() > 1 ? call.arguments[1] : "");
        }
        return asked;
    }
    std::string lastBody() const {
        // The emptiness test has to come first, because back() on an empty vector is undefined.
        // The body is the third argument, and a call without one reads as an empty text.
        auto calls = host_->callsOf("postServer");
        return calls.empty() || calls.back().arguments.size() < 3 ? "" : calls.back().arguments[2];
    }
    // Runs the scene and waits 0.6 s before asking which screen is up. The result is a plain
    // pointer that owns nothing, so a test that still needs the screen after it leaves must hold
    // its own RefPtr.
    template <typename T> T* open(RefPtr<Scene> scene) {
        stage_.run(scene);
        stage_.advance(0.6);
        return runningScreen<T>();
    }
    // World ranks 1..count for uids 100+rank, the player (uid 1) at ownRank.
    static RefPtr<Array> worldRows(int count, int ownRank) {
        // The numbers are stored as texts, like those in the scripted server rows. An ownRank of 0
        // matches no row, and a count of 0 gives an empty list to fill by hand.
        RefPtr<Array> rows = Array::create();
        for (int rank = 1; rank <= count; ++rank) {
            RefPtr<Dictionary> row = Dictionary::create();
            row->setString(std::to_string(rank), "rank");
            row->setString(std::to_string(rank == ownRank ? 1 : 100 + rank), "uid");
            row->setString(std::to_string(rank == ownRank ? 100001 : 200000 + rank), "fid");
            row->setString("Player " + std::to_string(rank), "name");
            // Points fall by one per place: rank 1 has 999 and rank 4 has 996. Beyond rank 1000
            // they turn negative, so rank 2500 has -1500.
            row->setString(std::to_string(1000 - rank), "pt");
            row->setString("-1", "vsid");
            rows->addObject(row);
        }
        return rows;
    }
    // Looking up a notice that was never watched or posted adds it with a count of 0, so the
    // answer is 0 and not an error.
    int posted(const std::string& notice) { return notices_[notice]; }
    void watch(const std::string& notice) {
        // The observer captures this fixture, so it must not outlive the test. TearDown takes it
        // away again by the same watcher and name.
        NotificationCenter::getInstance()->addObserver(
            watcher_.get(), [this, notice](Ref*) { ++notices_[notice]; }, notice);
    }
    void TearDown() override {
        // The map's keys double as the list of observers to remove. This runs before the base
        // class's teardown, while the fixture the callbacks point to is still whole.
        for (const auto& [notice, count] : notices_) {
            NotificationCenter::getInstance()->removeObserver(watcher_.get(), notice);
        }
        StageTest::TearDown();
    }

    // It has no behaviour of its own. It serves as the identity under which observers are added
    // and removed.
    RefPtr<Ref> watcher_ = makeRef<Ref>();
    std::map<std::string, int> notices_;
};

// The rule is checked in two passes over the same rows: first with 25 event points, then with
// none. The text helpers for rank and points follow, since they too depend on whether the player
// has points.
TEST_F(EventsAndInboxTest, AWorldRowMayBeChallengedWithinTenPlacesAFriendAMatchOrBeyondTheFirst99) {
    EventModel* event = EventModel::getInstance();
    // The player ranks 50th with points.
    RefPtr<Array> world = worldRows(0, 0);
    struct Case {
        int rank;
        const char* fid;
        const char* vsid;
        bool challenge;
    };
    // With the player at 50, rank 40 is exactly ten places off and may be challenged, while 39 may
    // not. The second rank 39 passes because fid 300 is in the friend list, and the second rank 20
    // because it already has match 77. Ranks 99 and 100 pass although they are far more than ten
    // places away. The last row is the player and never passes.
    const Case cases[] = {{39, "9001", "-1", false}, {40, "9002", "-1", true},   {39, "300", "-1", true},
                          {20, "9003", "-1", false}, {20, "9004", "77", true},   {99, "9005", "-1", true},
                          {100, "9006", "-1", true}, {50, "100001", "-1", false}};
    for (const Case& c : cases) {
        RefPtr<Dictionary> row = Dictionary::create();
        row->setString(std::to_string(c.rank), "rank");
        // The player's row needs uid 1. The others get 500 plus their rank, so the two rows of
        // rank 39 share uid 539 and the two of rank 20 share 520. The checks below therefore go by
        // position and not by uid.
        row->setString(c.rank == 50 && std::string(c.fid) == "100001" ? "1" : std::to_string(500 + c.rank),
                       "uid");
        row->setString(c.fid, "fid");
        row->setString(c.vsid, "vsid");
        world->addObject(row);
    }
    event->setWorldRanking(world);
    event->setFriendRanking(
        arrayOf(R"([{"uid":"7","fid":"300","rank":"1"},{"uid":"1","fid":"100001","rank":"2"}])"));
    // Rank and points are set before the marks are made, because the expected marks depend on
    // both.
    event->setSelfWorldRank(50);
    event->setSelfPoint(25);
    event->appendFriendItem();
    event->appendPlayVersusItem(1);
    // Compares by index, which also relies on the marking pass leaving the rows in the order they
    // were added.
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const Dictionary* row = event->getWorldRanking()->at<Dictionary>(index);
        EXPECT_EQ(JsonExt::boolValue(row->objectForKey("play_vs")), cases[index].challenge)
            << "rank " << cases[index].rank << " fid " << cases[index].fid;
    }
    // In the friend list everybody but the player.
    EXPECT_TRUE(JsonExt::boolValue(event->getFriendRanking()->at<Dictionary>(0)->objectForKey("play_vs")));
    EXPECT_FALSE(JsonExt::boolValue(event->getFriendRanking()->at<Dictionary>(1)->objectForKey("play_vs")));

    // Without event points nobody can be challenged, and the title shows "-" and "--".
    event->setSelfPoint(0);
    // The marks are stored in the rows under play_vs, so a second pass has to overwrite the ones
    // set to true above.
    event->appendPlayVersusItem(1);
    for (const auto& element : *event->getWorldRanking()) {
        EXPECT_FALSE(JsonExt::boolValue(refCast<Dictionary>(element.get())->objectForKey("play_vs")));
    }
    // A rank counts only together with points. Rank 50 with no points and 40 points with no rank
    // both give the dash.
    EXPECT_EQ(EventRankingScene::rankText(50, 0), "-");
    EXPECT_EQ(EventRankingScene::rankText(0, 40), "-");
    EXPECT_EQ(EventRankingScene::rankText(1234, 40), "1,234");
    // English places are ordinals, 11th to 13th included.
    for (const auto& [rank, shown] : std::vector<std::pair<int, std::string>>{{1, "1st place"},
                                                                              {2, "2nd place"},
                                                                              {3, "3rd place"},
                                                                              {11, "11th place"},
                                                                              {12, "12th place"},
                                                                              {13, "13th place"},
                                                                              {22, "22nd place"},
                                                                              {101, "101st place"},
                                                                              {1234, "1,234th place"}}) {
        // The suffix cannot follow the last digit alone: 11, 12 and 13 take "th", while 22 and 101
        // take "nd" and "st". 1234 also shows that the thousands separator and the suffix work
        // together.
        EXPECT_EQ(EventRankingScene::rankWithUnit(rank, 40), shown);
    }
    // Without points the dash takes the place of the number and its ordinal suffix, but the unit
    // stays.
    EXPECT_EQ(EventRankingScene::rankWithUnit(5, 0), "- place");
    EXPECT_EQ(EventRankingScene::pointText(0), "-- pt.");
    EXPECT_EQ(EventRankingScene::pointText(12345), "12,345 pt.");
    // Row points arrive as text, so an empty text has to read like "0". The row's unit has no full
    // stop, unlike the title's "pt." above.
    EXPECT_EQ(EventRankingScene::rowPointText("0"), "-- pt");
    EXPECT_EQ(EventRankingScene::rowPointText(""), "-- pt");
    EXPECT_EQ(EventRankingScene::rowPointText("4321"), "4,321 pt");
}

// The model starts with old values in every field checked for a reset, so a reset that skipped one
// would show.
TEST_F(EventsAndInboxTest, ASavedVersusRoundSendsTheRankingsToBeFetchedAgain) {
    EventModel* event = EventModel::getInstance();
    event->setUpdated(true);
    event->setSelfPoint(40);
    event->setSelfFriendRank(3);
    event->setWorldRanking(worldRows(3, 2));
    auto model = TransferDataModel::create();
    model->setData(arrayOf(answer(0, R"({"vsid":"5","event":{"name":"Winter","start_date":"2026-12-20",
        "end_date":"2026-12-28"}})"))
                       .get());
    applyVersusRoundAnswer(model.get());
    // A false updated flag marks the rankings as due for another fetch. The old points, friend
    // rank and world rows go at the same time, so they cannot be shown as current.
    EXPECT_FALSE(event->getUpdated());
    EXPECT_EQ(event->getSelfPoint(), 0);
    EXPECT_EQ(event->getSelfFriendRank(), 0);
    EXPECT_TRUE(event->getWorldRanking()->empty());
    EXPECT_EQ(event->getName(), "Winter");
    // The new event runs from 2026-12-20 to 2026-12-28, and the answer is dated 2026-12-24.
    EXPECT_TRUE(event->isEventPeriod());
}

TEST_F(EventsAndInboxTest, ARefusedFriendRankingStillShowsTheWorldAndAStatusButtonAsksForTheMatch) {
    // After the flag, setPlayer takes milk, reserve, seconds needed per milk and seconds already
    // waited: here full milk, no reserve, 300 s and 0 s.
    setPlayer(false, 5, 0, 300, 0);
    EventModel* event = EventModel::getInstance();
    event->setName("Winter");
    event->setEndDate("2026-12-28");
    auto* screen = open<EventRankingScene>(EventRankingScene::scene());
    ASSERT_NE(screen, nullptr);
    // Forgets whatever opening the screen has sent, so the path list below holds just what
    // updateRanking asks.
    host_->clearCalls();
    // Scripted answers are used up in order. The refusal meets the friend request and the next
    // answer the world request, so swapping the two scripts would test another case.
    host_->scriptServerAnswer(answer(-5000));
    host_->scriptServerAnswer(
        answer(0, R"({"event":{"name":"Winter","start_date":"2026-12-20","end_date":"2026-12-28",
        "self_rank":"3","self_pt":"40","ranking":[{"rank":"1","uid":"9","fid":"900","name":"Nina","pt":"0","vsid":"-1"},
        {"rank":"2","uid":"8","fid":"800","name":"Otto","pt":"55","vsid":"31"},
        {"rank":"3","uid":"1","fid":"100001","name":"Me","pt":"40","vsid":"-1"}]}})"));
    screen->updateRanking();
    stage_.advance(0.2);
    EXPECT_EQ(paths(), (std::vector<std::string>{"event4/getFriendRanking/", "event4/getWorldRanking/"}));
    auto* world = screen->getList(EventRankingScene::World);
    ASSERT_EQ(world->getRowCount(), 3);
    EXPECT_EQ(screen->getList(EventRankingScene::Friends)->getRowCount(), 0);
    // Rows count from 0: the player, uid 1 at rank 3, is in row 2.
    EXPECT_EQ(world->getOwnRow(), 2);
    EXPECT_EQ(world->getPointLabel(0)->getString(), "-- pt");
    EXPECT_EQ(screen->getRankLabel()->getString(), "3rd place");
    EXPECT_EQ(screen->getPointLabel()->getString(), "40 pt.");
    // The end date 2026-12-28 is shortened to month and day.
    EXPECT_EQ(screen->getEndLabel()->getString(), " \xEF\xBD\x9E 12/28");
    // The player's own row offers no match button.
    EXPECT_EQ(world->getStatusButton(2), nullptr);

    // A row with a match asks for that match; one without asks for a new one.
    host_->clearCalls();
    ASSERT_NE(world->getStatusButton(1), nullptr);
    // A failed connection is enough here, because the check is about the path and body sent. It
    // also keeps the ranking on the stage for the second tap.
    host_->scriptServerFailure("down");
    screen->vsStatusButtonTapped(world->getStatusButton(1));
    stage_.advance(0.1);
    ASSERT_FALSE(paths().empty());
    EXPECT_EQ(paths().back(), "vs4/opponentStatus/");
    EXPECT_NE(lastBody().find("\"31\""), std::string::npos);
    ASSERT_NE(shownDialog(), nullptr);
    EXPECT_EQ(shownDialog()->getMessage(), LocalizedString::getLocalizedString("MESSAGE_FAIL_CONECTION"));
    // The failure dialog has to be closed and given time to go before the next row's button is
    // tried.
    press(shownDialog()->getMainButton());
    stage_.advance(0.5);
    host_->clearCalls();
    // Row 0 has vsid -1, which means no match, so the request names an opponent instead of a
    // match.
    ASSERT_NE(world->getStatusButton(0), nullptr);
    host_->scriptServerFailure("down");
    screen->vsStatusButtonTapped(world->getStatusButton(0));
    stage_.advance(0.1);
    ASSERT_FALSE(paths().empty());
    EXPECT_EQ(paths().back(), "vs4/opponent_user/");
    EXPECT_NE(lastBody().find("opponent_uid"), std::string::npos);
}

// Follows the route from last week's ranking to the closed event's ranking and on to the main
// screen. The route depends on the closed event's data in UserModel, which closing the second
// screen clears.
TEST_F(EventsAndInboxTest, ClosingTheClosedEventsRankingForgetsItSoLastWeeksLeadsToTheHub) {
    setPlayer(false, 5, 0, 300, 0);
    UserModel* user = UserModel::getInstance();
    user->setLastWeekRanking(arrayOf(R"([{"rank":"1","fid":"5","name":"A","score":"900"},
        {"rank":"4","fid":"100001","name":"Me","score":"1234567"}])"));
    user->setLaterEventName("Autumn");
    user->setLaterEventEndDate("2026-11-30");
    user->setLaterEventSelfPoint(12);
    user->setLaterEventWorldSelfRank(4);
    user->setLaterEventWorldRanking(worldRows(5, 4));
    EXPECT_STREQ(LaterWeekRankingScene::nextRoute(), "laterEventRanking");

    auto* week = open<LaterWeekRankingScene>(LaterWeekRankingScene::scene());
    ASSERT_NE(week, nullptr);
    auto* fourth = week->getList()->getRow(1);
    // Row index 1 holds rank 4, so the number shown must come from the row's data and not from its
    // position.
    ASSERT_NE(fourth, nullptr);
    auto* number = dynamic_cast<Label*>(fourth->getRankNode());
    ASSERT_NE(number, nullptr) << "rank 4 is a bare number, no medal";
    EXPECT_EQ(number->getString(), "4");
    EXPECT_TRUE(fourth->isOwn());
    EXPECT_FALSE(week->getList()->getRow(0)->isOwn());

    auto* later = open<LaterEventRankingScene>(LaterEventRankingScene::scene());
    ASSERT_NE(later, nullptr);
    // A closed event can no longer be played, so the rule button and the rows' match buttons are
    // absent.
    EXPECT_EQ(later->getRuleButton(), nullptr);
    EXPECT_EQ(later->getList(EventRankingScene::World)->getStatusButton(0), nullptr);
    EXPECT_EQ(later->getRankLabel()->getString(), "4th place");
    press(later->getCloseButton());
    stage_.advance(0.6);
    // From here the test reads UserModel and the running scene, not the later pointer, as that
    // screen has been closed.
    EXPECT_TRUE(user->getLaterEventName().empty());
    EXPECT_TRUE(user->getLaterEventWorldRanking()->empty());
    EXPECT_EQ(user->getLaterEventSelfPoint(), 0);
    EXPECT_STREQ(LaterWeekRankingScene::nextRoute(), "main");
    EXPECT_NE(runningScreen<MainScene>(), nullptr);
}

// creditGift takes milk first and pearls second. Notice counts run on through both gifts, so an
// unchanged count proves that the second one posted nothing.
TEST_F(EventsAndInboxTest, GiftsFillTheMilkToFiveAndTheRestGoesToTheReserve) {
    watch(HeaderLayer::kNoticeRefreshReserveMilk);
    watch(HeaderLayer::kNoticeRefreshPearl);
    setPlayer(false, 4, 3, 300, 120);
    // Milk 4 plus 2 makes 6: five stay as milk and one raises the reserve from 3 to 4. Full milk
    // has nothing to wait for, so the 120 s already elapsed drop to 0.
    MessageScrollContents::creditGift(2, 0);
    UserModel* user = UserModel::getInstance();
    EXPECT_EQ(user->getMilk(), 5);
    EXPECT_EQ(user->getReserveMilk(), 4);
    EXPECT_EQ(user->getElapsedTime(), 0);
    EXPECT_EQ(posted(HeaderLayer::kNoticeRefreshReserveMilk), 1);
    // A gift that fits keeps the time already waited for the next milk.
    setPlayer(false, 2, 3, 300, 120);
    MessageScrollContents::creditGift(1, 7);
    EXPECT_EQ(user->getMilk(), 3);
    EXPECT_EQ(user->getReserveMilk(), 3);
    EXPECT_EQ(user->getElapsedTime(), 120);
    EXPECT_EQ(user->getPeal(), 7);
    // Still 1 from the first gift: 2 plus 1 milk fits below five, so the reserve was neither
    // changed nor announced.
    EXPECT_EQ(posted(HeaderLayer::kNoticeRefreshReserveMilk), 1);
    EXPECT_GE(posted(HeaderLayer::kNoticeRefreshPearl), 1);
}

// The two messages differ in their sender: sid 0 with fid "admin" is the administration, sid 7 a
// friend. Both bring one milk, so the follow-up question can only come from who sent it.
TEST_F(EventsAndInboxTest, AFriendsMilkAsksToSendBackTheAdministrationsDoesNotAndTheLastNoLeaves) {
    setPlayer(false, 1, 0, 300, 0);
    UserModel::getInstance()->setUnread(2);
    auto messages =
        arrayOf(R"([{"mid":"1","sid":"0","type":"1","from":"milk","name":"Team","fid":"admin","note":"hi"},
        {"mid":"2","sid":"7","type":"1","from":"milk","name":"Ben","fid":"300","note":"milk!"}])");
    // Held in a RefPtr because the test asks isLeaving() after the inbox has begun to go.
    RefPtr<MessageScene> inbox(open<MessageScene>(MessageScene::scene(messages)));
    ASSERT_NE(inbox, nullptr);
    auto* list = inbox->getList();
    ASSERT_EQ(list->getMessageCount(), 2);

    host_->scriptServerAnswer(answer(0, R"({"milk_value":"1","pearl_value":"0"})"));
    list->openMessage(0);
    stage_.advance(0.2);
    EXPECT_NE(lastBody().find("\"mid\""), std::string::npos);
    EXPECT_EQ(list->getMessageCount(), 1);
    EXPECT_EQ(UserModel::getInstance()->getMilk(), 2);
    EXPECT_EQ(UserModel::getInstance()->getUnread(), 1);
    EXPECT_EQ(shownDialog(), nullptr) << "the administration's milk asks nothing";

    host_->scriptServerAnswer(answer(0, R"({"milk_value":"1","pearl_value":"0"})"));
    // The list closes up after the first message is removed, so the friend's message is now at
    // index 0 too.
    list->openMessage(0);
    stage_.advance(0.2);
    // The question hangs on the inbox itself under kFollowUpTag, so it is looked up there.
    auto* question = dynamic_cast<YesNoDialogScene*>(inbox->getChildByTag(MessageScene::kFollowUpTag));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getMessage(), LocalizedString::getLocalizedString("MESSAGE_MILK_REPEAT"));
    EXPECT_EQ(list->getMessageCount(), 0);
    host_->clearCalls();
    press(question->getNoButton());
    stage_.advance(1.2);
    EXPECT_TRUE(paths().empty()) << "No sends nothing";
    // The inbox leaves because its last message is gone. The next test shows it staying open while
    // messages remain.
    EXPECT_TRUE(inbox->isLeaving());
}

// Opens messages under a failure, a cap refusal and an acceptance in turn. The message count tells
// whether a message was used up: it stays at 3 for the first two and drops to 2 for the third.
TEST_F(EventsAndInboxTest, ARequestIsThankedCapsChangeNothingAndAFailureKeepsTheMessage) {
    setPlayer(false, 5, 999, 300, 0);
    auto messages =
        arrayOf(R"([{"mid":"1","sid":"7","type":"2","from":"milk_req","name":"Ben","note":"please"},
        {"mid":"2","sid":"0","type":"1","from":"pearl","name":"Team"},
        {"nonsense":"row"}, "not a message"])");
    auto* inbox = open<MessageScene>(MessageScene::scene(messages));
    auto* list = inbox->getList();
    ASSERT_EQ(list->getMessageCount(), 3) << "a row that is no dictionary is left out";

    // No answer means no proof that the gift was credited, so the message must stay to be opened
    // again.
    host_->scriptServerFailure("down");
    list->openMessage(1);
    stage_.advance(0.2);
    EXPECT_EQ(list->getMessageCount(), 3);
    ASSERT_NE(shownDialog(), nullptr);
    shownDialog()->funcClosing();
    stage_.advance(0.1);

    // Header 1905 leads to the pearl cap's text. The message stays in the list, and the reserve
    // keeps its 999.
    host_->scriptServerAnswer(answer(1905));
    list->openMessage(1);
    stage_.advance(0.2);
    ASSERT_NE(shownDialog(), nullptr);
    EXPECT_EQ(shownDialog()->getMessage(), LocalizedString::getLocalizedString("MESSAGE_PERL_CAP"));
    EXPECT_EQ(list->getMessageCount(), 3);
    EXPECT_EQ(UserModel::getInstance()->getReserveMilk(), 999);
    shownDialog()->funcClosing();
    stage_.advance(0.1);

    host_->scriptServerAnswer(answer(0, R"({"milk_value":0,"pearl_value":0})"));
    list->openMessage(0);
    stage_.advance(0.2);
    auto* thanks = dynamic_cast<SingleButtonDialogScene*>(inbox->getChildByTag(MessageScene::kFollowUpTag));
    ASSERT_NE(thanks, nullptr);
    EXPECT_EQ(thanks->getMessage(), LocalizedString::getLocalizedString("MASSAGE_ASSENT_REQUEST"));
    // Guards the check above: if the key had no text and the lookup returned the key itself, both
    // sides would still be equal.
    EXPECT_NE(thanks->getMessage(), "MASSAGE_ASSENT_REQUEST");
    EXPECT_EQ(list->getMessageCount(), 2);
    press(thanks->getMainButton());
    stage_.advance(0.5);
    // Two messages are left, so closing the thanks must not close the inbox.
    EXPECT_FALSE(inbox->isLeaving());
}

TEST_F(EventsAndInboxTest, ThousandsOfMessagesOrRankingRowsKeepOnlyTheRowsNearTheView) {
    setPlayer(false, 5, 0, 300, 0);
    RefPtr<Array> messages = Array::create();
    for (int index = 0; index < 5000; ++index) {
        messages->addObject(dictionaryOf(R"({"mid":")" + std::to_string(index) +
                                         R"(","sid":"7","type":"1","from":"milk","name":"N"})"));
    }
    auto* inbox = open<MessageScene>(MessageScene::scene(messages));
    ASSERT_EQ(inbox->getList()->getMessageCount(), 5000);
    ScrollView* view = inbox->getList()->getView();
    // Relies on ScrollRows being the scroll view's first child. The bound of 16 rows has nothing
    // to do with the 5000 messages, which is what keeps long lists affordable.
    const std::size_t kept = dynamic_cast<ScrollRows*>(view->getChildren().front().get())->keptRows();
    EXPECT_LE(kept, 16u);
    EXPECT_NE(inbox->getList()->getAcceptButton(0), nullptr) << "the inbox opens on its first message";
    // Scrolled to the end: the last rows are there, the first gone.
    view->setContentOffset(Vec2(0, 0));
    // The accept button exists just for rows that are currently kept, so a null button shows that
    // a row was dropped.
    EXPECT_NE(inbox->getList()->getAcceptButton(4999), nullptr);
    EXPECT_EQ(inbox->getList()->getAcceptButton(0), nullptr);

    EventModel* event = EventModel::getInstance();
    event->setName("Winter");
    event->setStartDate("2026-12-20");
    event->setEndDate("2026-12-28");
    event->setSelfPoint(10);
    event->setSelfWorldRank(2500);
    // The player's row lies deep in the list, at index 2499, so the screen has to scroll there
    // when it opens or the row would not be built.
    event->setWorldRanking(worldRows(3000, 2500));
    auto* ranking = open<EventRankingScene>(EventRankingScene::scene());
    auto* world = ranking->getList(EventRankingScene::World);
    EXPECT_LE(world->getRows()->keptRows(), 16u);
    EXPECT_NE(world->getRankMark(2500 - 1), nullptr) << "the own row is scrolled into view";
}

// First the sums are checked through applyExchange alone, with the milk gained and the pearls
// paid. Then the screen is checked at the reserve's cap, where nothing may be sent or paid.
TEST_F(EventsAndInboxTest, AnExchangeFillsTheMilkOrTheReserveAndACapSendsNothing) {
    UserModel* user = UserModel::getInstance();
    struct Case {
        int milk, reserve, elapsed, rate;
        int milkAfter, reserveAfter, elapsedAfter;
    };
    // Full milk sends all 5 to the reserve, 2 to 7. From 0 the 5 fit exactly, and the waiting time
    // still drops to 0. From 3 two fit and three go to the reserve. From 1 a gain of 2 stops at 3,
    // below full, so the 50 s waited are kept.
    for (const Case& c : {Case{5, 2, 0, 5, 5, 7, 0}, Case{0, 2, 200, 5, 5, 2, 0}, Case{3, 0, 10, 5, 5, 3, 0},
                          Case{1, 4, 50, 2, 3, 4, 50}}) {
        setPlayer(false, c.milk, c.reserve, 300, c.elapsed);
        user->setPeal(30);
        ExchangeScene::applyExchange(c.rate, 10);
        EXPECT_EQ(user->getMilk(), c.milkAfter) << c.milk;
        EXPECT_EQ(user->getReserveMilk(), c.reserveAfter) << c.milk;
        EXPECT_EQ(user->getElapsedTime(), c.elapsedAfter) << c.milk;
        EXPECT_EQ(user->getPeal(), 20);
    }

    // At the reserve's cap the question's Yes shows the cap and asks the server nothing.
    setPlayer(false, 5, 998, 300, 0);
    user->setPeal(50);
    // 998 plus 5 would be 1003, past the reserve's 999. The player has 50 pearls for a price of
    // 10, so a lack of pearls cannot be what stops the exchange.
    user->setChangeRate(dictionaryOf(R"({"milk":"5","pearl":"10"})"));
    auto* exchange = open<ExchangeScene>(ExchangeScene::scene());
    ASSERT_NE(exchange, nullptr);
    host_->clearCalls();
    exchange->exchangeButtonTapped(nullptr);
    auto* question = dynamic_cast<YesNoDialogScene*>(exchange->getChildByTag(ExchangeScene::kQuestionTag));
    ASSERT_NE(question, nullptr);
    // The answer is handed to the handler directly, with the Yes button as its sender.
    exchange->exchangeAnswered(question->getYesButton());
    stage_.advance(0.3);
    EXPECT_TRUE(paths().empty());
    ASSERT_NE(exchange->getChildByTag(ExchangeScene::kCapTag), nullptr);
    EXPECT_EQ(user->getPeal(), 50);
    EXPECT_EQ(user->getReserveMilk(), 998);
}

// Walks the whole way from one candidate to none: the question, the request, the emptied list, the
// notice that nobody is left, and the exchange screen.
TEST_F(EventsAndInboxTest, AskingTheLastCandidateSaysNobodyIsLeftAndGoesBackToTheExchange) {
    setPlayer(false, 1, 0, 300, 0);
    UserModel::getInstance()->setPonyList(arrayOf(R"([{"uid":"7","name":"Ben","pic":"","fid":"300"}])"));
    auto* pester = open<PesterScene>(PesterScene::scene());
    ASSERT_NE(pester, nullptr);
    auto* list = pester->getList();
    ASSERT_EQ(list->getCandidateCount(), 1);
    // The ask button of row 0 is passed as the sender, as a tap on that row would do.
    list->doPony(list->getAskButton(0));
    auto* question = dynamic_cast<YesNoDialogScene*>(pester->getChildByTag(PesterScene::kQuestionTag));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getMessage(), LocalizedString::getLocalizedString("MESSAGE_ONEDARI"));
    host_->clearCalls();
    host_->scriptServerAnswer(answer(0, R"({"plim":3600})"));
    list->askAnswered(question->getYesButton());
    stage_.advance(0.2);
    EXPECT_EQ(paths(), std::vector<std::string>{"friend4/send_msg_app/"});
    EXPECT_NE(lastBody().find("\"type\""), std::string::npos);
    // The accepted request removes the candidate. That leaves the list empty, which brings up the
    // dialog checked next.
    EXPECT_EQ(list->getCandidateCount(), 0);
    auto* nobody = dynamic_cast<SingleButtonDialogScene*>(pester->getChildByTag(PesterScene::kNobodyTag));
    ASSERT_NE(nobody, nullptr);
    EXPECT_EQ(nobody->getMessage(), LocalizedString::getLocalizedString("MESSAGE_ONEDARI_NOUSER"));
    press(nobody->getMainButton());
    stage_.advance(1.0);
    EXPECT_NE(runningScreen<ExchangeScene>(), nullptr);
}

} // namespace
