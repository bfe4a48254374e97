// A bounded run of odd requests to every path: the server always answers the envelope and keeps
// serving. Values are drawn from a fixed seed, so a failure repeats.

#include <random>

#include "ServerFixture.h"

namespace tk::server::testing {

using FuzzTest = ServerTest;

// Builds 600 JSON bodies by hand from the lists below and sends each to a path drawn at random. A
// refusal is a good answer; what fails the test is an answer without an envelope.
TEST_F(FuzzTest, OddParametersOnEveryPathAlwaysGetAnEnvelope) {
    // Puts the identity 100001 and its token in place, which the values and the real-player half
    // of the requests use.
    seed();
    // The list is kept by hand, so a new path is covered only once it is added here. It holds no
    // admin4 path, so the run does not send the clock and event requests of that group.
    const char* paths[] = {
        "user4/guest_login/",
        "user4/login/",
        "user4/updateNickname/",
        "user4/updateProfile/",
        "user4/updateNNFlg/",
        "user4/get_pearl",
        "user4/getProfile/",
        "user4/thx4review/",
        "user4/invitationInput/",
        "game4/itemList",
        "game4/start/",
        "game4/result/",
        "game4/retire/",
        "backdoor4/save_app_error/",
        "vs4/situationList/",
        "vs4/opponentStatus/",
        "vs4/opponent_user/",
        "vs4/opponent_fb/",
        "vs4/opponent_random/",
        "vs4/opponentList_fb/",
        "vs4/itemList/",
        "vs4/start/",
        "vs4/result/",
        "event4/getFriendRanking/",
        "event4/getWorldRanking/",
        "friend4/send_msg_app/",
        "friend4/gimme/",
        "shop4/get_message_list/",
        "shop4/open_message/",
        "shop4/milk/",
        "friend4/get_picklist_msg_fb/",
        "friend4/search_players/",
        "friend4/send_msg_fb/",
        "fb4/wallPost/",
        "friend4/get_picklist_req_fb/",
        "friend4/search_anti_players/",
        "friend4/send_req_fb/",
        "purchase4/aproducts/",
        "purchase4/apearl/",
        "social4/gplus_refresh/",
    };
    // Keys are drawn without regard to the path, so a body often carries fields its path has no
    // use for and lacks those it needs.
    const char* keys[] = {"uid",
                          "sns",
                          "fid",
                          "access_token",
                          "gid",
                          "g_access_token",
                          "nickname",
                          "icon",
                          "nn_flg",
                          "target_uid",
                          "vsid",
                          "opponent_uid",
                          "opponent_fid",
                          "random_flg",
                          "score",
                          "use_items",
                          "use_items_rare",
                          "used_items",
                          "mid",
                          "sid",
                          "type",
                          "page",
                          "search_str",
                          "target_fid",
                          "value",
                          "invitation_code",
                          "product_id",
                          "receipt",
                          "path",
                          "code",
                          "message",
                          "resend",
                          "unlockedList"};
    // Values that are odd for some key: signs, overflow, lists, other JSON kinds, the seeded ids.
    const char* values[] = {"\"\"",
                            "\"-1\"",
                            "\"0\"",
                            "\"1\"",
                            "\"2\"",
                            "\"3\"",
                            "\"abc\"",
                            "\"99999999999999999999\"",
                            "\"-9223372036854775808\"",
                            "\"n1,n2,n3,n4\"",
                            "\"r1\"",
                            "\"r3,n4\"",
                            "\"100001\"",
                            "\"fb-dev-token-aiko\"",
                            "\"200001\"",
                            "12",
                            "-7.5",
                            "true",
                            "null",
                            "[\"a\", 1]",
                            "{\"x\": \"y\"}",
                            "\"\\u0000\\n%s%d'\\\"; DROP TABLE players;--\"",
                            "\"\xE3\x81\x82\xF0\x9F\x98\x80\"",
                            "\"1e309\"",
                            "1e309"};
    // The standard fixes the sequence of mt19937 for a given seed. The draws use its raw output
    // with a remainder, because the results of the standard distributions may differ between
    // libraries.
    std::mt19937 random(2026);
    // The parameter is a reference so that the array keeps its type; as a pointer it would give
    // std::size no length.
    auto pick = [&](auto& list) { return list[random() % std::size(list)]; };
    int answered = 0;
    for (int round = 0; round < 600; ++round) {
        std::string body = "{";
        // Zero to seven random fields; with zero the body can be the empty object. The values are
        // already JSON text and go in unquoted, so null, true or a list keeps its own kind.
        int fields = static_cast<int>(random() % 8);
        for (int f = 0; f < fields; ++f)
            body += std::string(f ? ", " : "") + "\"" + pick(keys) + "\": " + pick(values);
        // Half of the requests come as a real player, so the rules behind the checks run too.
        if (random() % 2)
            body += std::string(fields ? ", " : "") + "\"uid\": \"" + std::to_string(1 + random() % 10) +
                    "\", \"fid\": \"100001\", \"access_token\": \"fb-dev-token-aiko\"";
        // The player's fields follow the random ones, so a body can name uid twice, as in {"uid":
        // "abc", "uid": "7"}. That uid runs from 1 to 10 while the identity stays 100001, so many
        // of the pairs do not belong together.
        body += "}";
        const char* path = pick(paths);
        // Sends the text exactly as built, with its repeated keys and bare values.
        Reply reply = postRaw(path, body);
        // Stops at the first broken answer and prints the path and body, which are enough to send
        // the request again.
        ASSERT_NE(reply.root, nullptr) << path << " " << body;
        // Any header but -1 counts as answered, refusals included.
        answered += reply.header != -1;
    }
    // Has to equal the number of rounds in the loop above.
    EXPECT_EQ(answered, 600);
    // After all the odd writes a proper login must still succeed, so the run has neither stopped
    // the server nor spoiled this player.
    EXPECT_EQ(post("user4/login/", facebook(0, "100001", "fb-dev-token-aiko")).header, 0);
}

} // namespace tk::server::testing
