// The inbox, the exchange and the event rankings against the real development server: a seeded
// player opens a friend's milk, an administration present and a friend's request (the requester
// receives milk on the server), exchanges pearls for milk, and challenges a ranked friend.

#include "DevServer.h"
#include "ScreensFixture.h"

#include "app/kit/YesNoDialogScene.h"
#include "host/HostBridge.h"
#include "host/Settings.h"
#include "host/desktop/DesktopHost.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/EventRankingScene.h"
#include "screens/ExchangeScene.h"
#include "screens/MessageScene.h"
#include "screens/MessageScrollContents.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace engine;
using namespace screens_testing;

namespace {

// Receives the answer to one request. Both outcomes set done, so a waiting test ends either way;
// model stays null after a failure, which is how callers tell the two apart.
class Probe : public Ref {
public:
    void answered(TransferDataModel* answer) {
        model = answer;
        done = true;
    }
    void failed() { done = true; }
    // A counted reference, so the answer can still be read after the callback has returned.
    RefPtr<TransferDataModel> model;
    bool done = false;
};

// Each test gets its own server, host and folder, while the game's shared instances live on
// between tests and are therefore reset both before and after.
class EventsAndInboxServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here skips the test body, but TearDown still runs, so it has to cope
        // with a host that was never created.
        ASSERT_TRUE(server_.running()) << "the development server did not start";
        resetGame();
        host::Settings settings = host::Settings::defaults();
        // The address must be in the settings before the first request, or the game would not talk
        // to this test's server.
        settings.serverBaseUrl = server_.baseUrl();
        settings.browser = host::BrowserMode::Print;
        host::setSettings(settings);
        folder_ = std::filesystem::temp_directory_path() / ("tk-events-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        host_ = std::make_shared<host::desktop::DesktopHost>(folder_.string());
        host::setHost(host_);
        loadSheets();
        registerMetaScreens();
    }
    void TearDown() override {
        // The shared helpers are stopped and cleared while the host is still set; the host is then
        // released before its folder is deleted.
        StaminaManager::sharedInstance()->stopMonitoring();
        LoadingLayer::destroyInstance();
        NetworkCache::shared()->resetForTesting();
        host::setHost(nullptr);
        host_.reset();
        host::setSettings(host::Settings::defaults());
        resetGame();
        std::filesystem::remove_all(folder_);
    }
    // Checks before each step, so a condition that already holds costs no frame, and once more
    // after the last step. Each round steps the stage and drains the host, so the condition may
    // depend on either. The default of 300 frames is five seconds of game time.
    bool stepUntil(const std::function<bool()>& condition, int frames = 300) {
        for (int frame = 0; frame < frames; ++frame) {
            if (condition()) {
                return true;
            }
            stage_.step();
            host_->drain();
        }
        return condition();
    }
    // Sends one request and steps the game until it is answered. If it fails or no answer comes
    // within the frames of stepUntil, the probe returned has a null model, so callers check the
    // model first.
    RefPtr<Probe> ask(const std::string& path, RefPtr<Dictionary> parameters = Dictionary::create()) {
        RefPtr<Probe> probe = makeRef<Probe>();
        RefPtr<NetworkManager> request = NetworkManager::create();
        request->setTarget(probe.get(), &Probe::answered, &Probe::failed);
        request->asyncConnection(path, parameters.get());
        stepUntil([&] { return probe->done; });
        return probe;
    }
    void signInAs(const std::string& name) {
        // An empty text means success. Starting with another text keeps a callback that never came
        // from looking like a sign-in that worked.
        std::string failure = "not answered";
        bool done = false;
        ScreenTable::signIn(name, [&](const std::string& why) {
            failure = why;
            done = true;
        });
        // In a helper such as this, a failed assertion returns from the helper only; the calling
        // test goes on.
        ASSERT_TRUE(stepUntil([&] { return done; }));
        ASSERT_EQ(failure, "");
    }
    // Asks the server for its own count, to be compared with the one the game keeps in UserModel.
    // Without an answer it is -1.
    int serverPearlCount() {
        auto answer = ask("user4/get_pearl");
        return answer->model ? JsonExt::intValue(answer->model->getDetail()) : -1;
    }
    void openScreen(const std::string& name) {
        const ScreenTable::Entry* entry = ScreenTable::find(name);
        ASSERT_NE(entry, nullptr);
        entry->open();
    }
    // The inbox's row of the message whose note holds the text.
    static int rowWith(MessageScrollContents* list, const std::string& text) {
        // Gives the first match, or -1, which accept turns into a failure. Accepting a message
        // shortens the list, so rows are looked up anew for each message instead of being
        // remembered.
        for (int index = 0; index < list->getMessageCount(); ++index) {
            if (list->messageAt(index)->valueForKey("note").find(text) != std::string::npos) {
                return index;
            }
        }
        return -1;
    }
    // Accepts the message and waits until the server answered.
    void accept(MessageScrollContents* list, int index) {
        ASSERT_GE(index, 0);
        const int before = list->getMessageCount();
        list->openMessage(index);
        // Both signs are needed: no message is being opened any more, and the loading layer has
        // gone.
        ASSERT_TRUE(stepUntil([&] { return list->getOpening() == -1 && !LoadingLayer::isShowing(); }));
        stage_.advance(0.1);
        // An accepted message leaves the list, and no other may leave with it.
        EXPECT_EQ(list->getMessageCount(), before - 1);
    }

