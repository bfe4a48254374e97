/*
 * Covers what players send each other and what they receive: milk gifts and requests, brags,
 * invitations and their codes, translated texts, event rankings and pearl purchases. The fixture
 * seeds the data and logs in two befriended players, in whose names the cases post. The message
 * cases share one path: list the inbox, find a message in it, and post its ids back to open it.
 * Messages found this way point into the Reply they came from, so that Reply is kept in a
 * variable. Waits and limits are reached by moving the clock with advance() or restarting with
 * another configuration.
 */
#include "ServerFixture.h"

#include "server/Texts.h"

namespace tk::server::testing {

// Adds two logged-in friends and the inbox helpers to the server fixture. Tests reach the players
// through aiko() and ben() and use the uids to recognise them in answers.
class MessagesTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // Must come before the logins, which use the seeded identities.
        seed();
        aiko_ = loginFacebook("100001");
        ben_ = loginFacebook("100002");
    }
    // Builds the fields anew on each call, so a test can extend them through with() without
    // affecting later requests.
    Fields aiko() const { return asFacebook(aiko_, "100001"); }
    Fields ben() const { return asFacebook(ben_, "100002"); }
    Reply inbox(const Fields& who) { return post("shop4/get_message_list/", who); }
    // The first unopened message of the kind ("milk", "pearl", "milk_req") from the sender uid.
    static const cJSON* find(const Reply& list, const std::string& kind, long long sid) {
        // A null detail has size 0, so a refused listing ends in nullptr without a special case.
        // The result points into the list and is valid only as long as that Reply lives.
        for (int i = 0; i < cJSON_GetArraySize(list.detail); ++i) {
            const cJSON* m = cJSON_GetArrayItem(list.detail, i);
            // The answer carries ids as text, so sid is turned into text to compare; a negative
            // sid accepts a message from anyone.
            if (field(m, "from") == kind && (sid < 0 || field(m, "sid") == std::to_string(sid)))
                return m;
        }
        return nullptr;
    }
    // Posts back the three values with which the inbox listed the message. Since they come from
    // the listing and not from the server's present state, a test can open the same message twice.
    Reply open(const Fields& who, const cJSON* message) {
        return post("shop4/open_message/", with(who, {{"mid", field(message, "mid")},
                                                      {"sid", field(message, "sid")},
                                                      {"type", field(message, "type")}}));
    }
    long long aiko_ = 0, ben_ = 0;
};

// A gift is sent, refused while the hour runs, opened by the friend, and sent again once the hour
// is over.
TEST_F(MessagesTest, MilkGiftsWaitAnHourPerFriendAndOpeningCreditsThem) {
    // Kept in a variable because the same request is sent three times, with only the time between
    // them changing the answer.
    Fields gift = with(aiko(), {{"target_uid", std::to_string(ben_)}, {"type", "1"}});
    ASSERT_EQ(post("friend4/send_msg_app/", gift).header, 0);
    EXPECT_EQ(post("friend4/send_msg_app/", gift).header, 1904);
    // The ranking row of Ben now shows the wait.
    Reply login = post("user4/login/", aiko());
    const cJSON* weekly = login.item("weekly");
    // Without this flag a ranking that lacks Ben's row would pass, as the check inside the loop
    // would not run.
    bool found = false;
    for (int i = 0; i < cJSON_GetArraySize(weekly); ++i) {
        if (field(cJSON_GetArrayItem(weekly, i), "uid") == std::to_string(ben_)) {
            // The full hour is expected to the second, which holds because the test clock does not
            // run on between requests.
            EXPECT_EQ(field(cJSON_GetArrayItem(weekly, i), "plim"), "3600");
            found = true;
        }
    }
    EXPECT_TRUE(found);
    // Not a friend: Grace plays on the other network.
    Reply grace = post("user4/login/", googlePlus(0, "200001", "gp-dev-token-grace"));
    // Grace exists and has just logged in, so the refusal comes from the missing friendship and
    // not from an unknown uid.
    EXPECT_EQ(post("friend4/send_msg_app/", with(aiko(), {{"target_uid", grace.text("uid")}, {"type", "1"}}))
                  .header,
              -5000);

    // Ben spends all his milk, then opens Aiko's gift.
    for (int i = 0; i < 5; ++i)
        post("game4/start/", with(ben(), {{"use_items", ""}, {"use_items_rare", ""}}));
    // The five games have used up Ben's five milk, so the gift goes to his milk and not to the
    // reserve, and the balance afterwards is exactly 1.
    Reply list = inbox(ben());
    const cJSON* fromAiko = find(list, "milk", aiko_);
    ASSERT_NE(fromAiko, nullptr);
    EXPECT_EQ(field(fromAiko, "name"), "Aiko Tanaka");
    Reply opened = open(ben(), fromAiko);
    ASSERT_EQ(opened.header, 0);
    EXPECT_EQ(opened.text("milk_value"), "1");
    EXPECT_EQ(post("user4/login/", ben()).text("milk"), "1");
    // The old listing still holds the ids, which makes this a true repeat of the first opening.
    EXPECT_EQ(open(ben(), fromAiko).header, -5000); // opened once

    // Exactly one hour: the wait is over at 3600 seconds, not one second later.
    advance(3600);
    EXPECT_EQ(post("friend4/send_msg_app/", gift).header, 0);
}

