// The shop and the invitation code against the real development server: the desktop host's
// simulated store registers the payment with the server, and its transport carries the screens'
// requests on 127.0.0.1.

#include "DevServer.h"
#include "ScreensFixture.h"

#include "engine/base/Value.h"
#include "engine/scene/Label.h"
#include "engine/ui/EditBox.h"
#include "host/Callbacks.h"
#include "host/Settings.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/HttpTransport.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/HeaderLayer.h"
#include "screens/InvitationInputScene.h"
#include "screens/ShopScene.h"
#include "services/PurchaseWrapper.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace engine;
using namespace screens_testing;

namespace {

// Takes the outcome of one request. A null model with done set tells a failed request from an
// answered one, and done still false tells that the wait ran out.
class Probe : public Ref {
public:
    void answered(TransferDataModel* answer) {
        model = answer;
        done = true;
    }
    void failed() { done = true; }
    RefPtr<TransferDataModel> model;
    bool done = false;
};

// Runs the shop against a server, a host and a folder made for each test. The purchase is followed
// at both ends: in the client's own model and through direct questions to the server.
class ShopServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.running()) << "the development server did not start";
        resetGame();
        host::Settings settings = host::Settings::defaults();
        settings.serverBaseUrl = server_.baseUrl();
        settings.browser = host::BrowserMode::Print;
        host::setSettings(settings);
        folder_ = std::filesystem::temp_directory_path() / ("tk-shop-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        host_ = std::make_shared<host::desktop::DesktopHost>(folder_.string());
        host::setHost(host_);
        loadSheets();
        registerMetaScreens();
    }
    void TearDown() override {
        StaminaManager::sharedInstance()->stopMonitoring();
        LoadingLayer::destroyInstance();
        NetworkCache::shared()->resetForTesting();
        // The pending purchase is shared by the whole process, so one left open here would still
        // be waiting when the next test starts.
        host::pendingPurchase().clear();
        host::setHost(nullptr);
        host_.reset();
        host::setSettings(host::Settings::defaults());
        resetGame();
        std::filesystem::remove_all(folder_);
    }
    // The condition is checked before each of the 400 frames and once after the last, so an answer
    // that arrives in the final frame is not missed.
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
        stage_.tap(centreOf(item));
    }
    // Returns even when no answer came, and model is then null. Callers look at it before reading
    // the detail.
    RefPtr<Probe> ask(const std::string& path, RefPtr<Dictionary> parameters = Dictionary::create()) {
        RefPtr<Probe> probe = makeRef<Probe>();
        RefPtr<NetworkManager> request = NetworkManager::create();
        request->setTarget(probe.get(), &Probe::answered, &Probe::failed);
        request->asyncConnection(path, parameters.get());
        stepUntil([&] { return probe->done; });
        return probe;
    }
    void signInAs(const std::string& name) {
        std::string failure = "not answered";
        bool done = false;
        ScreenTable::signIn(name, [&](const std::string& why) {
            failure = why;
            done = true;
        });
        ASSERT_TRUE(stepUntil([&] { return done; }));
        ASSERT_EQ(failure, "");
    }
    // Counts the messages of whoever is signed in at the moment. A failed request and an empty
    // inbox both give 0; only the expectation on the header tells them apart.
    std::size_t inboxSize() {
        RefPtr<Probe> inbox = ask("shop4/get_message_list/");
        EXPECT_TRUE(inbox->model && inbox->model->getHeader() == 0);
        const auto* list = inbox->model ? dynamic_cast<const Array*>(inbox->model->getDetail()) : nullptr;
        return list ? list->count() : 0;
    }

    engine::testing::Stage stage_;
    integration::DevServer server_;
    std::filesystem::path folder_;
    std::shared_ptr<host::desktop::DesktopHost> host_;
};