    // Members are destroyed in reverse order, so the stage, declared first, outlives the server
    // and the host.
    engine::testing::Stage stage_;
    integration::DevServer server_;
    std::filesystem::path folder_;
    std::shared_ptr<host::desktop::DesktopHost> host_;
};

TEST_F(EventsAndInboxServerTest, AikoOpensAFriendsMilkAPresentAndARequestAndChloeGetsHerMilk) {
    signInAs("aiko");
    UserModel* user = UserModel::getInstance();
    const int serverPearls = serverPearlCount();
    openScreen("messages");
    ASSERT_TRUE(stepUntil([] { return runningScreen<MessageScene>() != nullptr; }));
    // The screen is held here because list is a plain pointer into it and is used across several
    // dialogs. The reference is dropped before Chloe signs in.
    RefPtr<MessageScene> inbox(runningScreen<MessageScene>());
    stage_.advance(0.6);
    auto* list = inbox->getList();
    ASSERT_GE(list->getMessageCount(), 4);

    // The team's pearls.
    const int pearls = user->getPeal();
    accept(list, rowWith(list, "Ten pearls"));
    EXPECT_EQ(user->getPeal(), pearls + 10);
    // A present asks nothing back, so no dialog may follow it, unlike the milk and the request
    // below.
    EXPECT_EQ(inbox->getChildByTag(MessageScene::kFollowUpTag), nullptr);

    // Ben's milk: into milk and reserve, then the question; Yes sends one back.
    const int milkBefore = user->getMilk() + user->getReserveMilk();
    accept(list, rowWith(list, "Ben Carter sent"));
    EXPECT_EQ(user->getMilk() + user->getReserveMilk(), milkBefore + 1);
    auto* question = dynamic_cast<YesNoDialogScene*>(inbox->getChildByTag(MessageScene::kFollowUpTag));
    ASSERT_NE(question, nullptr);
    question->getYesButton()->activate();
    // Yes sends a request of its own; a dialog still shown after it would mean that something went
    // wrong.
    ASSERT_TRUE(stepUntil([] { return !LoadingLayer::isShowing(); }));
    stage_.advance(0.5);
    EXPECT_EQ(shownDialog(), nullptr) << "the milk went back to Ben";

    // Chloe's request: answered with a milk, then the thanks.
    accept(list, rowWith(list, "Chloe Martin asks"));
    auto* thanks = dynamic_cast<SingleButtonDialogScene*>(inbox->getChildByTag(MessageScene::kFollowUpTag));
    ASSERT_NE(thanks, nullptr);
    // Compared through the key of the text, so that a change of wording does not break the test.
    EXPECT_EQ(thanks->getMessage(), LocalizedString::getLocalizedString("MASSAGE_ASSENT_REQUEST"));
    thanks->getMainButton()->activate();
    stage_.advance(0.5);

    // The server counted the present as the game did.
    EXPECT_EQ(serverPearlCount(), serverPearls + 10);

    // Chloe finds Aiko's milk in her inbox and it fills her bottle.
    inbox = nullptr;
    // The same process now plays as the other player: the requests below go out as Chloe, and
    // UserModel gives her id.
    signInAs("chloe");
    auto messages = ask("shop4/get_message_list/");
    ASSERT_TRUE(messages->model);
    auto* rows = refCast<Array>(messages->model->getDetail());
    ASSERT_NE(rows, nullptr);
    RefPtr<Dictionary> fromAiko;
    for (const auto& element : *rows) {
        auto* row = refCast<Dictionary>(element.get());
        // Both fields must match, as other kinds of message and other senders may be in the inbox.
        // There is no break, so the last matching row is the one kept.
        if (row && row->valueForKey("from") == "milk" && row->valueForKey("sid") == "1") {
            fromAiko = row;
        }
    }
    ASSERT_NE(fromAiko, nullptr) << "the answered request reached Chloe";
    RefPtr<Dictionary> open = Dictionary::create();
    // The request names the player who opens the message and repeats three fields of the row.
    // setString takes the value first and the key second.
    open->setString(UserModel::getInstance()->getGameUserId(), "uid");
    for (const char* key : {"mid", "sid", "type"}) {
        open->setString(fromAiko->valueForKey(key), key);
    }
    auto opened = ask("shop4/open_message/", open);
    ASSERT_TRUE(opened->model);
    // A header of 0 is the answer for success; the milk itself is in milk_value.
    EXPECT_EQ(opened->model->getHeader(), 0);
    EXPECT_EQ(opened->model->getInt("milk_value"), 1);
}

