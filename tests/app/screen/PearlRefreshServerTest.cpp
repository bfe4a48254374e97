// The screen base's pearl refresh against the real development server, through the request
// pipeline and the desktop host's real transport on 127.0.0.1.

#include "DevServer.h"
#include "app/AndroidLayer.h"
#include "engine/base/Value.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/testing/Stage.h"
#include "host/HostBridge.h"
#include "host/Settings.h"
#include "host/desktop/DesktopHost.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "net/NetworkCache.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace engine;

namespace {

// The count the server holds after a guest's first login.
class Login : public Ref {
public:
    // The present_type value that succeeded() treats as a gift of pearls. A bonus of any other
    // type leaves the count as the answer gave it.
    static constexpr int kPearlPresent = 1;

    // Runs as the request's success callback. It copies what the test needs out of the model and
    // sets done last, which is what ends the wait in stepUntil().
    void succeeded(TransferDataModel* model) {
        header = model->getHeader();
        uid = model->getString("uid");
        // The answer's count is from before the day's login present; the server holds it already.
        pearls = model->getInt("pearl");
        auto* bonus = dynamic_cast<Dictionary*>(model->getValue("login_bonus"));
        // With a pearl count of 5 and a present of 3, pearls becomes 8. An answer without a
        // login_bonus dictionary keeps the plain count.
        if (bonus && JsonExt::intValue(bonus->objectForKey("present_type")) == kPearlPresent) {
            pearls += JsonExt::intValue(bonus->objectForKey("present_qty"));
        }
        done = true;
    }
    // A failed request also ends the wait. The header then stays at -1, so the test stops at its
    // check for 0 instead of running on with an empty uid.
    void failed() { done = true; }
    bool done = false;
    int header = -1;
    std::string uid;
    int pearls = -1;
};

class ForegroundScreen : public AndroidLayer {
public:
    static RefPtr<ForegroundScreen> create() {
        RefPtr<ForegroundScreen> screen = makeRef<ForegroundScreen>();
        return screen->init() ? screen : nullptr;
    }
    void onForeground() override { ++foregrounds; }
    int foregrounds = 0;
};

class PearlRefreshServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.running()) << "the development server did not start";
        host::Settings settings = host::Settings::defaults();
        settings.serverBaseUrl = server_.baseUrl();
        host::setSettings(settings);
        // The process id keeps two test runs on one machine out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("tk-pearl-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        host_ = std::make_shared<host::desktop::DesktopHost>(folder_.string());
        // The host goes in after the settings, which already name the development server's
        // address, and before the shared singletons are reset for the test.
        host::setHost(host_);
        UserModel::getInstance()->reset();
        NetworkCache::shared()->resetForTesting();
        AndroidLayer::resetActivityForTesting();
    }
    void TearDown() override {
        NetworkCache::shared()->resetForTesting();
        host::setHost(nullptr);
        host_.reset();
        host::setSettings(host::Settings::defaults());
        UserModel::getInstance()->reset();
        std::filesystem::remove_all(folder_);
    }
    // Frames until the condition holds; the host's worker finishes its work between them.
    template <typename Condition> void stepUntil(Condition condition) {
        // Waits at most 30 frames, so an answer that never comes shows up as a failed check in the
        // test and not as a hang. The condition is tested before each frame.
        for (int frame = 0; frame < 30 && !condition(); ++frame) {
            stage_.step();
            host_->drain();
        }
        // The loop ends right after a drain, so this frame lets the stage act on what that drain
        // brought in.
        stage_.step();
    }

    engine::testing::Stage stage_;
    integration::DevServer server_;
    std::filesystem::path folder_;
    std::shared_ptr<host::desktop::DesktopHost> host_;
};

TEST_F(PearlRefreshServerTest, ComingBackTakesThePearlCountTheServerHolds) {
    RefPtr<Login> login = makeRef<Login>();
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(login.get(), &Login::succeeded, &Login::failed);
    request->asyncConnection("user4/guest_login/", Dictionary::create().get());
    stepUntil([&] { return login->done; });
    ASSERT_EQ(login->header, 0);
    ASSERT_FALSE(login->uid.empty());
    ASSERT_GE(login->pearls, 0);

    UserModel::getInstance()->setGameUserId(login->uid);
    // An offset of 777 makes the local count differ from the server's: with 8 pearls held there,
    // the model starts at 785. Only a real refresh can bring it back to 8.
    const int stale = login->pearls + 777;
    UserModel::getInstance()->setPeal(stale);
    RefPtr<ForegroundScreen> screen = ForegroundScreen::create();
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(screen);
    stage_.run(scene);

    NotificationCenter::getInstance()->postNotification("applicationDidBecomeActive",
                                                        String::create("2.000000"));
    stepUntil([&] { return screen->foregrounds > 0; });
    // Exactly one: coming back once must not call the hook twice.
    EXPECT_EQ(screen->foregrounds, 1);
    EXPECT_EQ(UserModel::getInstance()->getPeal(), login->pearls);
}

} // namespace
