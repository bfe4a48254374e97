// The shop, the login bonus and the invitation code on the Stage: the fake host stands for the
// store and the server.

#include "ScreensFixture.h"

#include "app/kit/KestScrollView.h"
#include "engine/base/Value.h"
#include "engine/scene/Label.h"
#include "engine/ui/EditBox.h"
#include "host/Callbacks.h"
#include "screens/InvitationInputScene.h"
#include "screens/InvitationScene.h"
#include "screens/LoginBonusScene.h"
#include "screens/ShopScene.h"
#include "services/PurchaseWrapper.h"

using namespace engine;
using namespace screens_testing;
using OSPurchaseWrapper::PurchaseWrapper;

namespace {

// Builds a server answer as a list of key and value pairs. The detail goes in as raw JSON, without
// quotes or escaping, so it must be valid JSON itself. A header of 0 means success; envelope("{}",
// -1) is a refusal with nothing in it.
std::string envelope(const std::string& detail, int header = 0) {
    return R"([{"key":"header","value":)" + std::to_string(header) + R"(},{"key":"detail","value":)" +
           detail + R"(},{"key":"date","value":"2026-12-24"}])";
}

// Ten pearls and nine: the difference of one lets a test put the first product over the pearl cap
// while the second still fits under it.
const char* kTwoProducts =
    R"([{"product_id":"p10","item_name":"10 Pearls","qty":"10","omake_qty":"0","price":"$0.99"},)"
    R"({"product_id":"p9","item_name":"9 Pearls","qty":"9","omake_qty":"0","price":"$0.89"}])";

// The purchase wrapper and the pending purchase outlive a test, so both ends of the fixture bring
// them back to rest. The base class is set up first and taken down last, since the steps between
// rely on it.
class ShopTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        setPlayer(false, 5, 0, 480, 0);
        host::pendingPurchase().clear();
    }
    void TearDown() override {
        host::pendingPurchase().clear();
        // A test that left the store waiting lets the wrapper go back to idle.
        if (PurchaseWrapper::sharedInstance()->isPending()) {
            PurchaseWrapper::sharedInstance()->payFailed();
        }
        StageTest::TearDown();
    }
    // Opens the shop with the two products, the store pricing them.
    ShopScene* openShop(const char* products = kTwoProducts) {
        // Both answers are prepared before the scene runs, because the shop asks for its list as
        // it opens. The store's prices are called back from within the request itself, so the list
        // is normally complete by the time the 0.6 have passed.
        host_->scriptServerAnswer(envelope(products));
        host_->script("requestProduct", [](const host::testing::HostCall&) {
            host::callBackSuccessRequestProducts(
                R"([{"productId":"p10","price":"¥120","numericPrice":120},{"productId":"p9","price":"¥100","numericPrice":100}])");
        });
        stage_.run(ShopScene::scene());
        stage_.advance(0.6);
        return runningScreen<ShopScene>();
    }
};

// Four rows go in and two come out. A missing name does not matter, as the first row shows, but a
// row without a product id and one that is not an object at all are dropped.
TEST_F(ShopTest, TheListTakesTheStorePricesAndSkipsRowsWithoutAnId) {
    ShopScene* shop = openShop(R"([{"product_id":"p10","qty":"10"},{"item_name":"no id"},"garbage",)"
                               R"({"product_id":"p9","item_name":"9 Pearls","qty":"9"}])");
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(shop->isListBuilt());
    ASSERT_EQ(shop->products().size(), 2u);
    EXPECT_EQ(shop->products()[0].storePrice, 120.0f);
    EXPECT_EQ(shop->products()[0].storePriceText, "¥120");
    EXPECT_EQ(shop->products()[1].itemName, "9 Pearls");
    // The store is asked only about the ids that survived, in the order of the list.
    EXPECT_EQ(host_->callsOf("requestProduct").at(0).arguments, (std::vector<std::string>{"p10", "p9"}));
    EXPECT_FALSE(LoadingLayer::isShowing());
}