TEST_F(EventsAndInboxServerTest, PearlsBuyMilkAtTheServersRate) {
    signInAs("aiko");
    UserModel* user = UserModel::getInstance();
    // With a rate of 0 the pearl checks at the end would hold even if nothing had been exchanged,
    // and with too few pearls the exchange could not go through.
    ASSERT_GT(ExchangeScene::ratePearl(), 0);
    ASSERT_GE(user->getPeal(), ExchangeScene::ratePearl());
    openScreen("exchange");
    stage_.advance(0.6);
    auto* exchange = runningScreen<ExchangeScene>();
    ASSERT_NE(exchange, nullptr);
    const int pearls = user->getPeal();
    // Read before the exchange, so that the game's count and the server's can each be checked
    // against their own starting value.
    const int serverPearls = serverPearlCount();
    const int milk = user->getMilk() + user->getReserveMilk();
    exchange->exchangeButtonTapped(nullptr);
    auto* question = dynamic_cast<YesNoDialogScene*>(exchange->getChildByTag(ExchangeScene::kQuestionTag));
    ASSERT_NE(question, nullptr);
    // The handler is called directly with the Yes button as its sender, which is how it learns the
    // answer.
    exchange->exchangeAnswered(question->getYesButton());
    // The closing dialog marks the end of the exchange, so the counts are compared only once it is
    // there.
    ASSERT_TRUE(
        stepUntil([exchange] { return exchange->getChildByTag(ExchangeScene::kFinishTag) != nullptr; }));
    EXPECT_EQ(user->getPeal(), pearls - ExchangeScene::ratePearl());
    EXPECT_EQ(user->getMilk() + user->getReserveMilk(), milk + ExchangeScene::rateMilk());
    EXPECT_EQ(serverPearlCount(), serverPearls - ExchangeScene::ratePearl());
}

TEST_F(EventsAndInboxServerTest, TheRunningEventsRankingsOpenAndARankedFriendIsChallenged) {
    signInAs("aiko");
    openScreen("event-ranking");
    ASSERT_TRUE(stepUntil([] { return runningScreen<EventRankingScene>() != nullptr; }));
    stage_.advance(0.6);
    auto* screen = runningScreen<EventRankingScene>();
    EventModel* event = EventModel::getInstance();
    EXPECT_TRUE(event->isEventPeriod());
    EXPECT_TRUE(event->getUpdated());
    auto* friends = screen->getList(EventRankingScene::Friends);
    // At least two rows are needed: the player's own and a friend's to challenge.
    ASSERT_GE(friends->getRowCount(), 2);
    EXPECT_GE(friends->getOwnRow(), 0);

    // A friend's status button asks the server for a match with that friend.
    screen->friendTabTapped(nullptr);
    // Takes the first row that has a status button; rows without one give null and are passed
    // over. If no row has one, the -1 fails the assertion below.
    int row = -1;
    for (int index = 0; index < friends->getRowCount() && row < 0; ++index) {
        if (friends->getStatusButton(index)) {
            row = index;
        }
    }
    ASSERT_GE(row, 0);
    const std::string uid = friends->rowAt(row)->valueForKey("uid");
    // A match id left from earlier would end the wait below at once, so the model is emptied
    // before the button is tapped.
    VsModel::getInstance()->reset();
    screen->vsStatusButtonTapped(friends->getStatusButton(row));
    ASSERT_TRUE(stepUntil([] { return !VsModel::getInstance()->getVsid().empty(); }));
    // The match must be with the friend of the tapped row, not just with anyone.
    EXPECT_EQ(VsModel::getInstance()->getOpponentUid(), uid);
    stage_.advance(0.6);
}

} // namespace