// Type 2 asks for milk where type 1 gives it. Opening the request is what accepts it, and the milk
// then travels to the asker as a message.
TEST_F(MessagesTest, RequestsAskFriendsAndAcceptingOneSendsMilkBack) {
    Reply candidates = post("friend4/gimme/", aiko());
    ASSERT_EQ(candidates.header, 0);
    // Aiko's three playing friends, none of whom she has asked yet.
    EXPECT_EQ(cJSON_GetArraySize(candidates.detail), 3);
    ASSERT_EQ(
        post("friend4/send_msg_app/", with(aiko(), {{"target_uid", std::to_string(ben_)}, {"type", "2"}}))
            .header,
        0);
    EXPECT_EQ(cJSON_GetArraySize(post("friend4/gimme/", aiko()).detail), 2); // Ben was asked

    Reply benInbox = inbox(ben());
    const cJSON* request = find(benInbox, "milk_req", aiko_);
    ASSERT_NE(request, nullptr);
    Reply accepted = open(ben(), request);
    ASSERT_EQ(accepted.header, 0);
    // The opener gains nothing; the milk is meant for the player who asked.
    EXPECT_EQ(accepted.text("milk_value"), "0");
    Reply aikoInbox = inbox(aiko());
    // The milk waits in Aiko's inbox as a gift from Ben and still has to be opened.
    EXPECT_NE(find(aikoInbox, "milk", ben_), nullptr);
}

// A gift that would pass a limit is refused but stays in the inbox. The test restarts the server
// with lower limits, then opens the same messages under the normal ones.
TEST_F(MessagesTest, CapsRefuseOpeningAndTheExchangeFollowsTheRate) {
    // Seeded for Aiko: an administration gift of 2 milk and one of 10 pearls.
    Reply list = inbox(aiko());
    // Sender uid 0 marks the administration, whose messages also carry "admin" as fid.
    const cJSON* milk = find(list, "milk", 0);
    const cJSON* pearls = find(list, "pearl", 0);
    ASSERT_NE(milk, nullptr);
    ASSERT_NE(pearls, nullptr);
    EXPECT_EQ(field(milk, "fid"), "admin");

    // Milk: with the reserve at its cap the gift waits.
    startServer([](ServerConfig& c) { c.game.maxReserveMilk = 0; });
    // The message ids were read before the restart and must still be known, so the restarted
    // server has to keep the stored messages.
    EXPECT_EQ(open(aiko(), milk).header, 1903);
    startServer([](ServerConfig& c) { c.game.maxPearls = 55; });
    EXPECT_EQ(open(aiko(), pearls).header, 1905); // 50 + 10 > 55
    // Restarts without changed limits; the two openings below succeed only because the refusals
    // above did not use the messages up.
    startServer();
    Reply credited = open(aiko(), pearls);
    ASSERT_EQ(credited.header, 0);
    EXPECT_EQ(credited.text("pearl_value"), "10");
    ASSERT_EQ(open(aiko(), milk).header, 0);
    Reply login = post("user4/login/", aiko());
    EXPECT_EQ(login.text("milk"), "5");
    EXPECT_EQ(login.text("reserve_milk"), "2"); // full milk: the gift goes to the reserve
    EXPECT_EQ(login.text("unread"), "2");

    // The exchange: 10 pearls for 5 milk, refused without the pearls.
    const long long pearlCount = login.number("pearl");
    Reply exchanged = post("shop4/milk/", aiko());
    ASSERT_EQ(exchanged.header, 0);
    // The reserve held 2 and gains 5. The exchange fills the reserve here because the milk itself
    // already stands at 5.
    EXPECT_EQ(exchanged.text("reserve_milk"), "7");
    EXPECT_EQ(exchanged.number("pearl"), pearlCount - 10);
    const long long poor = newGuest();
    // The first exchange leaves 11 - 10 = 1 pearl. The answers in the loop are not checked; the
    // request after it confirms that a player without enough pearls is refused.
    for (int i = 0; i < 2; ++i)
        post("shop4/milk/", guest(poor)); // 11 pearls: one exchange, then none
    EXPECT_EQ(post("shop4/milk/", guest(poor)).header, -5000);
}