// The cap is 99999 pearls. From 99990, ten more would make 100000 and are refused; nine more make
// exactly 99999 and go through.
TEST_F(ShopTest, APurchaseReachingTheCapIsRefusedAndOneBelowItIsPaid) {
    UserModel::getInstance()->setPeal(99990);
    ShopScene* shop = openShop();
    ASSERT_NE(shop, nullptr);
    press(shop->contents()->buyButton(0));
    stage_.advance(0.5);
    ASSERT_NE(shop->getChildByTag(ShopScene::kCapDialogTag), nullptr);
    // The refusal comes before the store is involved, so the player is never charged for pearls
    // that could not be kept.
    EXPECT_EQ(host_->countOf("addPaymentProduct"), 0u);
    EXPECT_EQ(UserModel::getInstance()->getPeal(), 99990);

    stage_.pressBack();
    EXPECT_EQ(shop->getChildByTag(ShopScene::kCapDialogTag), nullptr);
    // The store confirms from within the payment call, so the client must already have the
    // purchase on record when it makes that call.
    host_->script("addPaymentProduct",
                  [](const host::testing::HostCall&) { host::callBackSuccessPayProduct(9); });
    press(shop->contents()->buyButton(1));
    stage_.advance(0.3);
    ASSERT_EQ(host_->countOf("addPaymentProduct"), 1u);
    // Argument 1 is the product id and argument 3 the address at which the payment is registered
    // with the server.
    const auto call = host_->callsOf("addPaymentProduct").at(0);
    EXPECT_EQ(call.arguments.at(1), "p9");
    EXPECT_NE(call.arguments.at(3).find("purchase4/apearl/"), std::string::npos);
    EXPECT_EQ(UserModel::getInstance()->getPeal(), 99999);
    stage_.advance(0.6);
    // The old pointer is only compared here, not followed, since the shop may be gone by now.
    EXPECT_NE(runningScreen<ShopScene>(), shop) << "a purchase closes the shop";
}

// No answer is scripted for the payment, so it stays open while the hub replaces the shop. The
// first of the two late answers takes the pearls from 100 to 110; the second finds nothing
// pending. The grant therefore cannot depend on the shop screen still being there.
TEST_F(ShopTest, ALateAnswerIsGrantedOnceEvenAfterTheShopHasGone) {
    UserModel::getInstance()->setPeal(100);
    ShopScene* shop = openShop();
    ASSERT_NE(shop, nullptr);
    press(shop->contents()->buyButton(0));
    stage_.advance(0.3);
    ASSERT_EQ(host_->countOf("addPaymentProduct"), 1u);
    stage_.run(MainScene::scene());
    stage_.advance(0.2);
    host::callBackSuccessPayProduct(10);
    host::callBackSuccessPayProduct(10);
    stage_.advance(1.0);
    EXPECT_EQ(UserModel::getInstance()->getPeal(), 110);
    EXPECT_FALSE(PurchaseWrapper::sharedInstance()->isPending());
}

// Two failures at different points. A failed payment leaves the shop usable with its list visible
// and no pearls added, while a refused list ends in a dialog with no list built.
TEST_F(ShopTest, AFailedPaymentBringsTheListBackAndAFailedListLeaves) {
    ShopScene* shop = openShop();
    ASSERT_NE(shop, nullptr);
    host_->script("addPaymentProduct",
                  [](const host::testing::HostCall&) { host::callBackFailPayProduct(); });
    press(shop->contents()->buyButton(0));
    stage_.advance(0.3);
    EXPECT_TRUE(shop->listView()->isVisible());
    EXPECT_EQ(UserModel::getInstance()->getPeal(), 0);

    host_->scriptServerAnswer(envelope("{}", -1));
    stage_.run(ShopScene::scene());
    stage_.advance(0.6);
    ShopScene* failed = runningScreen<ShopScene>();
    ASSERT_NE(failed, nullptr);
    EXPECT_NE(failed->getChildByTag(ShopScene::kFailDialogTag), nullptr);
    EXPECT_FALSE(failed->isListBuilt());
    // The one request comes from the first shop. The second never asks the store for prices,
    // because it has no products to ask about.
    EXPECT_EQ(host_->countOf("requestProduct"), 1u);
}

