// A scripted session with canary tokens and ids: sign-ins, the stored account, posts, requests,
// analytics and pictures. Afterwards no log line, analytics call or file may hold a canary; the
// stored ids live only scrambled in the user-defaults store.

#include "Pictures.h"
#include "ServiceFixture.h"
#include "engine/base/Base64.h"
#include "engine/base/Log.h"
#include "engine/runtime/UserDefault.h"
#include "engine/scene/TextureCache.h"
#include "model/EncryptionString.h"
#include "model/UserDefaultUtil.h"
#include "services/AsyncSprite.h"
#include "services/AsyncSpriteCache.h"
#include "services/FBWrapper.h"
#include "services/GAIWrapper.h"
#include "services/GPlusWrapper.h"

#include <filesystem>

namespace {

// Each value is distinctive enough that finding it anywhere in the output can only mean that this
// credential got there, and the failure message then shows where.
constexpr const char* kFacebookToken = "CANARYfbTOKENq9x7";
constexpr const char* kFacebookId = "90210777123456";
constexpr const char* kGooglePlusToken = "CANARYgpTOKENz3k1";
constexpr const char* kRefreshedToken = "CANARYgpREFRESHEDm2";
constexpr const char* kGooglePlusId = "31415926535897932";
constexpr const char* kDeviceToken = "CANARYapnsDEVICE55";

// The final scan walks this list, so a new canary constant has to be added here as well, or its
// leaks go unnoticed. The display name and the game user id 4242 are left out and may appear in
// the output.
const std::vector<std::string> kCanaries = {kFacebookToken,  kFacebookId,   kGooglePlusToken,
                                            kRefreshedToken, kGooglePlusId, kDeviceToken};

class CanaryTest : public ServiceTest {
protected:
    // The base class comes first because it installs the fake host and resets the user model. The
    // store and the sprite cache are singletons that outlive a test, so both are dropped here to
    // start this session without values from an earlier one.
    void SetUp() override {
        ServiceTest::SetUp();
        // Tag and text are joined into one string, so a canary in either part is found by the same
        // search. The lambda captures this, which ties the sink to the lifetime of the fixture.
        previousSink_ = engine::setLogSink([this](std::string_view tag, std::string_view line) {
            logLines.push_back(std::string(tag) + " " + std::string(line));
        });
        engine::UserDefault::destroyInstance();
        AsyncSpriteCache::sharedInstance()->resetForTesting();
    }
    // The previous sink goes back first, because the installed one writes into logLines and must
    // not be called once the fixture is gone. The pending operations are cleared so that no target
    // or handler is carried over into the next test.
    void TearDown() override {
        engine::setLogSink(previousSink_);
        engine::UserDefault::destroyInstance();
        AsyncSpriteCache::sharedInstance()->resetForTesting();
        engine::TextureCache::destroyInstance();
        host::pendingFacebook().clear();
        host::pendingGooglePlus().clear();
        ServiceTest::TearDown();
    }