TEST_F(ShopServerTest, PearlsBoughtInTheShopReachTheHeaderAndTheServerOnce) {
    signInAs("aiko");
    UserModel* user = UserModel::getInstance();
    const int before = user->getPeal();
    // The server counts today's login bonus already; the client adds it when its screen shows.
    RefPtr<Probe> start = ask("user4/get_pearl");
    ASSERT_TRUE(start->model);
    // Client and server start from different totals, so each is later compared with its own
    // starting value plus the quantity bought.
    const int serverBefore = textToInt(JsonExt::textValue(start->model->getDetail()));
    stage_.run(MainScene::scene());
    stage_.advance(0.6);
    auto* main = runningScreen<MainScene>();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->getHeader(), nullptr);

    press(main->getHeader()->getPearlButton());
    // Being on screen is not enough: the buy buttons need the product list, which is built only
    // once the answers are in.
    ASSERT_TRUE(
        stepUntil([] { return runningScreen<ShopScene>() && runningScreen<ShopScene>()->isListBuilt(); }));
    auto* shop = runningScreen<ShopScene>();
    ASSERT_GE(shop->products().size(), 1u);
    // Quantity and id are copied now because the purchase closes the shop, and its product list
    // must not be read after that.
    const int quantity = shop->products()[0].qty;
    const std::string productId = shop->products()[0].productId;
    ASSERT_GT(quantity, 0);
    EXPECT_GT(shop->products()[0].storePrice, 0.0f);
    press(shop->contents()->buyButton(0));
    ASSERT_TRUE(stepUntil([main] { return runningScreen<MainScene>() == main; }));
    EXPECT_EQ(user->getPeal(), before + quantity);
    EXPECT_EQ(main->getHeader()->getPearlLabel()->getString(), std::to_string(before + quantity));

    // A repeated store answer finds nothing pending and grants nothing.
    host::callBackSuccessPayProduct(quantity);
    stage_.advance(0.2);
    EXPECT_EQ(user->getPeal(), before + quantity);
    RefPtr<Probe> pearls = ask("user4/get_pearl");
    ASSERT_TRUE(pearls->model);
    EXPECT_EQ(textToInt(JsonExt::textValue(pearls->model->getDetail())), serverBefore + quantity);

    // A receipt the store sends twice is granted once.
    const std::string buy = R"({"uid":")" + user->getGameUserId() + R"(","product_id":")" + productId +
                            R"(","receipt":"replayed-receipt"})";
    const std::string url = server_.baseUrl() + OSPurchaseWrapper::PurchaseWrapper::kRegistrationPath;
    ASSERT_TRUE(host::desktop::httpPost(url, buy, {}).ok);
    host::desktop::HttpResult again = host::desktop::httpPost(url, buy, {});
    ASSERT_TRUE(again.ok);
    // The replay is answered as a success, but with 0 pearls and marked as replayed, so a client
    // that repeats a request is neither refused nor paid twice.
    EXPECT_NE(again.body.find(R"("pearl":"0")"), std::string::npos) << again.body;
    EXPECT_NE(again.body.find(R"("replayed":"1")"), std::string::npos) << again.body;
}

TEST_F(ShopServerTest, ANewPlayersInvitationCodeRewardsBothPlayers) {
    signInAs("aiko");
    const std::string inviter = UserModel::getInstance()->getGameUserId();
    const std::size_t inviterInbox = inboxSize();
    // The code is the player's id filled up with zeros to seven digits, then its check digit: id
    // 42 gives 0000042 and the code 00000420. The min keeps the unsigned subtraction from wrapping
    // round when an id is longer than seven digits.
    std::string digits = std::string(7 - std::min<std::size_t>(7, inviter.size()), '0') + inviter;
    const std::string code = digits + std::to_string(InvitationInputScene::checkDigit(digits));

    signInAs("guest");
    // Counted after the guest has signed in but before the code is sent, so messages already there
    // do not disturb the comparison.
    const std::size_t guestInbox = inboxSize();
    stage_.run(InvitationInputScene::scene());
    stage_.advance(0.6);
    auto* screen = runningScreen<InvitationInputScene>();
    ASSERT_NE(screen, nullptr);
    screen->codeBox()->setText(code);
    press(screen->decisionButton());
    ASSERT_TRUE(stepUntil([] { return shownDialog() != nullptr; }));
    EXPECT_EQ(shownDialog()->getMessage(), LocalizedString::getLocalizedString("MESSAGE_INVITATIONINPUT_OK"));
    // The accepted code also raises the client's own unread count, without waiting for another
    // login.
    EXPECT_EQ(UserModel::getInstance()->getUnread(), 1);
    EXPECT_EQ(inboxSize(), guestInbox + 1);
    press(shownDialog()->getMainButton());
    ASSERT_TRUE(stepUntil([] { return runningScreen<InvitationInputScene>() == nullptr; }));

    // The inbox request answers for the signed-in player, so the inviter's reward can be seen only
    // after changing back.
    signInAs("aiko");
    EXPECT_EQ(inboxSize(), inviterInbox + 1);
}

} // namespace
