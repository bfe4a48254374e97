// Inviting friends against the real development server, one friend a page: pages read once each,
// an invitation through the network then the server, the search and its way back, and the
// Google+ posts with what the host is handed.

#include "DevServer.h"
#include "ScreensFixture.h"

#include "engine/base/Value.h"
#include "engine/scene/Label.h"
#include "engine/ui/EditBox.h"
#include "host/Settings.h"
#include "host/desktop/DesktopHost.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/InvitationScene.h"
#include "screens/ScreenParts.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>

using namespace engine;
using namespace screens_testing;

namespace {

// The desktop host, also keeping what each Google+ post was handed.
class RecordingHost : public host::desktop::DesktopHost {
public:
    using DesktopHost::DesktopHost;
    // Both forms note their arguments before passing them on, so the length of an entry tells the
    // kind of post: two texts for everyone, three for one friend. Calling the base's two-text form
    // here would note the same post a second time and spoil the count.
    void interactivePost(const std::string& text, const std::string& pageUrl) override {
        keep({text, pageUrl});
        // The base's two-text form calls the virtual three-text one: go round it.
        DesktopHost::interactivePost(text, pageUrl, "");
    }
    void interactivePost(const std::string& text, const std::string& pageUrl,
                         const std::string& recipientId) override {
        keep({text, pageUrl, recipientId});
        DesktopHost::interactivePost(text, pageUrl, recipientId);
    }
    // Returns a copy made under the lock, so a test can index into it while the host goes on
    // adding posts.
    std::vector<std::vector<std::string>> posts() {
        std::lock_guard lock(mutex_);
        return posts_;
    }

private:
    void keep(std::vector<std::string> post) {
        std::lock_guard lock(mutex_);
        posts_.push_back(std::move(post));
    }
    std::mutex mutex_;
    std::vector<std::vector<std::string>> posts_;
};

// A target for a request made by the test itself. done is set on success and failure alike, and
// model stays null on failure, so a waiting loop ends either way and the caller can tell which it
// was.
class Probe : public Ref {
public:
    void answered(TransferDataModel* answer) {
        // The RefPtr keeps the answer alive after the callback has returned, for the test to read
        // later.
        model = answer;
        done = true;
    }
    void failed() { done = true; }
    RefPtr<TransferDataModel> model;
    bool done = false;
};

// The game runs on the Stage against a development server process, with RecordingHost in between.
// Answers take real time, so tests wait on conditions through stepUntil instead of advancing by
// fixed times.
class InvitationServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Checked first, since nothing after it works without the server. A fatal failure here
        // keeps GoogleTest from running the test body.
        ASSERT_TRUE(server_.running()) << "the development server did not start";
        resetGame();
        host::Settings settings = host::Settings::defaults();
        settings.serverBaseUrl = server_.baseUrl();
        settings.browser = host::BrowserMode::Print;
        host::setSettings(settings);
        // The process id in the name keeps test processes running side by side out of each other's
        // folder.
        folder_ = std::filesystem::temp_directory_path() / ("tk-invite-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        host_ = std::make_shared<RecordingHost>(folder_.string());
        // Counts the answers by path as the host reports them. The map is locked here and in
        // answersOf, its two users. The callback points into this fixture, so TearDown lets go of
        // the host before the fixture ends.
        host_->setAnswerObserver([this](const std::string& path, bool, const std::string&) {
            std::lock_guard lock(answersMutex_);
            ++answers_[path];
        });
        host::setHost(host_);
        loadSheets();
        registerMetaScreens();
    }
    void TearDown() override {
        StaminaManager::sharedInstance()->stopMonitoring();
        LoadingLayer::destroyInstance();
        NetworkCache::shared()->resetForTesting();
        // Both references to the host have to go, the global one here and the fixture's own next.
        // The folder it works in is deleted after that.
        host::setHost(nullptr);
        host_.reset();
        host::setSettings(host::Settings::defaults());
        resetGame();
        std::filesystem::remove_all(folder_);
    }
    // Checks before each frame and once more after the last, so a condition met by the final step
    // still counts. Each round steps the stage and drains the host's waiting answers. A condition
    // that is always false simply runs the given number of frames.
    bool stepUntil(const std::function<bool()>& condition, int frames = 400) {
        for (int frame = 0; frame < frames; ++frame) {
            if (condition()) {
                return true;
            }
            stage_.step();
            host_->drain();
        }
        return condition();
    }
    void press(Node* item) {
        ASSERT_NE(item, nullptr);
        // A real tap at the item's centre, not a call to its handler, so a disabled button gets
        // the chance to refuse it.
        stage_.tap(centreOf(item));
    }
    int answersOf(const std::string& path) {
        std::lock_guard lock(answersMutex_);
        // A path not answered yet reads as 0, because the lookup adds it with that count.
        return answers_[path];
    }
    void signInAs(const std::string& name) {
        // An empty text means success, so the starting value must not be empty, or a sign-in
        // without an answer would look like a good one.
        std::string failure = "not answered";
        bool done = false;
        ScreenTable::signIn(name, [&](const std::string& why) {
            failure = why;
            done = true;
        });
        ASSERT_TRUE(stepUntil([&] { return done; }));
        ASSERT_EQ(failure, "");
    }
    InvitationScene* openScreen() {
        stage_.run(InvitationScene::scene());
        // Waits until the first page is there and the reading is over. The outcome is not checked
        // here, so callers test the returned pointer.
        stepUntil([] {
            auto* screen = runningScreen<InvitationScene>();
            return screen && screen->shownCandidates() && !screen->isReading();
        });
        return runningScreen<InvitationScene>();
    }
    static std::string nameOf(InvitationScene* screen, std::size_t row) {
        Array* shown = screen->shownCandidates();
        // A missing list or row gives an empty name, so the comparison in the test fails with a
        // readable message instead of reaching past the end.
        return shown && row < shown->count() ? shown->at<Dictionary>(row)->valueForKey("name") : "";
    }
    // The "sent" mark the server keeps for the friend found by the name.
    std::string sentOnServer(const std::string& name) {
        // Asks the server with a request of its own, so the result does not depend on what the
        // screen remembers. The probe is held here until the wait is over, because the request
        // calls back into it.
        RefPtr<Probe> probe = makeRef<Probe>();
        auto parameters = Dictionary::create();
        parameters->setString(name, "search_str");
        RefPtr<NetworkManager> request = NetworkManager::create();
        request->setTarget(probe.get(), &Probe::answered, &Probe::failed);
        request->asyncConnection(InvitationScene::kSearchPath, parameters.get());
        stepUntil([&] { return probe->done; });
        auto* users = probe->model ? dynamic_cast<Array*>(probe->model->getValue("users")) : nullptr;
        // The search must find exactly one friend. With none, several or no answer the result is
        // "?", which matches neither "0" nor "1".
        return users && users->count() == 1 ? users->at<Dictionary>(0)->valueForKey("sent") : "?";
    }
    std::string dialogText() {
        SingleButtonDialogScene* dialog = shownDialog();
        return dialog ? dialog->getMessage() : std::string();
    }
    void closeDialog() {
        ASSERT_NE(shownDialog(), nullptr);
        press(shownDialog()->getMainButton());
        // Waits for the dialog to go, so the next step does not meet the old one.
        stepUntil([] { return shownDialog() == nullptr; });
    }

