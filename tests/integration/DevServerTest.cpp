// The desktop host and the pipeline against the real development server: a guest login, and a
// Google+ session whose token expires and is renewed by the pipeline without the screen noticing.

#include "DevServer.h"
#include "PipelineDriver.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Stage.h"
#include "host/Callbacks.h"
#include "host/Settings.h"
#include "model/UserModel.h"
#include "services/GPlusWrapper.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <ctime>
#include <fstream>

namespace {

// Keeps the failure text as well, so a failed comparison with "success" prints why the sign-in
// went wrong.
class SignIn : public engine::Ref {
public:
    std::string result;
    void succeeded() { result = "success"; }
    void failed(const std::string& text) { result = "failure " + text; }
    void cancelled() { result = "cancel"; }
};

// Writes each purchase callback down as text, with its amount, so a test can compare the kind of
// answer and the number of pearls in one string.
class Store : public engine::Ref, public host::PurchaseReceiver {
public:
    std::vector<std::string> answers;
    void productsReceived(const std::string& products) override { answers.push_back("products " + products); }
    void productsFailed() override { answers.push_back("productsFailed"); }
    void paySucceeded(int pearls) override { answers.push_back("paid " + std::to_string(pearls)); }
    void payMaintenance(int pearls) override { answers.push_back("maintenance " + std::to_string(pearls)); }
    void payFailed() override { answers.push_back("payFailed"); }
};

// GoogleTest builds a new fixture for each test, so each one gets its own server process and
// database; a clock moved or a maintenance switch set in one test cannot reach another.
class DevServerSession : public ::testing::Test {
protected:
    void SetUp() override {
        // When this fails, GoogleTest skips the test body but still runs TearDown, which therefore
        // has to cope with a host that was never made.
        ASSERT_TRUE(server_.running()) << "the development server did not start";
        host::Settings settings = host::Settings::defaults();
        settings.serverBaseUrl = server_.baseUrl();
        host::setSettings(settings);
        // The process id keeps test programs running at the same time apart. Tests within one
        // process reuse the name, which works because TearDown removes the folder.
        folder_ = std::filesystem::temp_directory_path() / ("tk-session-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        host_ = std::make_shared<host::desktop::DesktopHost>(folder_.string());
        host::setHost(host_);
        UserModel::getInstance()->reset();
    }
    void TearDown() override {
        // The global reference goes first and the fixture's own second, so the host is given up
        // before its folder is deleted.
        host::setHost(nullptr);
        host_.reset();
        host::setSettings(host::Settings::defaults());
        UserModel::getInstance()->reset();
        std::filesystem::remove_all(folder_);
    }

    // The clock starts at the present time and then stands still, so a token with a lifetime of
    // 600 seconds expires when a test moves the clock and not because a run was slow.
    integration::DevServer server_{
        {"--fixed-time", std::to_string(std::time(nullptr)), "--gplus-token-lifetime", "600"}};
    std::filesystem::path folder_;
    std::shared_ptr<host::desktop::DesktopHost> host_;
};

} // namespace

TEST_F(DevServerSession, GuestLoginSucceeds) {
    auto outcome = integration::send(*host_, "user4/guest_login/");
    EXPECT_EQ(outcome->calls, std::vector<std::string>{"success"});
    EXPECT_EQ(outcome->header, 0);
    // The date comes from the server's answer, so a value here shows that the pipeline took the
    // answer over into the user model.
    EXPECT_NE(UserModel::getInstance()->getLastCommDate(), "");
}

TEST_F(DevServerSession, ExpiredGooglePlusTokenIsRenewedAndTheRequestSucceeds) {
    auto signIn = engine::makeRef<SignIn>();
    GPlusSupport::GPlusWrapper::sharedInstance()->gplusLogin(signIn.get(), &SignIn::succeeded,
                                                             &SignIn::failed, &SignIn::cancelled);
    host_->drain();
    integration::runFrame();
    ASSERT_EQ(signIn->result, "success");
    UserModel* user = UserModel::getInstance();
    EXPECT_EQ(user->getSns(), 2);
    EXPECT_EQ(user->getGplusUserId(), "200001");

    auto login = integration::send(*host_, "user4/login/");
    ASSERT_EQ(login->calls, std::vector<std::string>{"success"});
    ASSERT_EQ(login->header, 0);
    user->setGameUserId(login->uid);
    // A copy of the token from before the renewal, needed for the comparison at the end.
    const std::string signedInWith = user->getStoredGplusAccessToken();

    // baseUrl() ends in a slash, while the client wants scheme, host and port alone, so the last
    // character is dropped.
    httplib::Client admin(server_.baseUrl().substr(0, server_.baseUrl().size() - 1));
    // 3600 seconds is well past the lifetime of 600, so the stored token has expired by the next
    // request.
    auto moved = admin.Post("/admin4/clock/", R"({"advance": "3600"})", "application/json");
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->status, 200);