// Brags go to friends who play, invitations to friends who do not. The guest made midway is used
// again at the end to enter Aiko's invitation code.
TEST_F(MessagesTest, BraggingInvitingAndInvitationCodes) {
    Reply brag = post("friend4/get_picklist_msg_fb/", with(aiko(), {{"page", "1"}, {"type", "1"}}));
    ASSERT_EQ(brag.header, 0);
    EXPECT_EQ(brag.text("max"), "1");
    EXPECT_EQ(cJSON_GetArraySize(brag.item("users")), 3);
    ASSERT_EQ(
        post("friend4/send_msg_fb/", with(aiko(), {{"target_fid", "100002"}, {"type", "1"}, {"value", "12"}}))
            .header,
        0);
    // The search ignores case, as "ben" finds Ben Carter, and the row now shows that he has been
    // sent a brag.
    Reply marked = post("friend4/search_players/", with(aiko(), {{"search_str", "ben"}, {"type", "1"}}));
    ASSERT_EQ(cJSON_GetArraySize(marked.item("users")), 1);
    EXPECT_EQ(field(cJSON_GetArrayItem(marked.item("users"), 0), "sent"), "1");
    // A search without a hit is an error and not an empty list.
    EXPECT_EQ(post("friend4/search_players/", with(aiko(), {{"search_str", "zzz"}, {"type", "1"}})).header,
              -5000);
    const long long guestUid = newGuest();
    // A guest has no social friends to choose from, so the list itself is refused.
    EXPECT_EQ(
        post("friend4/get_picklist_msg_fb/", with(guest(guestUid), {{"page", "1"}, {"type", "1"}})).header,
        -5000);

    // Invitations go to friends who do not play yet: Elena and Farid.
    Reply invite = post("friend4/get_picklist_req_fb/", with(aiko(), {{"page", "1"}}));
    ASSERT_EQ(cJSON_GetArraySize(invite.item("users")), 2);
    ASSERT_EQ(post("friend4/send_req_fb/", with(aiko(), {{"target_fid", "100005"}})).header, 0);
    EXPECT_EQ(post("friend4/send_req_fb/", with(aiko(), {{"target_fid", "100002"}})).header,
              -5000); // plays already
    Reply search = post("friend4/search_anti_players/", with(aiko(), {{"search_str", "elena"}}));
    EXPECT_EQ(field(cJSON_GetArrayItem(search.item("users"), 0), "sent"), "1");
    // Read right before Elena's login, so that the difference of one can only come from her
    // joining.
    const long long unreadBefore = post("user4/login/", aiko()).number("unread");
    // Works as an acceptance because Aiko's invitation to 100005 was sent above; this is Elena's
    // first login.
    loginFacebook("100005"); // Elena accepts: Aiko is thanked
    EXPECT_EQ(post("user4/login/", aiko()).number("unread"), unreadBefore + 1);

    // Wall posts: rewarded once a day.
    EXPECT_EQ(post("fb4/wallPost/", with(aiko(), {{"type", "1"}})).text("qty"), "3");
    // The limit counts both types together: after the post of type 1, one of type 2 on the same
    // day earns nothing.
    EXPECT_EQ(post("fb4/wallPost/", with(aiko(), {{"type", "2"}})).text("qty"), "0");

    // Invitation codes: the inviter's uid and a GS1 check digit.
    const std::string code = invitationCode(aiko_);
    std::string wrong = code;
    // Changes only the check digit, and the remainder turns 9 into 0 so that it stays one digit.
    wrong.back() = static_cast<char>('0' + (code.back() - '0' + 1) % 10);
    const Fields newcomer = guest(guestUid);
    EXPECT_EQ(post("user4/invitationInput/", with(newcomer, {{"invitation_code", wrong}})).header, -9999);
    EXPECT_EQ(post("user4/invitationInput/", with(newcomer, {{"invitation_code", invitationCode(guestUid)}}))
                  .header,
              -9999); // one's own
    // Still accepted after two refused tries, so a mistyped code does not cost the newcomer the
    // one use allowed. The second entry is then refused with -5000, unlike the -9999 of a bad
    // code.
    ASSERT_EQ(post("user4/invitationInput/", with(newcomer, {{"invitation_code", code}})).header, 0);
    EXPECT_EQ(post("user4/invitationInput/", with(newcomer, {{"invitation_code", code}})).header, -5000);
    // The accepted code brought one message; the refused tries brought none.
    EXPECT_EQ(post("user4/guest_login/", newcomer).text("unread"), "1");
    // The check digit weighs 3, 1, 3, ... from the right: 0000042 sums to 10, so its digit is 0.
    EXPECT_EQ(invitationCode(42), "00000420");
    // 0000001 sums to 1 * 3 = 3, which lacks 7 to the next ten.
    EXPECT_EQ(invitationCode(1), "00000017");
    // The settings screen joins "user4/invitation/", "/" and the uid: the page takes the double slash.
    auto page = get("user4/invitation//" + std::to_string(aiko_) + "/en/3/");
    // A failed request gives an empty result, which must not be dereferenced below.
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find(code), std::string::npos);
}