    std::vector<std::string> logLines;

private:
    engine::LogSink previousSink_;
};

TEST_F(CanaryTest, SecretsLeaveNoTraceButTheScrambledStore) {
    auto screen = engine::makeRef<RecordingScreen>();
    // The script answers while the wrapper is still inside its login call. The outcome still waits
    // for the next frame, which is why each sign-in below is followed by deliver().
    fakeHost->script("fbLogin", [](const host::testing::HostCall&) {
        host::callBackSuccessFbLogin(kFacebookToken, kFacebookId, "Canary Bird");
    });
    fakeHost->script("gplusLogin", [](const host::testing::HostCall&) {
        host::callBackSuccessGplusLogin(kGooglePlusToken, kGooglePlusId, "Canary Bird");
    });
    fakeHost->script("updateGooglePlusToken",
                     [](const host::testing::HostCall&) { host::updateGooglePlusToken(kRefreshedToken); });
    // Three pictures; the player's own arrives broken, and the texture cache's complaint about it
    // must not name the file, whose name is the player's id.
    for (int picture = 0; picture < 3; ++picture) {
        // The same answer is registered once for each of the three expected downloads. Argument 0
        // is the picture's address and argument 1 the path to write to. The stream is a temporary
        // that closes at the end of its statement, so the file is complete before the callback
        // reports it. The player's own picture is reported as a success too, although its content
        // is an HTML page.
        fakeHost->script("downloadImage", [](const host::testing::HostCall& call) {
            bool own = call.arguments[0] == "http://img/self";
            std::ofstream(call.arguments[1], std::ios::binary)
                << (own ? "<html>502</html>" : pictures::kTwoByTwo);
            host::callBackDownloadImage(true);
        });
    }

    // Sign in to both networks and store the account as the login screens do.
    auto* fb = FBSupport::FBWrapper::sharedInstance();
    auto* gplus = GPlusSupport::GPlusWrapper::sharedInstance();
    fb->fbLogin(screen.get(), &RecordingScreen::succeeded, &RecordingScreen::failed,
                &RecordingScreen::cancelled);
    deliver();
    // Facebook sign-in leaves the network kind alone, so it is set by hand before the id is read
    // and stored. Google Plus sign-in sets the kind itself, which is why no such line follows it.
    user->setSns(UserModel::kFacebook);
    ASSERT_TRUE(UserDefaultUtil::writeFacebook(user->getFbUserId()));
    gplus->gplusLogin(screen.get(), &RecordingScreen::succeeded, &RecordingScreen::failed,
                      &RecordingScreen::cancelled);
    deliver();
    ASSERT_TRUE(UserDefaultUtil::writeGooglePlus(user->getGplusUserId()));
    user->setGameUserId("4242");
    ASSERT_TRUE(UserDefaultUtil::writeUser(user->getGameUserId()));
    user->setDtid(kDeviceToken);
    gplus->updateGooglePlusToken();
    deliver();
    // This proves that the refreshed token really reached the model. Without it the search for
    // that canary could pass simply because the token was never in play.
    ASSERT_EQ(user->getGplusAccessToken(), kRefreshedToken);

    // Share, ask, report: a careless screen even puts the id into an analytics label.
    gplus->gPlusInteractivePost(screen.get(), &RecordingScreen::succeeded, &RecordingScreen::failed,
                                &RecordingScreen::cancelled, "I scored", "http://page", "777");
    // No script exists for the two posts, so their answers are given by hand. Each belongs to a
    // different network, so both can be pending together, and the single deliver() below hands out
    // both failures.
    host::callBackfailPostInteractive("rejected");
    fb->postWall(screen.get(), &RecordingScreen::succeeded, &RecordingScreen::failed, "Best", "1,000",
                 "http://p");
    host::callBackFailPostWall("denied");
    deliver();
    GAISupport::GAIWrapper::sendView("Main");
    // Here the canary is put into the label on purpose, and the exception text below gets the
    // refreshed token. The scan at the end can only pass if the wrapper removes them before it
    // calls the host.
    GAISupport::GAIWrapper::sendEvent("login", "tap", std::string("btnGPlusLogin/") + kGooglePlusId);
    GAISupport::GAIWrapper::sendException(false,
                                          std::string("FAIL_GPLUS_SIGNIN_FROM_TITLE ") + kRefreshedToken);
    GAISupport::GAIWrapper::setUserDimension(user->getSns());

    // A friend's picture kept in the cache, one not kept, and the player's own.
    auto friendPicture = AsyncSprite::createWithImagePathCache("http://img/friend", "none.png", "5550001");
    auto banner = AsyncSprite::createWithImagePath("http://img/banner", "none.png");
    auto ownPicture = AsyncSprite::createWithImagePathCache("http://img/self", "none.png", kFacebookId);
    frames.advance(0.5);
    // These checks make sure the session ran in full before anything is searched: all three
    // downloads were asked for and none is still queued. The flush puts the store on disk, where
    // the file scan can read it. The four outcomes are two sign-ins and two failed posts.
    ASSERT_EQ(fakeHost->countOf("downloadImage"), 3u);
    ASSERT_EQ(AsyncSpriteCache::sharedInstance()->getPendingCount(), 0);
    ASSERT_TRUE(engine::UserDefault::getInstance()->flush());
    ASSERT_EQ(screen->outcomes.size(), 4u);

    for (const std::string& canary : kCanaries) {
        for (const std::string& line : logLines) {
            EXPECT_EQ(line.find(canary), std::string::npos) << "log line: " << line;
        }
        // Only the four analytics methods are held to the rule. Other host calls may carry an id
        // or token as part of their work, so their arguments are not judged.
        for (const auto& call : fakeHost->calls()) {
            bool analytics = call.method == "sendView" || call.method == "sendEvent" ||
                             call.method == "sendException" || call.method == "setUserDimension";
            for (const std::string& argument : call.arguments) {
                EXPECT_FALSE(analytics && argument.find(canary) != std::string::npos)
                    << call.method << ": " << argument;
            }
        }
        // The scan covers the whole scratch folder with its subfolders, so the store, the picture
        // index and the kept pictures are all read. The path is made relative because
        // folder.read() takes names inside the folder.
        for (const auto& file : std::filesystem::recursive_directory_iterator(folder.path())) {
            if (!file.is_regular_file()) {
                continue;
            }
            std::string text = folder.read(std::filesystem::relative(file.path(), folder.path()).string());
            EXPECT_EQ(text.find(canary), std::string::npos) << file.path();
            // A value that was merely encoded would slip past the plain search, so its Base64 form
            // is looked for as well.
            EXPECT_EQ(text.find(engine::Base64::encode(canary)), std::string::npos)
                << file.path() << " (Base64)";
        }
    }

    // The store does hold the ids, scrambled: a new process reads them back.
    engine::UserDefault::destroyInstance();
    // Every key slot is overwritten too, so the read back does not lean on keys that the writes
    // above left in memory.
    for (int slot = 0; slot < EncryptionString::kSlotCount; ++slot) {
        EncryptionString::getInstance()->setKey("", slot);
    }
    // The reset empties the model, so the ids checked below can only have come from the store.
    user->reset();
    UserDefaultUtil::readUserDefault(user);
    // The network kind is switched before each id is read, in the same order of steps that a
    // screen follows after sign-in.
    user->setSns(UserModel::kGooglePlus);
    EXPECT_EQ(user->getGplusUserId(), kGooglePlusId);
    user->setSns(UserModel::kFacebook);
    EXPECT_EQ(user->getFbUserId(), kFacebookId);
    EXPECT_EQ(UserDefaultUtil::readUserId(), "4242");
}

} // namespace
