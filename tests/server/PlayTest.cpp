#include "ServerFixture.h"

namespace tk::server::testing {

using PlayTest = ServerTest;

namespace {
Fields play(const Fields& base, const std::string& items = "", const std::string& rare = "") {
    Fields f = base;
    f["use_items"] = items;
    f["use_items_rare"] = rare;
    return f;
}
} // namespace

TEST_F(PlayTest, MilkIsTakenPerPlayReserveFirstAndRecoversByTime) {
    const long long uid = newGuest();
    const Fields me = guest(uid);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(post("game4/start/", play(me)).header, 0) << i;
    EXPECT_EQ(post("game4/start/", play(me)).header, 1901);

    Reply empty = post("user4/guest_login/", me);
    EXPECT_EQ(empty.text("milk"), "0");
    // Five plays started at the same second: the clock runs from the first milk spent.
    advance(config_.game.recoverySeconds - 1);
    EXPECT_EQ(post("user4/guest_login/", me).text("milk"), "0");
    advance(1);
    Reply one = post("user4/guest_login/", me);
    EXPECT_EQ(one.text("milk"), "1");
    EXPECT_EQ(one.text("elapsed_time"), "0");
    advance(config_.game.recoverySeconds * 2 + 30);
    Reply three = post("user4/guest_login/", me);
    EXPECT_EQ(three.text("milk"), "3");
    EXPECT_EQ(three.text("elapsed_time"), "30");
    advance(config_.game.recoverySeconds * 10);
    EXPECT_EQ(post("user4/guest_login/", me).text("milk"), "5"); // never above the maximum

    // The exchange fills milk to 5 and puts the rest in the reserve, which a play spends first.
    ASSERT_EQ(post("shop4/milk/", me).header, 0);
    Reply exchanged = post("user4/guest_login/", me);
    EXPECT_EQ(exchanged.text("reserve_milk"), std::to_string(config_.game.changeRateMilk));
    ASSERT_EQ(post("game4/start/", play(me)).header, 0);
    Reply after = post("user4/guest_login/", me);
    EXPECT_EQ(after.text("milk"), "5");
    EXPECT_EQ(after.number("reserve_milk"), config_.game.changeRateMilk - 1);
}

TEST_F(PlayTest, StartChargesItemsAndRefusesWhatCannotBePaid) {
    startServer([](ServerConfig& c) { c.game.rareOfferRate = 1; });
    const long long uid = newGuest();
    const Fields me = guest(uid);
    const long long pearls = post("user4/guest_login/", me).number("pearl");
    // A new player is level 1: n1 only.
    EXPECT_EQ(post("game4/start/", play(me, "n2")).header, -9999);
    EXPECT_EQ(post("game4/start/", play(me, "n9")).header, -1000);
    ASSERT_EQ(post("game4/start/", play(me, "n1")).header, 0);
    EXPECT_EQ(post("user4/get_pearl", me).scalar(), std::to_string(pearls - 1));

    // A rare item only when it was offered by the last item list.
    EXPECT_EQ(post("game4/start/", play(me, "", "r1")).header, -9999);
    Reply list = post("game4/itemList", me);
    ASSERT_EQ(cJSON_GetArraySize(list.item("rare")), 1);
    const cJSON* offer = cJSON_GetArrayItem(list.item("rare"), 0);
    const std::string rare = field(offer, "item_id");
    EXPECT_TRUE(rare == "r1" || rare == "r2");
    ASSERT_EQ(post("game4/start/", play(me, "", rare)).header, 0);
    EXPECT_EQ(post("game4/start/", play(me, "", rare)).header, -9999); // spent with that play

    // Pearls never go negative: a start that cannot be paid is refused and takes no milk.
    startServer([](ServerConfig& c) { c.game.items.back().pearls = 1000; });
    const std::string milkBefore = post("user4/guest_login/", me).text("milk");
    EXPECT_EQ(post("game4/start/", play(me, "n1")).header, 1902);
    EXPECT_EQ(post("user4/guest_login/", me).text("milk"), milkBefore);
}

TEST_F(PlayTest, ResultGivesExperienceLevelsBestScoreAndRefusesImpossibleScores) {
    const long long uid = newGuest();
    const Fields me = guest(uid);
    // Without a start there is nothing to save.
    Reply none = post("game4/result/", with(me, {{"score", "1000"}, {"used_items", ""}}));
    EXPECT_EQ(none.header, -9999);
    EXPECT_TRUE(cJSON_IsArray(none.item("steps")));

    ASSERT_EQ(post("game4/start/", play(me)).header, 0);
    const long long ceiling = 60 * config_.game.maxPointsPerSecond;
    Reply tooHigh =
        post("game4/result/", with(me, {{"score", std::to_string(ceiling + 1)}, {"used_items", ""}}));
    EXPECT_EQ(tooHigh.header, -9999);
    EXPECT_GT(cJSON_GetArraySize(tooHigh.item("steps")), 0);

    Reply saved = post("game4/result/", with(me, {{"score", "400000"}, {"used_items", ""}}));
    ASSERT_EQ(saved.header, 0);
    // Level 1: a 1 % bonus; 10 + total / 2000 experience; level 1 needs 100.
    EXPECT_EQ(saved.text("bonusLvScore"), "4000");
    EXPECT_EQ(saved.text("bestScore"), "404000");
    EXPECT_EQ(saved.text("isBestScore"), "1");
    EXPECT_EQ(saved.text("expGet"), "212");
    EXPECT_EQ(saved.text("isLevelUp"), "1");
    EXPECT_EQ(saved.text("pearl"), std::to_string(config_.game.levelUpPearls));
    EXPECT_EQ(saved.text("rank"), "1");
    EXPECT_EQ(saved.text("rankAfter"), "1");
    EXPECT_EQ(saved.text("isRankUp"), "0");
    EXPECT_EQ(saved.text("pt"), "0"); // no event runs
    EXPECT_EQ(field(cJSON_GetArrayItem(saved.item("weekly"), 0), "score"), "404000");
    Reply login = post("user4/guest_login/", me);
    EXPECT_EQ(login.text("lv"), "2");
    EXPECT_EQ(login.text("milk"), "5"); // a level up refills the milk
    // Experience within level 2 (needs 150): 212 - 100 = 112, 74 %.
    EXPECT_EQ(login.text("exp"), "74");

    // With n3 and the extension the ceiling grows to 80 seconds; "n4" doubles the bonus only
    // when it was bought at the start.
    ASSERT_EQ(post("game4/start/", play(me, "")).header, 0);
    Reply extended =
        post("game4/result/", with(me, {{"score", std::to_string(ceiling + 1)}, {"used_items", "r3,n4"}}));
    ASSERT_EQ(extended.header, 0);
    EXPECT_EQ(extended.number("bonusLvScore"), (ceiling + 1) * 2 / 100);
    // Thousands of experience points still raise one level only, as the client counts it up.
    EXPECT_EQ(extended.text("isLevelUp"), "1");
    EXPECT_EQ(extended.text("lv"), "3");
    EXPECT_EQ(extended.text("pearl"), std::to_string(config_.game.levelUpPearls));
    EXPECT_LT(extended.number("exp"), 100);
    // Saved once: another score for the saved play is refused.
    EXPECT_EQ(post("game4/result/", with(me, {{"score", "10"}, {"used_items", ""}})).header, -9999);

    ASSERT_EQ(post("game4/start/", play(me)).header, 0);
    EXPECT_EQ(post("game4/retire/", with(me, {{"used_items", ""}})).header, 0);
    EXPECT_EQ(post("game4/result/", with(me, {{"score", "10"}, {"used_items", ""}})).header, -9999);

    // The client's report of a save that failed is kept.
    const std::string report = "score:10,used_item:,steps:[start:none]";
    ASSERT_EQ(post("backdoor4/save_app_error/", with(me, {{"path", "GameScene2::failSaveResultSingle()"},
                                                          {"code", "-9999"},
                                                          {"message", report}}))
                  .header,
              0);
    std::string stored;
    server_->withDatabase([&](Database& db) {
        auto row = db.prepare("SELECT uid, path, code, message FROM app_errors");
        while (row.step())
            stored +=
                std::to_string(row.integer(0)) + " " + row.text(1) + " " + row.text(2) + " " + row.text(3);
        row.reset();
    });
    EXPECT_EQ(stored, std::to_string(uid) + " GameScene2::failSaveResultSingle() -9999 " + report);
}

// The save reached the server but its answer was lost, and the client sends the same result again:
// it gets the first answer back, and nothing is counted twice.
TEST_F(PlayTest, AResultResentAfterItsAnswerWasLostGetsTheSameAnswerAndStoresNothingTwice) {
    const Fields me = guest(newGuest());
    ASSERT_EQ(post("game4/start/", play(me, "n1")).header, 0);
    const Fields result = with(me, {{"score", "400000"}, {"used_items", "r3"}});
    Reply first = post("game4/result/", result);
    ASSERT_EQ(first.header, 0);
    ASSERT_EQ(first.text("isLevelUp"), "1");
    const Reply before = post("user4/guest_login/", me);

    for (int resend = 0; resend < 2; ++resend) {
        advance(30);
        Reply again = post("game4/result/", result);
        ASSERT_EQ(again.header, 0);
        EXPECT_EQ(printCompact(again.detail), printCompact(first.detail));
    }
    const Reply after = post("user4/guest_login/", me);
    for (const char* key : {"lv", "exp", "pearl", "milk", "reserve_milk"})
        EXPECT_EQ(after.text(key), before.text(key)) << key;
    EXPECT_EQ(field(cJSON_GetArrayItem(after.item("weekly"), 0), "score"), "404000");
    int plays = 0;
    server_->withDatabase([&](Database& db) {
        auto row = db.prepare("SELECT plays FROM players WHERE uid = ?");
        row.with(static_cast<int64_t>(std::stoll(me.at("uid"))));
        plays = row.step() ? static_cast<int>(row.integer(0)) : -1;
        row.reset();
    });
    EXPECT_EQ(plays, 1);

    // A different result is not a resend; nor is one after a newer play was retired.
    EXPECT_EQ(post("game4/result/", with(me, {{"score", "400000"}, {"used_items", ""}})).header, -9999);
    ASSERT_EQ(post("game4/start/", play(me)).header, 0);
    ASSERT_EQ(post("game4/retire/", with(me, {{"used_items", ""}})).header, 0);
    EXPECT_EQ(post("game4/result/", result).header, -9999);
}

TEST_F(PlayTest, FriendRankingRankUpAndTheWeekClosingOnMonday) {
    seed();
    const long long aiko = loginFacebook("100001");
    const Fields me = asFacebook(aiko, "100001");
    Reply login = post("user4/login/", me);
    const cJSON* weekly = login.item("weekly");
    const int rankBefore = [&] {
        for (int i = 0; i < cJSON_GetArraySize(weekly); ++i)
            if (field(cJSON_GetArrayItem(weekly, i), "uid") == std::to_string(aiko))
                return i + 1;
        return 0;
    }();
    ASSERT_GT(rankBefore, 1); // seeded behind a friend
    ASSERT_EQ(post("game4/start/", play(me)).header, 0);
    Reply saved = post("game4/result/", with(me, {{"score", "900000"}, {"used_items", ""}}));
    ASSERT_EQ(saved.header, 0);
    EXPECT_EQ(saved.text("rank"), std::to_string(rankBefore));
    EXPECT_EQ(saved.text("rankAfter"), "1");
    EXPECT_EQ(saved.text("isRankUp"), "1");
    EXPECT_EQ(cJSON_GetArraySize(saved.item("rankTarget")), rankBefore - 1);
    EXPECT_EQ(field(saved.item("rankSelf"), "fid"), "100001");
    // The rows' pictures are the whole addresses the login and the profiles give: the client
    // downloads what it is given.
    EXPECT_EQ(field(saved.item("rankSelf"), "pic"), login.text("pic_square"));
    for (int i = 0; i < cJSON_GetArraySize(saved.item("rankTarget")); ++i) {
        const cJSON* row = cJSON_GetArrayItem(saved.item("rankTarget"), i);
        const std::string pic = field(row, "pic");
        EXPECT_EQ(pic.rfind("http://", 0), 0u) << pic;
        EXPECT_EQ(
            pic, post("user4/getProfile/", with(me, {{"target_uid", field(row, "uid")}})).text("pic_square"));
    }
    EXPECT_GT(saved.number("pt"), 0); // the seeded event runs

    // Move to the next Monday: a new week starts empty and the last one comes with the login.
    std::string timeLeft = login.text("time_left");
    EXPECT_FALSE(timeLeft.empty());
    const long long now = post("admin4/clock/", {}).number("now");
    ServerClock clock(0, 0);
    advance(clock.weekEnd(clock.weekNumber(now)) - now);
    Reply monday = post("user4/login/", me);
    const cJSON* lastWeekly = monday.item("last_weekly");
    ASSERT_GT(cJSON_GetArraySize(lastWeekly), 0);
    EXPECT_EQ(field(cJSON_GetArrayItem(lastWeekly, 0), "uid"), std::to_string(aiko));
    EXPECT_EQ(field(cJSON_GetArrayItem(lastWeekly, 0), "rank"), "1");
    const cJSON* fresh = monday.item("weekly");
    for (int i = 0; i < cJSON_GetArraySize(fresh); ++i)
        EXPECT_EQ(field(cJSON_GetArrayItem(fresh, i), "score"), "0");
}

} // namespace tk::server::testing