    engine::testing::Stage stage_;
    // One friend a page makes two pages out of two friends, so turning pages can be tested with
    // little data.
    integration::DevServer server_{{"--friends-per-page", "1"}};
    std::filesystem::path folder_;
    std::shared_ptr<RecordingHost> host_;
    std::mutex answersMutex_;
    std::map<std::string, int> answers_;
};

TEST_F(InvitationServerTest, PagesAreReadOnceAnInvitationReachesTheServerAndASearchComesBackToThePage) {
    signInAs("aiko");
    InvitationScene* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    // Aiko's friends who do not play yet, one a page: Elena, then Farid.
    EXPECT_EQ(screen->pageLabel()->getString(), "1 / 2");
    EXPECT_EQ(nameOf(screen, 0), "Elena Rossi");
    EXPECT_FALSE(screen->prevArrow()->isVisible());
    press(screen->nextArrow());
    // The page number alone is not enough: the name can be trusted once the reading is over as
    // well.
    ASSERT_TRUE(stepUntil([&] { return screen->getPage() == 2 && !screen->isReading(); }));
    EXPECT_EQ(nameOf(screen, 0), "Farid Haddad");
    EXPECT_EQ(screen->pageLabel()->getString(), "2 / 2");
    press(screen->prevArrow());
    stepUntil([&] { return screen->getPage() == 1; });
    EXPECT_EQ(nameOf(screen, 0), "Elena Rossi");
    press(screen->nextArrow());
    stepUntil([&] { return screen->getPage() == 2; });
    EXPECT_EQ(nameOf(screen, 0), "Farid Haddad");
    // Four page turns and the opening showed pages 1, 2, 1 and 2 in the end, yet the server
    // answered twice. Pages already read come from memory.
    EXPECT_EQ(answersOf(InvitationScene::kPickListPath), 2);

    // Farid is invited through Facebook's request, then the server keeps the mark.
    press(screen->inviteButton(0));
    ASSERT_TRUE(stepUntil([&] { return answersOf(InvitationScene::kSendPath) == 1; }));
    // The count rises when the host reports the answer. A few more frames let the screen take it
    // in and redraw the row.
    stepUntil([] { return false; }, 5);
    EXPECT_EQ(screen->shownCandidates()->at<Dictionary>(0)->valueForKey("sent"), "1");
    ASSERT_NE(screen->inviteButton(0), nullptr);
    EXPECT_FALSE(screen->inviteButton(0)->isEnabled());
    EXPECT_EQ(sentOnServer("farid"), "1");
    EXPECT_EQ(sentOnServer("elena"), "0");
    // A second tap on the sent friend sends nothing.
    press(screen->inviteButton(0));
    // There is no event to wait for when nothing should happen, so a fixed ten frames give a wrong
    // request time to show up.
    stepUntil([] { return false; }, 10);
    EXPECT_EQ(answersOf(InvitationScene::kSendPath), 1);

    // A search without a name, and one that finds nobody, leave the page as it is.
    press(screen->searchOnButton());
    ASSERT_TRUE(stepUntil([] { return shownDialog() != nullptr; }));
    EXPECT_EQ(dialogText(), LocalizedString::getLocalizedString("MESSAGE_SEARCH_STRING_NONE"));
    // The search box is out of sight while the dialog is up and returns when it closes.
    EXPECT_FALSE(screen->searchBox()->isVisible());
    closeDialog();
    EXPECT_TRUE(screen->searchBox()->isVisible());
    screen->searchBox()->setText("zzz");
    press(screen->searchOnButton());
    ASSERT_TRUE(stepUntil([] { return shownDialog() != nullptr; }));
    EXPECT_EQ(dialogText(), LocalizedString::getLocalizedString("MESSAGE_FRIEND_NOT_FOUND"));
    closeDialog();
    // A search without a result does not switch to search mode, so page 2 with Farid stays in
    // place.
    EXPECT_FALSE(screen->isSearchMode());
    EXPECT_EQ(nameOf(screen, 0), "Farid Haddad");

    // A found friend replaces the list; the page controls go while the search is on.
    screen->searchBox()->setText("eLe");
    press(screen->searchOnButton());
    // "eLe" finds Elena, so the search takes part of a name and ignores case.
    ASSERT_TRUE(stepUntil([&] { return screen->isSearchMode(); }));
    ASSERT_EQ(screen->shownCandidates()->count(), 1u);
    EXPECT_EQ(nameOf(screen, 0), "Elena Rossi");
    EXPECT_FALSE(screen->pageLabel()->isVisible());
    EXPECT_FALSE(screen->prevArrow()->isVisible());
    EXPECT_TRUE(screen->searchOffButton()->isVisible());
    press(screen->inviteButton(0));
    // The counter is never reset within a test: the first invitation was Farid's, so Elena's makes
    // 2.
    ASSERT_TRUE(stepUntil([&] { return answersOf(InvitationScene::kSendPath) == 2; }));
    EXPECT_EQ(sentOnServer("elena"), "1");

    // Search off: back on page 2 from memory; page 1 shows Elena as invited without asking again.
    press(screen->searchOffButton());
    stepUntil([&] { return !screen->isSearchMode(); });
    EXPECT_EQ(screen->getPage(), 2);
    EXPECT_EQ(nameOf(screen, 0), "Farid Haddad");
    EXPECT_TRUE(screen->pageLabel()->isVisible());
    EXPECT_EQ(screen->searchBox()->getText(), "");
    press(screen->prevArrow());
    stepUntil([&] { return screen->getPage() == 1; });
    // Elena was invited from the search result, not from page 1, so the mark has to reach the
    // remembered page too. The page count of 2 on the next line shows that it was not read again
    // to get there.
    EXPECT_FALSE(screen->inviteButton(0)->isEnabled());
    EXPECT_EQ(answersOf(InvitationScene::kPickListPath), 2);
    EXPECT_TRUE(host_->posts().empty()); // Facebook players invite through the request dialog
}