// Text that is not JSON and a single object in place of a list are both refused outright. Within a
// list, a row without a productId is skipped, a negative price becomes 0, and a number written as
// text is read as a number.
TEST_F(ShopTest, TheStoresProductTextIsReadWithCare) {
    std::vector<OSPurchaseWrapper::PurchaseItem> items;
    EXPECT_FALSE(PurchaseWrapper::parseStoreProducts("not json", items));
    EXPECT_FALSE(PurchaseWrapper::parseStoreProducts(R"({"productId":"p"})", items));
    ASSERT_TRUE(PurchaseWrapper::parseStoreProducts(
        R"([{"productId":"a","numericPrice":-3},{"price":"1"},{"productId":"b","numericPrice":"2.5"}])",
        items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].storePrice, 0.0f);
    EXPECT_EQ(items[1].storePrice, 2.5f);
}

// --- Login bonus ---------------------------------------------------------------------------------------

RefPtr<Dictionary> bonus(int type, int quantity, int nextDay) {
    // Builds a login bonus with its numbers held as text. Type 1 is pearls and type 2 is milk; a
    // nextDay of -1 means that no further present follows.
    auto dictionary = Dictionary::create();
    dictionary->setString("3", "login_cnt");
    dictionary->setString(std::to_string(type), "present_type");
    dictionary->setString(std::to_string(quantity), "present_qty");
    dictionary->setString(std::to_string(nextDay), "next_login_cnt");
    dictionary->setString("2", "next_present_type");
    dictionary->setString("2", "next_present_qty");
    return dictionary;
}

// Milk is filled up to 5 first and the rest goes to the reserve, which ends at 999. In the first
// case, three milk meet 4 and 998: one fills the milk, one fills the reserve and the third is
// lost. Pearls stop at 99999, so 99997 plus 5 gains only 2.
TEST_F(ShopTest, TheDaysPresentStaysWithinTheCaps) {
    struct Case {
        int type, quantity, pearls, milk, reserve;
        int pearlsAfter, milkAfter, reserveAfter;
    };
    for (const Case& c : std::vector<Case>{{2, 3, 0, 4, 998, 0, 5, 999},
                                           {2, 2, 0, 1, 0, 0, 3, 0},
                                           {1, 5, 99997, 5, 0, 99999, 5, 0},
                                           {1, 5, 10, 5, 0, 15, 5, 0}}) {
        UserModel* user = UserModel::getInstance();
        user->setPeal(c.pearls);
        user->setMilk(c.milk);
        user->setReserveMilk(c.reserve);
        LoginBonusScene::applyPresent(c.type, c.quantity);
        EXPECT_EQ(user->getPeal(), c.pearlsAfter) << c.type << " x" << c.quantity;
        EXPECT_EQ(user->getMilk(), c.milkAfter) << c.type << " x" << c.quantity;
        EXPECT_EQ(user->getReserveMilk(), c.reserveAfter) << c.type << " x" << c.quantity;
    }
}

TEST_F(ShopTest, TheBonusScreenAppliesItOnceAndTellsTheNextPresentOnlyWhenThereIsOne) {
    UserModel* user = UserModel::getInstance();
    user->setBonus(bonus(2, 3, 4).get());
    user->setMilk(4);
    user->setReserveMilk(998);
    stage_.run(LoginBonusScene::scene(user->getBonus()));
    stage_.advance(0.6);
    auto* screen = runningScreen<LoginBonusScene>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(user->getMilk(), 5);
    EXPECT_EQ(user->getReserveMilk(), 999);
    // Showing the screen empties the stored bonus, so opening it again has nothing left to apply.
    EXPECT_TRUE(user->getBonus()->empty());
    ASSERT_NE(screen->nextLabel(), nullptr);
    // The line is put together from the next present's fields: two of type 2, on day 4.
    EXPECT_EQ(screen->nextLabel()->getString(), "Come back for 2 Milk\non day 4!");
    press(screen->okButton());
    stage_.advance(0.7);
    EXPECT_NE(runningScreen<MainScene>(), nullptr);

    // With -1 as the next day there is nothing to announce, and the label is not made at all.
    stage_.run(LoginBonusScene::scene(bonus(1, 1, -1).get()));
    stage_.advance(0.6);
    ASSERT_NE(runningScreen<LoginBonusScene>(), nullptr);
    EXPECT_EQ(runningScreen<LoginBonusScene>()->nextLabel(), nullptr);
}