// The texts the server writes for players follow the request's "language"; the stored English
// texts stay in the database.
TEST_F(MessagesTest, WaitingTimesNotesAndItemNamesComeInTheRequestsLanguage) {
    struct Case {
        const char* language;
        const char *ago, *left, *note, *item, *weekUnit;
    };
    // The last row shows the fallback: a language without texts of its own gets the English ones.
    const Case cases[] = {
        {"en", "5 h ago", "2d 22h", "Ben Carter sent you milk!", "Roulette Start", "d "},
        {"ja", "5時間前", "2日22時間", "Ben Carterさんからミルクが届きました！", "ルーレットスタート", "日"},
        {"ko", "5시간 전", "2일 22시간", "Ben Carter님이 우유를 보냈어요!", "룰렛 스타트", "일 "},
        {"zh-Hant", "5小時前", "2天22小時", "Ben Carter送你牛奶了！", "輪盤開局", "天"},
        {"fr", "5 h ago", "2d 22h", "Ben Carter sent you milk!", "Roulette Start", "d "},
    };
    // Reads one field of the first match in the named group of the situation list.
    auto waiting = [](const Reply& list, const char* situation, const char* key) {
        const cJSON* group = cJSON_GetObjectItem(list.item("situations"), situation);
        return field(cJSON_GetArrayItem(group, 0), key);
    };
    for (const Case& c : cases) {
        const Fields who = with(aiko(), {{"language", c.language}});
        Reply matches = post("vs4/situationList/", who);
        ASSERT_EQ(matches.header, 0) << c.language;
        EXPECT_EQ(waiting(matches, "their turn", "time_ago"), c.ago) << c.language;
        EXPECT_EQ(waiting(matches, "your turn", "time_left"), c.left) << c.language;
        const Reply messages = inbox(who);
        // This test sends no gift itself; the message from Ben is part of the seeded data.
        const cJSON* gift = find(messages, "milk", ben_);
        ASSERT_NE(gift, nullptr);
        EXPECT_EQ(field(gift, "note"), c.note) << c.language;
        Reply login = post("user4/login/", who);
        // Index 3 is n1, because the login lists the items from n4 down to n1.
        EXPECT_EQ(field(cJSON_GetArrayItem(login.item("items"), 3), "item_name"), c.item) << c.language;
        // Only the unit is looked for, since the number before it depends on how much of the week
        // is left.
        EXPECT_NE(login.text("time_left").find(c.weekUnit), std::string::npos) << login.text("time_left");
        EXPECT_EQ(login.text("review_str"), reviewText(languageOf(c.language)));
    }
    // A note the server did not write itself stays as it was sent.
    EXPECT_EQ(noteText("Happy holidays from the team", Language::Korean), "Happy holidays from the team");
    EXPECT_EQ(agoText(30, Language::Japanese), "たった今");
    // 59 seconds are shown as one minute and not as zero.
    EXPECT_EQ(durationText(59, Language::Korean), "1분");
    // The loop compares the login with reviewText() itself, so it would not notice a language that
    // returned the English text; this line does for Japanese.
    EXPECT_NE(reviewText(Language::Japanese), reviewText(Language::English));
}