    auto pearl = integration::send(*host_, "user4/get_pearl");
    EXPECT_EQ(pearl->calls, std::vector<std::string>{"success"});
    EXPECT_EQ(pearl->header, 0) << "the token was renewed and the request sent again";

    std::ifstream events(host_->eventsLogPath());
    // The events log proves that a renewal took place; a server that still accepted the old token
    // would give the same success above.
    std::string all((std::istreambuf_iterator<char>(events)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("updateGooglePlusToken"), std::string::npos);
    // The renewal brought a new token, and the server takes it.
    integration::runFrame();
    EXPECT_NE(user->getStoredGplusAccessToken(), signedInWith);
    EXPECT_EQ(integration::send(*host_, "user4/get_pearl")->header, 0);
}

TEST_F(DevServerSession, SimulatedStorePaymentIsRegisteredWithTheServer) {
    auto login = integration::send(*host_, "user4/guest_login/");
    ASSERT_EQ(login->header, 0);
    auto store = engine::makeRef<Store>();
    const std::string registration = server_.baseUrl() + "purchase4/apearl/";
    struct Case {
        std::string productId;
        // The same product is bought twice on purpose: the second payment has to be paid like the
        // first and not be refused as a repeat.
        const char* expected;
    } kCases[] = {{"com.tumblekit.game.pearl10", "paid 10"},
                  {"com.tumblekit.game.pearl10", "paid 10"},
                  {"no.such.product", "payFailed"}};
    for (const Case& c : kCases) {
        // The receiver is registered before each payment, since the answer is delivered to it and
        // not returned by addPaymentProduct().
        host::pendingPurchase().hold(store.get());
        host_->addPaymentProduct(login->uid, c.productId, 0.99f, registration);
        host_->drain();
        integration::runFrame();
        // back() on an empty vector is undefined, so the test stops here if no answer has come at
        // all.
        ASSERT_FALSE(store->answers.empty());
        EXPECT_EQ(store->answers.back(), c.expected) << c.productId;
    }
}

TEST_F(DevServerSession, MaintenanceShowsTheServersNoteAndCallsNeitherHandler) {
    engine::testing::Stage stage;
    // The dialog is looked for among the children of the running scene, so a scene has to be
    // running before the request is sent.
    stage.run(engine::Scene::create());
    httplib::Client admin(server_.baseUrl().substr(0, server_.baseUrl().size() - 1));
    auto switched =
        admin.Post("/admin4/maintenance/", R"({"on": "1", "note": "Back at 18:00"})", "application/json");
    ASSERT_TRUE(switched);
    ASSERT_EQ(switched->status, 200);

    // As no handler fills calls, send() does not stop early here and goes through its full 20
    // frames before it returns.
    auto during = integration::send(*host_, "user4/guest_login/");
    EXPECT_TRUE(during->calls.empty()) << "neither handler runs";
    SingleButtonDialogScene* dialog = nullptr;
    for (const auto& child : stage.runningScene()->getChildren()) {
        // The cast gives null for children of other types, so dialog stays null unless the dialog
        // was really added.
        if (auto* found = engine::refCast<SingleButtonDialogScene>(child.get())) {
            dialog = found;
        }
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getMessage(), "Back at 18:00");
    // The request must not stay behind in the cache after the dialog has taken the place of both
    // handlers.
    EXPECT_EQ(NetworkCache::shared()->size(), 0u);

    switched = admin.Post("/admin4/maintenance/", R"({"on": "0"})", "application/json");
    ASSERT_TRUE(switched);
    // A request after the switch back shows that the pipeline is still usable and was not left
    // waiting by the unanswered one.
    auto after = integration::send(*host_, "user4/guest_login/");
    EXPECT_EQ(after->calls, std::vector<std::string>{"success"});
    EXPECT_EQ(after->header, 0);
}