// Both %d and %s take the next text in line, whatever their letter. When the texts run out the
// placeholder becomes empty, which leaves three spaces after the a; %% turns into a single percent
// sign, and an unknown %n stays as written.
TEST_F(ShopTest, TableTextsFillTheirPlaceholdersInOrderAndNothingMore) {
    EXPECT_EQ(LoginBonusScene::fillInOrder("%d日目 %s×%d", {"4", "ミルク", "2"}), "4日目 ミルク×2");
    EXPECT_EQ(LoginBonusScene::fillInOrder("%s %s %s %n 100%%", {"a"}), "a   %n 100%");
}

// --- Invitation code -----------------------------------------------------------------------------------

TEST_F(ShopTest, TheCheckDigitIsTheGs1One) {
    // Counted from the right, the digits weigh 3, 1, 3 and so on: 5*3 + 4 + 3*3 + 2 + 1*3 = 33,
    // and 7 more reach the next ten. Anything but digits gives -1.
    EXPECT_EQ(InvitationInputScene::checkDigit("12345"), 7);
    EXPECT_EQ(InvitationInputScene::checkDigit("0000042"), 0);
    EXPECT_EQ(InvitationInputScene::checkDigit("12a"), -1);
    // The last digit is checked against those before it: for 376, 7*3 + 3 = 24 needs 6. A single
    // digit has nothing in front of it to check, so it is invalid, as are an empty code and one
    // with a hyphen.
    struct Case {
        const char* code;
        bool valid;
    };
    // "0000042" weighs 2*3 + 4*1 = 10: only 0 completes it.
    for (const Case& c : std::vector<Case>{{"123457", true},
                                           {"123450", false},
                                           {"00000420", true},
                                           {"00000421", false},
                                           {"00000425", false},
                                           {"376", true},
                                           {"371", false},
                                           {"7", false},
                                           {"", false},
                                           {"1234-7", false}}) {
        EXPECT_EQ(InvitationInputScene::hasValidCheckDigit(c.code), c.valid) << c.code;
    }
}

TEST_F(ShopTest, ACodeWithAWrongCheckDigitSendsNothing) {
    stage_.run(InvitationInputScene::scene());
    stage_.advance(0.6);
    auto* screen = runningScreen<InvitationInputScene>();
    ASSERT_NE(screen, nullptr);
    // Forgets what opening the screen may have called, so that the counts below belong to the
    // codes entered here.
    host_->clearCalls();
    press(screen->decisionButton());
    ASSERT_NE(screen->getChildByTag(InvitationInputScene::kDialogTag), nullptr);
    // The edit box is hidden while the dialog is up and has to return when the back button closes
    // it, or no second code could be entered.
    EXPECT_FALSE(screen->codeBox()->isVisible());
    stage_.pressBack();
    EXPECT_TRUE(screen->codeBox()->isVisible());

    // Only the last digit differs from the valid 00000420, so the check digit alone keeps this
    // code from being sent.
    screen->codeBox()->setText("00000421");
    press(screen->decisionButton());
    ASSERT_NE(shownDialog(), nullptr);
    EXPECT_EQ(host_->countOf("postServer"), 0u);
    stage_.pressBack();

    host_->scriptServerAnswer(envelope("{}"));
    screen->codeBox()->setText("00000420");
    press(screen->decisionButton());
    stage_.advance(0.2);
    ASSERT_EQ(host_->countOf("postServer"), 1u);
    EXPECT_NE(host_->callsOf("postServer").at(0).arguments.at(2).find("00000420"), std::string::npos);
    EXPECT_EQ(UserModel::getInstance()->getUnread(), 1);
}

} // namespace