// Follows an event from its running rankings to its end, and then jumps to a newly scheduled one.
// The steps build on each other, since each advance() changes which event is open.
TEST_F(MessagesTest, EventRankingsAmongFriendsAndTheWorld) {
    Reply friends = post("event4/getFriendRanking/", aiko());
    ASSERT_EQ(friends.header, 0);
    const cJSON* event = friends.item("event");
    EXPECT_EQ(field(event, "name"), "Winter Milk Festival");
    // Aiko and her three playing friends.
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(event, "ranking")), 4);
    // The starting value against which the points of the later game are measured.
    const long long pointsBefore = std::stoll(field(event, "self_pt"));
    EXPECT_GT(pointsBefore, 0);
    EXPECT_EQ(post("event4/getFriendRanking/", guest(newGuest())).header, -5000);

    Reply world = post("event4/getWorldRanking/", aiko());
    ASSERT_EQ(world.header, 0);
    // The login's event record tells the same place.
    EXPECT_EQ(field(post("user4/login/", aiko()).item("event"), "self_rank"),
              field(world.item("event"), "self_rank"));
    const cJSON* ranking = cJSON_GetObjectItem(world.item("event"), "ranking");
    EXPECT_EQ(cJSON_GetArraySize(ranking), 10); // every seeded player collected points
    // The ranks must run from 1 to 10 without gaps or shared places.
    for (int i = 0; i < cJSON_GetArraySize(ranking); ++i)
        EXPECT_EQ(field(cJSON_GetArrayItem(ranking, i), "rank"), std::to_string(i + 1));
    // A stranger who shows a nickname is not named by the social id; a friend is; a guest has none.
    const long long grace = post("user4/login/", googlePlus(0, "200001", "gp-dev-token-grace")).number("uid");
    ASSERT_EQ(
        post("user4/updateNNFlg/", with(googlePlus(grace, "200001", "gp-dev-token-grace"), {{"nn_flg", "1"}}))
            .header,
        0);
    // Fetches the ranking again on each call. A player without a row gives "missing", which cannot
    // be confused with the empty fid of a hidden identity.
    auto fidOf = [&](long long uid) {
        Reply answer = post("event4/getWorldRanking/", aiko());
        const cJSON* rows = cJSON_GetObjectItem(answer.item("event"), "ranking");
        for (int i = 0; i < cJSON_GetArraySize(rows); ++i)
            if (field(cJSON_GetArrayItem(rows, i), "uid") == std::to_string(uid))
                return field(cJSON_GetArrayItem(rows, i), "fid");
        return std::string("missing");
    };
    EXPECT_EQ(fidOf(grace), "");
    EXPECT_EQ(fidOf(ben_), "100002");
    EXPECT_EQ(fidOf(8), ""); // Mochi, a guest

    // A play adds points; when the event has ended there is nothing to rank.
    post("game4/start/", with(aiko(), {{"use_items", ""}, {"use_items_rare", ""}}));
    Reply saved = post("game4/result/", with(aiko(), {{"score", "250000"}, {"used_items", ""}}));
    // A score of 250000 earns 2 points, and the friends' ranking below must have grown by exactly
    // that much.
    EXPECT_EQ(saved.text("pt"), "2");
    Reply after = post("event4/getFriendRanking/", aiko());
    EXPECT_EQ(std::stoll(field(after.item("event"), "self_pt")), pointsBefore + 2);
    // Six days take the clock past the end of the running event, after which the ranking is
    // refused.
    advance(6 * 86400);
    EXPECT_EQ(post("event4/getWorldRanking/", aiko()).header, -5000);
    // A scheduled event starts on its first day.
    ASSERT_EQ(post("admin4/event/",
                   {{"name", "Spring Cup"}, {"start_date", "2027-01-01"}, {"end_date", "2027-01-03"}})
                  .header,
              0);
    // An event that ends before it starts is refused with -1000.
    EXPECT_EQ(
        post("admin4/event/", {{"name", "Bad"}, {"start_date", "2027-01-05"}, {"end_date", "2027-01-01"}})
            .header,
        -1000);
    Reply login = post("user4/login/", aiko());
    EXPECT_NE(login.item("last_event_world"), nullptr); // it closed since the last visit
    EXPECT_NE(login.item("last_event_friends"), nullptr);
    // The clock has been moved already, so the present time is asked from the server and not
    // worked out from the configuration.
    const long long now = post("admin4/clock/", {}).number("now");
    // Advances by the difference, which lands exactly on the start of the first day: with now at
    // 100 and the date at 700, the step is 600.
    advance(ServerClock(0, 0).parseDate("2027-01-01") - now);
    Reply spring = post("event4/getWorldRanking/", aiko());
    ASSERT_EQ(spring.header, 0);
    EXPECT_EQ(field(spring.item("event"), "name"), "Spring Cup");
    EXPECT_EQ(field(spring.item("event"), "end_date"), "2027-01-03");
    // Rank 0 stands for a player who is not ranked yet.
    EXPECT_EQ(field(spring.item("event"), "self_rank"), "0"); // no points yet
}

