#include "ServerFixture.h"

namespace tk::server::testing {

class VersusTest : public ServerTest {
protected:
    // Starts and saves one versus play; returns the result's answer.
    Reply playRound(const Fields& me, const std::string& vsid, long long opponent, long long score) {
        Reply start = post("vs4/start/", with(me, {{"vsid", vsid},
                                                   {"opponent_uid", std::to_string(opponent)},
                                                   {"random_flg", "0"},
                                                   {"use_items", ""},
                                                   {"use_items_rare", ""}}));
        EXPECT_EQ(start.header, 0) << "start " << vsid;
        return post("vs4/result/", with(me, {{"score", std::to_string(score)},
                                             {"vsid", vsid},
                                             {"used_items", ""},
                                             {"opponent_uid", std::to_string(opponent)},
                                             {"random_flg", "0"}}));
    }
    static std::string scores(const Reply& reply, const char* key) {
        std::string out;
        const cJSON* list = reply.item(key);
        for (int i = 0; i < cJSON_GetArraySize(list); ++i) {
            const cJSON* record = cJSON_GetArrayItem(list, i);
            out += (i ? " " : "") + field(record, "self") + ":" + field(record, "opponent");
        }
        return out;
    }
    // Milk for many rounds: each test player gets a reserve first.
    void fillMilk(const Fields& me) {
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(post("shop4/milk/", me).header, 0);
    }
};

TEST_F(VersusTest, ThreeRoundsInTurnsWithPointsAndOutcome) {
    const long long a = newGuest(), b = newGuest();
    const Fields asA = guest(a), asB = guest(b);
    post("user4/updateNickname/", with(asA, {{"nickname", "Anna"}}));
    post("user4/updateNickname/", with(asB, {{"nickname", "Bo"}}));
    // A match against a new opponent has no id until its first result.
    Reply before = post("vs4/opponent_user/", with(asA, {{"opponent_uid", std::to_string(b)}}));
    ASSERT_EQ(before.header, 0);
    EXPECT_EQ(before.text("vsid"), "-1");
    EXPECT_EQ(before.text("situation"), "your turn");
    EXPECT_EQ(before.text("opponent_name"), "Bo");
    EXPECT_EQ(scores(before, "scores"), "-1:-1 -1:-1 -1:-1");
    // The profile's battle button asks the status with the profile's vsid -1 and the opponent.
    Reply fromProfile =
        post("vs4/opponentStatus/", with(asA, {{"vsid", "-1"}, {"opponent_uid", std::to_string(b)}}));
    ASSERT_EQ(fromProfile.header, 0);
    EXPECT_EQ(fromProfile.text("vsid"), "-1");
    EXPECT_EQ(fromProfile.text("opponent_uid"), std::to_string(b));
    EXPECT_EQ(post("vs4/opponentStatus/", with(asA, {{"vsid", "-1"}})).header, -5000);

    Reply a1 = playRound(asA, "-1", b, 300000);
    ASSERT_EQ(a1.header, 0);
    const std::string vsid = a1.text("vsid");
    EXPECT_NE(vsid, "-1");
    EXPECT_EQ(a1.text("situation"), "their turn");
    EXPECT_EQ(post("vs4/start/", with(asA, {{"vsid", vsid},
                                            {"opponent_uid", std::to_string(b)},
                                            {"random_flg", "0"},
                                            {"use_items", ""},
                                            {"use_items_rare", ""}}))
                  .header,
              -9999); // not A's turn
    EXPECT_EQ(post("vs4/opponentStatus/", with(asB, {{"vsid", vsid}})).text("situation"), "your turn");

    // B finishes round 1 (and keeps the turn to open round 2), then A finishes 2 and opens 3, B ends.
    struct Step {
        bool byA;
        long long score;
        const char* situationForPlayer;
    };
    const Step steps[] = {{false, 200000, "your turn"},
                          {false, 500000, "their turn"},
                          {true, 400000, "your turn"},
                          {true, 100000, "their turn"},
                          {false, 350000, "you win"}};
    for (const auto& step : steps) {
        Reply r = playRound(step.byA ? asA : asB, vsid, step.byA ? b : a, step.score);
        ASSERT_EQ(r.header, 0);
        EXPECT_EQ(r.text("situation"), step.situationForPlayer);
        EXPECT_EQ(r.text("vsid"), vsid);
    }
    // Rounds: A wins 1 (300k-200k), loses 2 (400k-500k), loses 3 (100k-350k): 3+1+1 against 1+3+3.
    Reply final = post("vs4/opponentStatus/", with(asA, {{"vsid", vsid}}));
    EXPECT_EQ(final.text("situation"), "you lose");
    EXPECT_EQ(scores(final, "scores"), "300000:200000 400000:500000 100000:350000");
    EXPECT_EQ(scores(final, "pts"), "3:1 1:3 1:3 5:7");
    Reply profile = post("user4/getProfile/", with(asB, {{"target_uid", std::to_string(b)}}));
    EXPECT_EQ(profile.text("win"), "1");
    EXPECT_EQ(profile.text("newest_consecutives"), "1");
    EXPECT_EQ(post("user4/getProfile/", with(asB, {{"target_uid", std::to_string(a)}})).text("lose"), "1");

    // Finished matches are listed by situation; play again starts a new match.
    Reply list = post("vs4/situationList/", asA);
    const cJSON* lost = cJSON_GetObjectItem(list.item("situations"), "you lose");
    ASSERT_EQ(cJSON_GetArraySize(lost), 1);
    EXPECT_EQ(field(cJSON_GetArrayItem(lost, 0), "vsid"), vsid);
    Reply again = playRound(asA, "-1", b, 1000);
    EXPECT_NE(again.text("vsid"), vsid);
}

TEST_F(VersusTest, ResultIsSavedOnceAndTheInterstitialComesEveryFewResults) {
    const long long a = newGuest(), b = newGuest();
    const Fields asA = guest(a), asB = guest(b);
    Reply first = playRound(asA, "-1", b, 1000);
    const std::string vsid = first.text("vsid");
    EXPECT_EQ(first.text("interstitial"), "0");
    // The same round sent again (an interrupted play resent at login) changes nothing.
    Reply repeat = post("vs4/result/", with(asA, {{"score", "999"}, {"vsid", vsid}, {"used_items", ""}}));
    EXPECT_EQ(repeat.header, 0);
    EXPECT_EQ(scores(repeat, "scores"), "1000:-1 -1:-1 -1:-1");
    EXPECT_EQ(post("vs4/result/", with(asA, {{"score", "5"}, {"vsid", "-1"}, {"used_items", ""}})).header,
              -9999);
    // The first round resent as it was stored on the device (vsid -1, the opponent, no
    // "used_items"): the match its save created, so the device can let the stored play go.
    Reply resent = post(
        "vs4/result/",
        with(asA,
             {{"score", "1000"}, {"vsid", "-1"}, {"opponent_uid", std::to_string(b)}, {"random_flg", "0"}}));
    EXPECT_EQ(resent.header, 0);
    EXPECT_EQ(resent.text("vsid"), vsid);
    EXPECT_EQ(scores(resent, "scores"), "1000:-1 -1:-1 -1:-1");
    // Someone else's match is not there for this player.
    const long long c = newGuest();
    EXPECT_EQ(post("vs4/opponentStatus/", with(guest(c), {{"vsid", vsid}})).header, -5000);

    playRound(asB, vsid, a, 2000);
    Reply third = playRound(asB, vsid, a, 3000);
    EXPECT_EQ(third.text("interstitial"), "0");
    // Every third result of a player asks for an interstitial: A's third is the match's fifth play.
    EXPECT_EQ(playRound(asA, vsid, b, 4000).text("interstitial"), "0");
    EXPECT_EQ(playRound(asA, vsid, b, 5000).text("interstitial"), "1");
}

TEST_F(VersusTest, UnplayedTurnEndsTheMatchAsGameOver) {
    const long long a = newGuest(), b = newGuest();
    Reply first = playRound(guest(a), "-1", b, 1000);
    const std::string vsid = first.text("vsid");
    Reply their = post("vs4/situationList/", guest(a));
    const cJSON* waiting = cJSON_GetObjectItem(their.item("situations"), "their turn");
    ASSERT_EQ(cJSON_GetArraySize(waiting), 1);
    EXPECT_EQ(field(cJSON_GetArrayItem(waiting, 0), "time_ago"), "just now");
    Reply theirs = post("vs4/situationList/", guest(b));
    const cJSON* yours = cJSON_GetObjectItem(theirs.item("situations"), "your turn");
    EXPECT_EQ(field(cJSON_GetArrayItem(yours, 0), "time_left"), "3d 00h");
    advance(2 * 3600 + 60);
    their = post("vs4/situationList/", guest(a));
    EXPECT_EQ(
        field(cJSON_GetArrayItem(cJSON_GetObjectItem(their.item("situations"), "their turn"), 0), "time_ago"),
        "2 h ago");
    theirs = post("vs4/situationList/", guest(b));
    EXPECT_EQ(field(cJSON_GetArrayItem(cJSON_GetObjectItem(theirs.item("situations"), "your turn"), 0),
                    "time_left"),
              "2d 21h");

    advance(config_.game.versusTurnSeconds + 1);
    for (long long uid : {a, b})
        EXPECT_EQ(post("vs4/opponentStatus/", with(guest(uid), {{"vsid", vsid}})).text("situation"),
                  "game over");
    EXPECT_EQ(post("vs4/start/", with(guest(b), {{"vsid", vsid},
                                                 {"opponent_uid", std::to_string(a)},
                                                 {"random_flg", "0"},
                                                 {"use_items", ""},
                                                 {"use_items_rare", ""}}))
                  .header,
              -9999);
    Reply ended = post("vs4/situationList/", guest(a));
    const cJSON* over = cJSON_GetObjectItem(ended.item("situations"), "game over");
    EXPECT_EQ(cJSON_GetArraySize(over), 1);
    // It counts for neither side.
    for (long long uid : {a, b}) {
        Reply profile = post("user4/getProfile/", with(guest(a), {{"target_uid", std::to_string(uid)}}));
        EXPECT_EQ(profile.text("win") + profile.text("lose") + profile.text("draw"), "000") << uid;
    }
    // The pair may start afresh.
    EXPECT_EQ(post("vs4/opponent_user/", with(guest(a), {{"opponent_uid", std::to_string(b)}})).text("vsid"),
              "-1");
}

TEST_F(VersusTest, RandomOpponentAndFriendLists) {
    const long long lonely = newGuest();
    EXPECT_EQ(post("vs4/opponent_random/", with(guest(lonely), {{"nn_flg", "1"}})).header, 4901);
    seed();
    Reply random = post("vs4/opponent_random/", with(guest(lonely), {{"nn_flg", "1"}}));
    ASSERT_EQ(random.header, 0);
    EXPECT_EQ(random.text("vsid"), "-1");
    EXPECT_NE(random.text("opponent_uid"), std::to_string(lonely));
    EXPECT_EQ(post("vs4/opponentList_fb/", guest(lonely)).header, -5000);

    const long long aiko = loginFacebook("100001");
    const Fields me = asFacebook(aiko, "100001");
    Reply lists = post("vs4/opponentList_fb/", me);
    ASSERT_EQ(lists.header, 0);
    EXPECT_EQ(cJSON_GetArraySize(lists.item("friend")), 3); // Ben, Chloe, Dmitri play
    EXPECT_EQ(cJSON_GetArraySize(lists.item("pts")), 4);
    // The seeded world has a match in every situation for her.
    Reply all = post("vs4/situationList/", me);
    const cJSON* situations = all.item("situations");
    for (const char* key : {"your turn", "their turn", "you win", "you lose", "draw", "game over"})
        EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(situations, key)), 1) << key;
    // A friend by social id: the running match, or -5000 for someone who is not a friend.
    Reply ben = post("vs4/opponent_fb/", with(me, {{"opponent_fid", "100002"}}));
    EXPECT_EQ(ben.text("situation"), "your turn");
    EXPECT_EQ(ben.text("isFriend"), "1");
    EXPECT_EQ(post("vs4/opponent_fb/", with(me, {{"opponent_fid", "200001"}})).header, -5000);
    EXPECT_EQ(post("vs4/itemList/", me).header, 0);

    // Grace's seeded matches read as their comments say, by the turn order of the rounds: her
    // turn against Hugo (she plays the last round), Isla's against her.
    Reply login = post("user4/login/", googlePlus(0, "200001", "gp-dev-token-grace"));
    ASSERT_EQ(login.header, 0);
    const Fields grace = googlePlus(login.number("uid"), "200001", "gp-dev-token-grace");
    Reply list = post("vs4/situationList/", grace);
    const cJSON* graces = list.item("situations");
    for (const char* key : {"your turn", "their turn"})
        ASSERT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(graces, key)), 1) << key;
    const cJSON* hers = cJSON_GetArrayItem(cJSON_GetObjectItem(graces, "your turn"), 0);
    EXPECT_EQ(field(hers, "opponent_name"), "Hugo Weber");
    Reply hugo = post("vs4/opponentStatus/", with(grace, {{"vsid", field(hers, "vsid")}}));
    // Hugo has played round 3; Grace has not: his score there stays hidden until she plays.
    EXPECT_EQ(scores(hugo, "scores"), "410000:450000 390000:370000 -1:400000");
}

} // namespace tk::server::testing