namespace {

// Makes one page of candidates and announces two pages in all. The prefix tells pages apart, and
// only the first row is already sent: pickList(2, "b") gives b0 as sent and b1 as still open.
std::string pickList(int count, const std::string& prefix) {
    std::string users = "[";
    for (int i = 0; i < count; ++i) {
        users += std::string(i ? "," : "") + R"({"uid":")" + prefix + std::to_string(i) +
                 R"(","name":"Friend )" + std::to_string(i) + R"(","pic_square":"","sent":")" +
                 (i == 0 ? "1" : "0") + R"("})";
    }
    return envelope(R"({"max":"2","users":)" + users + "]}");
}

TEST_F(ShopTest, InvitationPagesAreReadOnceAndASentCandidateCannotBeInvitedAgain) {
    host_->scriptServerAnswer(pickList(3, "a"));
    stage_.run(InvitationScene::scene());
    stage_.advance(0.6);
    auto* screen = runningScreen<InvitationScene>();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(host_->countOf("postServer"), 1u);
    EXPECT_EQ(screen->pageLabel()->getString(), "1 / 2");
    ASSERT_NE(screen->inviteButton(0), nullptr);
    EXPECT_FALSE(screen->inviteButton(0)->isEnabled());

    // One answer is enough for page 2, although it is opened twice below. Turning back and forth
    // uses the pages already read, so the count stays at two requests.
    host_->scriptServerAnswer(pickList(2, "b"));
    screen->btnNextCallback(nullptr);
    stage_.advance(0.2);
    screen->btnPrevCallback(nullptr);
    stage_.advance(0.2);
    screen->btnNextCallback(nullptr);
    stage_.advance(0.2);
    EXPECT_EQ(host_->countOf("postServer"), 2u);
    EXPECT_EQ(screen->getPage(), 2);
    EXPECT_EQ(screen->shownCandidates()->count(), 2u);

    // The sent first row does nothing; the second goes through the network's request, then the server.
    screen->sendRequest(screen->inviteButton(0));
    EXPECT_EQ(host_->countOf("sendFbRequest"), 0u);
    host_->script("sendFbRequest",
                  [](const host::testing::HostCall&) { host::callBackSuccessSendRequest(); });
    host_->scriptServerAnswer(envelope("{}"));
    screen->sendRequest(screen->inviteButton(1));
    stage_.advance(0.3);
    EXPECT_EQ(host_->countOf("sendFbRequest"), 1u);
    // Two requests for the pages and a third that records the invitation. Only after that is the
    // row marked as sent and its button disabled.
    EXPECT_EQ(host_->countOf("postServer"), 3u);
    EXPECT_EQ(screen->shownCandidates()->at<Dictionary>(1)->valueForKey("sent"), "1");
    EXPECT_FALSE(screen->inviteButton(1)->isEnabled());
}