// The receipt identifies a purchase: the first request with it grants the pearls, and a repeat is
// answered without granting them again.
TEST_F(MessagesTest, PurchasesGrantTheirPearlsOncePerReceipt) {
    Reply products = post("purchase4/aproducts/", aiko());
    ASSERT_EQ(products.header, 0);
    ASSERT_GE(cJSON_GetArraySize(products.detail), 1);
    const cJSON* first = cJSON_GetArrayItem(products.detail, 0);
    const std::string productId = field(first, "product_id");
    const long long qty = std::stoll(field(first, "qty"));
    // Unlike the other requests here, this one carries the uid without an identity or token.
    Fields buy = {{"uid", std::to_string(aiko_)}, {"product_id", productId}, {"receipt", "receipt-1"}};
    const long long before = post("user4/login/", aiko()).number("pearl");
    Reply granted = post("purchase4/apearl/", buy);
    ASSERT_EQ(granted.header, 0);
    EXPECT_EQ(granted.number("pearl"), qty);
    // The field pearl holds what was granted, total the balance after it.
    EXPECT_EQ(granted.number("total"), before + qty);
    Reply replayed = post("purchase4/apearl/", buy);
    // The repeat counts as a success, so a client that lost the first answer can ask again; pearl
    // "0" and replayed "1" tell it that nothing was added.
    EXPECT_EQ(replayed.header, 0);
    EXPECT_EQ(replayed.text("pearl"), "0");
    EXPECT_EQ(replayed.text("replayed"), "1");
    // Uses a new receipt, so that the refusal is due to the unknown product and not to a receipt
    // seen before.
    EXPECT_EQ(post("purchase4/apearl/", with(buy, {{"product_id", "nothing"}, {"receipt", "r2"}})).header,
              -5000);
    EXPECT_EQ(post("purchase4/apearl/", with(buy, {{"receipt", ""}})).header, -1000);
    // One grant in all: the repeat and both refused purchases have left the balance alone.
    EXPECT_EQ(post("user4/login/", aiko()).number("pearl"), before + qty);
}

} // namespace tk::server::testing
