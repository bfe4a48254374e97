// The canary session again with the desktop host: its simulated sign-in hands over canary
// credentials, and its analytics log, the log lines and the data folder must not show them.

#include "Frames.h"
#include "TempFolder.h"
#include "engine/base/Base64.h"
#include "engine/base/Log.h"
#include "engine/runtime/UserDefault.h"
#include "host/HostBridge.h"
#include "host/Settings.h"
#include "host/desktop/DesktopHost.h"
#include "model/UserDefaultUtil.h"
#include "model/UserModel.h"
#include "services/FBWrapper.h"
#include "services/GAIWrapper.h"
#include "services/GPlusWrapper.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The ids and tokens are handed to the desktop host through its settings, and the scan at the end
// looks for all four.
constexpr const char* kFacebookId = "90210777123456";
constexpr const char* kFacebookToken = "CANARYfbDESKTOPw8";
constexpr const char* kGooglePlusId = "31415926535897932";
constexpr const char* kGooglePlusToken = "CANARYgpDESKTOPv4";

// Counting is enough here, because the test only needs to know that each operation came to an end,
// whichever way it went.
class Screen : public engine::Ref {
public:
    void done() { ++outcomes; }
    void failed(const std::string&) { ++outcomes; }
    int outcomes = 0;
};

// The test builds its surroundings itself, since the shared service fixture would install the fake
// host. Everything it changes for the whole process is put back at the end: log sink, host,
// settings and user model.
TEST(DesktopCanary, SignedInSessionLeavesNoSecretInTheEventsLogOrFiles) {
    Frames frames;
    TempFolder folder;
    std::vector<std::string> logLines;
    // The sink refers to the local logLines, so it may only stay installed while this function
    // runs.
    auto previousSink = engine::setLogSink([&](std::string_view tag, std::string_view line) {
        logLines.push_back(std::string(tag) + " " + std::string(line));
    });
    host::Settings settings = host::Settings::defaults();
    // An identity is written as id, token and name with colons between them, so this one reads
    // 90210777123456:CANARYfbDESKTOPw8:Canary Bird.
    settings.facebookIdentity = std::string(kFacebookId) + ":" + kFacebookToken + ":Canary Bird";
    settings.googlePlusIdentity = std::string(kGooglePlusId) + ":" + kGooglePlusToken + ":Canary Bird";
    // The settings are in place before the host is created and before the first sign-in asks for
    // an identity.
    host::setSettings(settings);
    auto desktop = std::make_shared<host::desktop::DesktopHost>(folder.path());
    host::setHost(desktop);
    UserModel* user = UserModel::getInstance();
    user->reset();

    auto screen = engine::makeRef<Screen>();
    auto* fb = FBSupport::FBWrapper::sharedInstance();
    auto* gplus = GPlusSupport::GPlusWrapper::sharedInstance();
    fb->fbLogin(screen.get(), &Screen::done, &Screen::failed, &Screen::done);
    // The two steps belong in this order. drain() lets the desktop host finish its work and queue
    // the answer, and the frame then delivers it to the wrapper. A frame run first could find
    // nothing to deliver.
    desktop->drain();
    frames.step();
    user->setSns(UserModel::kFacebook);
    // If the canary had not reached the model, the searches below would pass without proving
    // anything, so the test stops here. The token check after the second sign-in serves the same
    // purpose.
    ASSERT_EQ(user->getFbUserId(), kFacebookId);
    ASSERT_TRUE(UserDefaultUtil::writeFacebook(user->getFbUserId()));
    gplus->gplusLogin(screen.get(), &Screen::done, &Screen::failed, &Screen::done);
    desktop->drain();
    frames.step();
    ASSERT_EQ(user->getGplusAccessToken(), kGooglePlusToken);
    ASSERT_TRUE(UserDefaultUtil::writeGooglePlus(user->getGplusUserId()));

    // The two posts go to different networks and can wait side by side, so one drain and one frame
    // settle both.
    fb->postWall(screen.get(), &Screen::done, &Screen::failed, "Best", "1,000", "http://p");
    gplus->gPlusInteractivePost(screen.get(), &Screen::done, &Screen::failed, &Screen::done, "I scored",
                                "http://page", "777");
    GAISupport::GAIWrapper::sendView("Main");
    // Both ids are placed in one label, and the exception text below carries a token, so the
    // wrapper has to remove them before the host writes its events log.
    GAISupport::GAIWrapper::sendEvent("login", "tap",
                                      std::string("gid=") + kGooglePlusId + " fid=" + kFacebookId);
    GAISupport::GAIWrapper::sendException(false, std::string("FAIL_FB_LOGIN_FROM_TITLE ") + kFacebookToken);
    GAISupport::GAIWrapper::setUserDimension(user->getSns());
    desktop->drain();
    frames.step();
    // The store must be on disk before the folder is scanned. The four outcomes are two sign-ins
    // and two posts, each counted once.
    ASSERT_TRUE(engine::UserDefault::getInstance()->flush());
    EXPECT_EQ(screen->outcomes, 4);

    // The host gives a full path while folder.read() takes a name inside the folder, so only the
    // file name is passed. Finding an event in the log shows that the scan below has real content
    // to search.
    std::string events = folder.read(std::filesystem::path(desktop->eventsLogPath()).filename().string());
    EXPECT_NE(events.find("sendException"), std::string::npos) << "the events log is written";
    // Each constant becomes a std::string here, so it can be searched for as it is and also passed
    // to the Base64 encoder.
    for (const std::string canary : {kFacebookId, kFacebookToken, kGooglePlusId, kGooglePlusToken}) {
        for (const std::string& line : logLines) {
            EXPECT_EQ(line.find(canary), std::string::npos) << "log line: " << line;
        }
        // The walk takes in everything under the data folder, including the events log and the
        // flushed store, and looks for the plain and the encoded form of each canary.
        for (const auto& file : std::filesystem::recursive_directory_iterator(folder.path())) {
            if (file.is_regular_file()) {
                std::string text =
                    folder.read(std::filesystem::relative(file.path(), folder.path()).string());
                EXPECT_EQ(text.find(canary), std::string::npos) << file.path();
                EXPECT_EQ(text.find(engine::Base64::encode(canary)), std::string::npos) << file.path();
            }
        }
    }

    // The sink is restored before logLines is destroyed. Host, settings and model follow, so a
    // later test in the same process starts without this identity.
    engine::setLogSink(previousSink);
    host::setHost(nullptr);
    host::setSettings(host::Settings::defaults());
    user->reset();
}

} // namespace