TEST_F(ShopTest, FailedInvitationsPostsAndSearchesSaySoAndLeaveTheListAsItWas) {
    // The network decides the way an invitation takes: with this one it goes through
    // interactivePost and not through sendFbRequest.
    UserModel::getInstance()->setSns(UserModel::kGooglePlus);
    host_->scriptServerAnswer(pickList(3, "g"));
    stage_.run(InvitationScene::scene());
    stage_.advance(0.6);
    auto* screen = runningScreen<InvitationScene>();
    ASSERT_NE(screen, nullptr);
    // Without a dialog this gives an empty text, so a missing message fails the comparison instead
    // of following a null pointer.
    auto failedDialog = [] {
        SingleButtonDialogScene* dialog = shownDialog();
        return dialog ? dialog->getMessage() : std::string();
    };

    // A Google+ invitation the host fails: the button comes back and nothing reaches the server.
    host_->script("interactivePost",
                  [](const host::testing::HostCall&) { host::callBackfailPostInteractive("no network"); });
    screen->sendRequest(screen->inviteButton(1));
    stage_.advance(0.2);
    ASSERT_EQ(host_->countOf("interactivePost"), 1u);
    EXPECT_EQ(host_->callsOf("interactivePost")[0].arguments.at(2), "g1");
    EXPECT_EQ(failedDialog(), LocalizedString::getLocalizedString("MESSAGE_FAIL_SENDREQUEST"));
    EXPECT_TRUE(screen->inviteButton(1)->isEnabled());
    EXPECT_EQ(screen->shownCandidates()->at<Dictionary>(1)->valueForKey("sent"), "0");
    // Still only the request that loaded the page: the server hears of an invitation only once the
    // network has accepted it.
    EXPECT_EQ(host_->countOf("postServer"), 1u);
    press(shownDialog()->getMainButton());

    // An invitation answered after the player turned the page marks the friend it was sent to.
    host_->scriptServerAnswer(pickList(2, "h"));
    // This invitation stays unanswered while the page is turned. The client has to remember the
    // friend, g2, and not the row, because row 2 does not exist on the new page of two.
    screen->sendRequest(screen->inviteButton(2));
    screen->btnNextCallback(nullptr);
    stage_.advance(0.2);
    ASSERT_EQ(screen->getPage(), 2);
    host_->scriptServerAnswer(envelope("{}"));
    host::callBackSuccessPostInteractive();
    stage_.advance(0.2);
    const host::testing::HostCall sent = host_->callsOf("postServer").back();
    EXPECT_EQ(sent.arguments.at(1), InvitationScene::kSendPath);
    // The quotes are part of the search, so a longer id that merely begins with g2 would not
    // match.
    EXPECT_NE(sent.arguments.at(2).find("\"g2\""), std::string::npos) << sent.arguments.at(2);
    // Row 1 is the one to look at here, because row 0 of each page arrives already marked as sent.
    // It must be untouched by the answer for the other page.
    EXPECT_EQ(screen->shownCandidates()->at<Dictionary>(1)->valueForKey("sent"), "0");
    EXPECT_TRUE(screen->inviteButton(1)->isEnabled());
    screen->btnPrevCallback(nullptr);
    stage_.advance(0.2);
    // Back on the first page, the mark has landed on the friend's own entry, although that page
    // was not shown when the answer came.
    EXPECT_EQ(screen->shownCandidates()->at<Dictionary>(2)->valueForKey("sent"), "1");
    EXPECT_FALSE(screen->inviteButton(2)->isEnabled());

    // The invitation post to everyone fails the same way; its banner can be tapped again.
    host_->script("interactivePost",
                  [](const host::testing::HostCall&) { host::callBackfailPostInteractive("no network"); });
    screen->btnInvitationClick(nullptr);
    stage_.advance(0.2);
    // An invitation to one friend carries the recipient's id as a third argument; the post to
    // everyone has only two.
    EXPECT_EQ(host_->callsOf("interactivePost").back().arguments.size(), 2u);
    EXPECT_EQ(failedDialog(), LocalizedString::getLocalizedString("MESSAGE_FAIL_SENDREQUEST"));
    EXPECT_TRUE(screen->invitationBanner()->isEnabled());
    press(shownDialog()->getMainButton());

    // A search the server never answers, and a garbled one, leave the page shown.
    for (bool garbled : {false, true}) {
        if (garbled) {
            host_->scriptServerAnswer("[not json");
        } else {
            host_->scriptServerFailure("connection refused");
        }
        screen->searchBox()->setText("friend");
        screen->btnSearchOnCallback(nullptr);
        stage_.advance(0.2);
        EXPECT_EQ(failedDialog(), LocalizedString::getLocalizedString("MESSAGE_FAIL_CONECTION")) << garbled;
        EXPECT_FALSE(screen->isSearchMode());
        EXPECT_EQ(screen->shownCandidates()->count(), 3u);
        EXPECT_FALSE(LoadingLayer::isShowing());
        // Closing the dialog matters for the next pass, which would otherwise find this message
        // and take it for its own.
        press(shownDialog()->getMainButton());
    }
}

} // namespace