// Uses both kinds of Google+ post in turn: one to a friend, which the server is told about, and
// one to everyone, which it is not.
TEST_F(InvitationServerTest, GooglePlusInvitationsAreInteractivePostsToTheFriendAndToEveryone) {
    signInAs("grace");
    InvitationScene* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(nameOf(screen, 0), "Jonas Berg");
    press(screen->inviteButton(0));
    ASSERT_TRUE(stepUntil([&] { return answersOf(InvitationScene::kSendPath) == 1; }));
    ASSERT_EQ(host_->posts().size(), 1u);
    const std::vector<std::string> toJonas = host_->posts()[0];
    ASSERT_EQ(toJonas.size(), 3u);
    // The text is the wall message with the player's name filled in, then a line break and the
    // page address. The address is also passed separately as the second argument, and the friend's
    // id is the third.
    EXPECT_EQ(toJonas[0], ScreenParts::formatOne(
                              LocalizedString::getLocalizedString("MESSAGE_POST_WALL_NAME"), "Grace Lee") +
                              "\n" + InvitationScene::invitationPageUrl());
    EXPECT_EQ(toJonas[1], InvitationScene::invitationPageUrl());
    EXPECT_EQ(toJonas[2], "200004");
    EXPECT_EQ(sentOnServer("jonas"), "1");

    // The banner posts the invitation to everyone: no recipient, nothing for the server.
    press(screen->invitationBanner());
    ASSERT_TRUE(stepUntil([&] { return host_->posts().size() == 2u; }));
    // Waits until the banner can be tapped again, so that the checks for no further request and no
    // dialog come after the posting has ended.
    stepUntil([&] { return screen->invitationBanner()->isEnabled(); });
    const std::vector<std::string> toAll = host_->posts()[1];
    ASSERT_EQ(toAll.size(), 2u);
    EXPECT_EQ(toAll[0], LocalizedString::getLocalizedString("MESSAGE_SUCCESS_SENDREQUEST"));
    EXPECT_EQ(toAll[1], InvitationScene::invitationPageUrl());
    // Still the one sent for Jonas: the post to everyone adds nothing on the server.
    EXPECT_EQ(answersOf(InvitationScene::kSendPath), 1);
    EXPECT_EQ(shownDialog(), nullptr);

    // Close: the board slides away, then the screen goes (opened alone, to the main screen).
    press(screen->closeButton());
    // 0.45 s falls between the two stages of closing. The board has already slid below the window,
    // so the button's y is negative, but the screen itself is still running.
    stage_.advance(0.45);
    EXPECT_EQ(runningScreen<InvitationScene>(), screen);
    EXPECT_LT(screen->closeButton()->convertToWorldSpace(Vec2(0, 0)).y, 0.0f);
    ASSERT_TRUE(stepUntil([] { return runningScreen<InvitationScene>() == nullptr; }));
}

} // namespace
