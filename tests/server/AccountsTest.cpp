/*
 * Drives the account requests through the fixture's post() and judges each answer by its Reply,
 * where header is the result code and item(), text() and number() read the detail. Guests come
 * from a login with uid 0, while social players come from seed(), which runs before their
 * identities log in. A uid taken from one answer is fed into the next request, so the order inside
 * a case matters. Time passes through advance(), which the bonus and token cases use to cross a
 * day or a token's lifetime.
 */
#include "ServerFixture.h"

namespace tk::server::testing {

using AccountsTest = ServerTest;

// A login with uid 0 creates a player, one with a known uid returns to it, and one with an unknown
// uid is refused without creating anything.
TEST_F(AccountsTest, GuestLoginCreatesAPlayerOnUidZeroAndLogsItInAfterwards) {
    Reply first = post("user4/guest_login/", guest(0));
    // Stops here on a refusal, since the checks below read the detail of a successful login.
    ASSERT_EQ(first.header, 0);
    const long long uid = first.number("uid");
    EXPECT_GT(uid, 0);
    EXPECT_EQ(first.text("tutorial_flg"), "0");
    EXPECT_EQ(first.text("ver"), "27");
    EXPECT_EQ(first.text("milk"), "5");
    EXPECT_EQ(first.text("fid"), "-1");
    EXPECT_FALSE(first.date.empty());
    // Every key the login screens read is there, scalars as text.
    for (const char* key : {"uid",          "fid",
                            "gid",          "ver",
                            "aid",          "tutorial_flg",
                            "link_url",     "elapsed_time",
                            "exp",          "milk",
                            "reserve_milk", "lv",
                            "pearl",        "recovery_speed",
                            "time_left",    "weekly",
                            "last_weekly",  "items",
                            "change_rate",  "unread",
                            "login_bonus",  "reward",
                            "extend_cost",  "extend_time",
                            "review_str",   "review_intervals",
                            "name",         "pic_square",
                            "nickname",     "icon",
                            "nn_flg",       "situations"})
        EXPECT_NE(first.item(key), nullptr) << key;
    const cJSON* items = first.item("items");
    // Asserted before the loop so that each index has an item to compare.
    ASSERT_EQ(cJSON_GetArraySize(items), 4);
    // The items come in descending order, so n1 sits at index 3; code that picks an item by
    // position depends on this.
    const char* order[] = {"n4", "n3", "n2", "n1"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(field(cJSON_GetArrayItem(items, i), "item_id"), order[i]);
    const cJSON* weekly = first.item("weekly");
    ASSERT_EQ(cJSON_GetArraySize(weekly), 1); // a guest ranks alone
    EXPECT_EQ(field(cJSON_GetArrayItem(weekly, 0), "plim"), "0");

    // The same request with the uid from the first answer must lead back to that player and not
    // make a second one.
    Reply again = post("user4/guest_login/", guest(uid));
    EXPECT_EQ(again.number("uid"), uid);
    EXPECT_EQ(post("user4/guest_login/", guest(999999)).header, -5000);
}

// The bonus is granted by the first login of a day, and its count grows only while the days follow
// each other without a gap.
TEST_F(AccountsTest, LoginBonusOncePerDayWithConsecutiveDays) {
    Reply day1 = post("user4/guest_login/", guest(0));
    const long long uid = day1.number("uid");
    const cJSON* bonus = day1.item("login_bonus");
    EXPECT_EQ(field(bonus, "login_cnt"), "1");
    EXPECT_EQ(field(bonus, "present_type"), "1");
    EXPECT_EQ(field(bonus, "present_qty"), "1");
    EXPECT_EQ(field(bonus, "next_login_cnt"), "2");
    // The answer shows the pearls before the bonus (the client adds it); the next one includes it.
    const long long pearls = day1.number("pearl");
    // The second login of the day grants nothing, yet shows one pearl more: the bonus of the first
    // login was credited after its balance was written into the answer.
    Reply sameDay = post("user4/guest_login/", guest(uid));
    EXPECT_EQ(field(sameDay.item("login_bonus"), "present_qty"), "0");
    EXPECT_EQ(sameDay.number("pearl"), pearls + 1);

    // 86400 seconds is one day, so this login falls on the day after the first and the count goes
    // from 1 to 2.
    advance(86400);
    Reply day2 = post("user4/guest_login/", guest(uid));
    EXPECT_EQ(field(day2.item("login_bonus"), "login_cnt"), "2");
    EXPECT_EQ(field(day2.item("login_bonus"), "present_type"), "2"); // milk
    // Three days on, two days have passed without a login; the chain is broken and the count
    // restarts at 1 where an unbroken one would have reached 3.
    advance(3 * 86400);
    EXPECT_EQ(field(post("user4/guest_login/", guest(uid)).item("login_bonus"), "login_cnt"), "1");
}

// Covers three things in order: what a seeded social player sees on login, how wrong identities
// are refused, and how a guest's player passes to a social identity.
TEST_F(AccountsTest, SocialLoginChecksTheIdentityAndBindsAGuest) {
    seed();
    Reply aiko = post("user4/login/", facebook(0, "100001", "fb-dev-token-aiko"));
    EXPECT_EQ(aiko.text("fid"), "100001");
    EXPECT_EQ(aiko.text("name"), "Aiko Tanaka");
    EXPECT_GE(cJSON_GetArraySize(aiko.item("weekly")), 4); // Aiko and her three playing friends
    // Seeded: she last played in a week and an event that have closed since.
    EXPECT_GT(cJSON_GetArraySize(aiko.item("last_weekly")), 0);
    // Asserted because the next line reads a field of this record.
    ASSERT_NE(aiko.item("last_event_world"), nullptr);
    EXPECT_NE(field(aiko.item("last_event_world"), "self_rank"), "0");
    ASSERT_NE(aiko.item("event"), nullptr);
    EXPECT_EQ(field(aiko.item("event"), "name"), "Winter Milk Festival");
    // The results of the closed week and event are handed over by one login only. The next one
    // still answers an empty last_weekly list, but leaves last_event_world out altogether.
    Reply later = post("user4/login/", facebook(0, "100001", "fb-dev-token-aiko"));
    EXPECT_EQ(cJSON_GetArraySize(later.item("last_weekly")), 0); // shown once
    EXPECT_EQ(later.item("last_event_world"), nullptr);

    struct Case {
        const char* fid;
        const char* token;
        int header;
    };
    // A known identity with a wrong token gives -9999, while an unknown identity gives -5000 even
    // with a token that is valid for someone else. The "-1" pair, which stands for no identity, is
    // refused like an unknown one.
    const Case cases[] = {
        {"100001", "fb-dev-token-aiko", 0},
        {"100001", "wrong", -9999},
        {"999999", "fb-dev-token-aiko", -5000},
        {"-1", "-1", -5000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(post("user4/login/", facebook(0, c.fid, c.token)).header, c.header)
            << c.fid << " " << c.token;

    // A guest who signs in with a new identity keeps its uid and becomes that identity.
    const long long guestUid = newGuest();
    // Sending the guest's uid along with the new identity is what binds the two; the logins above
    // send uid 0 and let the identity find the player.
    Reply bound = post("user4/login/", facebook(guestUid, "100005", "fb-dev-token-elena"));
    ASSERT_EQ(bound.header, 0);
    EXPECT_EQ(bound.number("uid"), guestUid);
    // Requests of a social player need its token; the guest form no longer enters the account.
    EXPECT_EQ(post("user4/get_pearl", guest(guestUid)).header, -9999);
    EXPECT_EQ(post("user4/get_pearl", facebook(guestUid, "100005", "fb-dev-token-elena")).header, 0);
    // Only the bound uid is ruled out here; the check leaves open what else the answer holds.
    EXPECT_NE(post("user4/guest_login/", guest(guestUid)).number("uid"), guestUid);
}

// Follows one token from login past its expiry, through two refreshes, and then tries tokens that
// must not pass. The clock moves only at the two advance() calls, so each expiry can be placed
// exactly.
TEST_F(AccountsTest, GooglePlusTokenExpiresAfterItsLifetimeUntilRefreshed) {
    seed();
    Fields grace = googlePlus(0, "200001", "gp-dev-token-grace");
    Reply login = post("user4/login/", grace);
    ASSERT_EQ(login.header, 0);
    EXPECT_EQ(login.text("gid"), "200001");
    const long long uid = login.number("uid");
    // The same identity and token, now with the player's uid, as the requests after the login need
    // it.
    Fields asGrace = googlePlus(uid, "200001", "gp-dev-token-grace");
    // One second beyond the lifetime. An expired token answers -8000, distinct from the -9999 of a
    // wrong one, at the login as well as in the game requests.
    advance(config_.gplusTokenSeconds + 1);
    EXPECT_EQ(post("user4/login/", grace).header, -8000);
    EXPECT_EQ(post("game4/itemList", asGrace).header, -8000);
    EXPECT_EQ(post("social4/gplus_refresh/", {{"gid", "200001"}, {"g_access_token", "wrong"}}).header, -9999);
    // The refresh accepts the expired token, since that is all the client still holds; a wrong
    // token was refused just above.
    Reply refreshed =
        post("social4/gplus_refresh/", {{"gid", "200001"}, {"g_access_token", "gp-dev-token-grace"}});
    ASSERT_EQ(refreshed.header, 0);
    // A new token, which the server takes; the expired one stays expired.
    const std::string fresh = refreshed.text("g_access_token");
    EXPECT_NE(fresh, "gp-dev-token-grace");
    EXPECT_EQ(post("game4/itemList", googlePlus(uid, "200001", fresh)).header, 0);
    EXPECT_EQ(post("game4/itemList", asGrace).header, -8000);
    // A token superseded by a later refresh lives on until its own lifetime ends.
    Reply again = post("social4/gplus_refresh/", {{"gid", "200001"}, {"g_access_token", fresh}});
    ASSERT_EQ(again.header, 0);
    EXPECT_NE(again.text("g_access_token"), fresh);
    EXPECT_EQ(post("game4/itemList", googlePlus(uid, "200001", fresh)).header, 0);
    // The fresh token was issued after the first advance and the clock has stood still since, so
    // this step takes it one second past its end.
    advance(config_.gplusTokenSeconds + 1);
    EXPECT_EQ(post("game4/itemList", googlePlus(uid, "200001", fresh)).header, -8000);
    // Tokens the server never minted.
    EXPECT_EQ(fresh.find("gp-dev-token-grace"),
              std::string::npos); // random, not derived from the table token
    // Carries the present server time, fixedTime plus the two advances of lifetime + 1 each, so
    // that a server reading an expiry out of the token's text would be caught.
    const std::string forgedNow = "gp-dev-token-grace." +
                                  std::to_string(config_.fixedTime + 2 * (config_.gplusTokenSeconds + 1)) +
                                  ".forged";
    const std::string hugos =
        post("social4/gplus_refresh/", {{"gid", "200002"}, {"g_access_token", "gp-dev-token-hugo"}})
            .text("g_access_token");
    // Without this an empty answer would be tested below in place of a token really issued to
    // another player.
    ASSERT_FALSE(hugos.empty());
    // The four are a made-up time and ending, the bare prefix with its dot, Hugo's own token used
    // under Grace's gid, and a real token with one character added.
    for (const std::string& forged : {forgedNow, std::string("gp-dev-token-grace."), hugos, fresh + "0"}) {
        EXPECT_EQ(post("game4/itemList", googlePlus(uid, "200001", forged)).header, -9999) << forged;
        // The refresh must refuse them too, or a forged token could be exchanged for a real one.
        EXPECT_EQ(post("social4/gplus_refresh/", {{"gid", "200001"}, {"g_access_token", forged}}).header,
                  -9999)
            << forged;
    }
}

// Settings are written by one request and read back by a later login, which shows that they were
// stored.
TEST_F(AccountsTest, NicknameProfileAndFlags) {
    const long long uid = newGuest();
    struct Case {
        const char* nickname;
        int header;
    };
    // Eight characters pass; nine and none are refused. The last name is nine bytes but three
    // characters long, so the limit has to count characters and not bytes.
    const Case cases[] = {{"Tumbler", 0},
                          {"12345678", 0},
                          {"123456789", -9999},
                          {"", -9999},
                          {"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(post("user4/updateNickname/", with(guest(uid), {{"nickname", c.nickname}})).header,
                  c.header)
            << c.nickname;
    // A new guest starts with tutorial_flg "0"; it has turned to "1" by the time a nickname has
    // been set.
    EXPECT_EQ(post("user4/guest_login/", guest(uid)).text("tutorial_flg"), "1");
    EXPECT_EQ(post("user4/updateProfile/", with(guest(uid), {{"nickname", "Pip"}, {"icon", "3"}})).header, 0);
    // The refused icon must leave the profile as it was, which the login below confirms by still
    // showing icon 3.
    EXPECT_EQ(post("user4/updateProfile/", with(guest(uid), {{"nickname", "Pip"}, {"icon", "9"}})).header,
              -9999);
    EXPECT_EQ(post("user4/updateNNFlg/", with(guest(uid), {{"nn_flg", "1"}})).header, 0);
    Reply login = post("user4/guest_login/", guest(uid));
    EXPECT_EQ(login.text("nickname"), "Pip");
    EXPECT_EQ(login.text("icon"), "3");
    EXPECT_EQ(login.text("nn_flg"), "1");

    Reply profile =
        post("user4/getProfile/", with(guest(uid), {{"target_uid", std::to_string(uid)}, {"vsid", "-1"}}));
    EXPECT_EQ(profile.text("name"), "Pip");
    EXPECT_EQ(profile.text("vsid"), "-1");
    for (const char* key :
         {"lv", "win", "lose", "draw", "best_score", "max_consecutive", "newest_consecutives"})
        EXPECT_NE(profile.item(key), nullptr) << key;

    // The pearl refresh: the screen base reads the whole detail as the count.
    Reply pearl = post("user4/get_pearl", guest(uid));
    // Both values are compared as text; no pearls are earned or spent between the login and this
    // request.
    EXPECT_EQ(pearl.scalar(), login.text("pearl"));
    EXPECT_FALSE(cJSON_IsObject(pearl.detail));
}

// The uid is sent with a check digit appended; a wrong digit is refused, and a repeated thanks
// succeeds without a second reward.
TEST_F(AccountsTest, ReviewThanksCarriesTheCheckDigitAndRewardsOnce) {
    const long long uid = newGuest();
    std::string digits = std::to_string(uid);
    int check = gs1CheckDigit(digits);
    // The remainder keeps the wrong digit a single digit that differs from the right one: 7
    // becomes 8, and 9 becomes 0.
    std::string good = digits + char('0' + check), bad = digits + char('0' + (check + 1) % 10);
    EXPECT_EQ(post("user4/thx4review/", with(guest(uid), {{"uid", bad}})).header, -1000);
    EXPECT_EQ(post("user4/thx4review/", with(guest(uid), {{"uid", good}})).header, 0);
    EXPECT_EQ(post("user4/thx4review/", with(guest(uid), {{"uid", good}})).header, 0);
    Reply login = post("user4/guest_login/", guest(uid));
    // Two accepted requests leave one message, so the repeat was answered without being rewarded.
    EXPECT_EQ(login.text("unread"), "1");
    EXPECT_EQ(field(login.item("review_intervals"), "after"), "999");
    // Weights 3, 1, 3, 1, 3 from the right give 15 + 4 + 9 + 2 + 3 = 33, and 7 is missing to the
    // next ten.
    EXPECT_EQ(gs1CheckDigit("12345"), 7);
    EXPECT_EQ(invitationCode(42), "00000420");
}

} // namespace tk::server::testing
