/*
 * Exercises a game server at its edges: malformed requests, maintenance mode, access rules, pages
 * and pictures, option parsing and parallel players. Most requests travel over HTTP through the
 * fixture's post, postRaw and get, while a few checks call the server object or its database
 * directly. A test usually creates a guest, provokes the server, then logs the same guest in again
 * to read what was really kept. The parallel tests give each thread its own client and result
 * slot, join the threads, and only then compare totals.
 */
#include <set>
#include <thread>

#include "ServerFixture.h"
#include "server/Avatar.h"
#include "server/Pages.h"

namespace tk::server::testing {

using RobustnessTest = ServerTest;

// Each body goes out raw, so the server sees exactly these bytes. The header shows the refusal;
// the log, the player count and a final login show that nothing else happened.
TEST_F(RobustnessTest, BadRequestsGetANonZeroHeaderAndStoreNothing) {
    // The one valid player of this test. Its uid goes into many of the bodies, so those requests
    // name a real player and fail on another field.
    const long long uid = newGuest();
    const std::string me = std::to_string(uid);
    struct Case {
        const char* path;
        std::string body;
        int header;
    };
    auto nickname = [&](const std::string& text) {
        return "{\"uid\": \"" + me + "\", \"nickname\": \"" + text + "\"}";
    };
    // The row with 70000 blanks is still valid JSON, since blanks may stand before a value. Its
    // size alone is what earns -1002 instead of -1000.
    const Case cases[] = {
        {"no/such/path/", "{}", -1001},
        {"user4/guest_login/", "{\"uid\": ", -1000},
        {"user4/guest_login/", "[1, 2]", -1000},
        {"user4/guest_login/", "", -1000},
        {"game4/start/", "{}", -1000},                                                  // no uid
        {"game4/start/", "{\"uid\": \"abc\"}", -1000},                                  // not a number
        {"game4/start/", "{\"uid\": {\"x\": 1}}", -1000},                               // not a text
        {"game4/start/", "{\"uid\": \"99999999\", \"use_items\": \"\"}", -1004},        // no such player
        {"game4/start/", "{\"uid\": \"" + me + "\", \"use_items\": \"n1,zz\"}", -1000}, // unknown item
        {"game4/result/", "{\"uid\": \"" + me + "\", \"score\": \"12abc\"}", -1000},
        {"shop4/open_message/", "{\"uid\": \"" + me + "\"}", -1000}, // no mid
        {"user4/login/", "{\"uid\": \"0\", \"sns\": \"7\"}", -1000},
        {"user4/updateNickname/",
         "{\"uid\": \"" + me + "\", \"nickname\": " + std::string(70000, ' ') + "\"x\"}", -1002},
        // Texts: NUL (which would cut "a" out of the rest), control characters, and bytes or
        // escapes that are not UTF-8 (a stray byte, an overlong form, surrogates).
        {"user4/updateNickname/", nickname("a\\u0000bcdefghijkl"), -1000},
        {"user4/updateNickname/", nickname("a\\tb"), -1000},
        {"user4/updateNickname/", nickname("a\x01"), -1000},
        {"user4/updateNickname/", nickname("ab\xFF"), -1000},
        {"user4/updateNickname/", nickname("\xC0\xAF"), -1000},
        {"user4/updateNickname/", nickname("\xED\xA0\x80"), -1000},
        {"user4/updateNickname/", nickname("\\ud800"), -1000},
    };
    ::testing::internal::CaptureStderr();
    // Stderr is captured from before this loop, so that the refusals it causes can be counted
    // below. The body is cut to 60 characters to keep the oversized case out of a failure message.
    for (const auto& c : cases)
        EXPECT_EQ(postRaw(c.path, c.body).header, c.header) << c.path << " " << c.body.substr(0, 60);
    // A guest made before a parameter turns out mistyped is rolled back with the request.
    EXPECT_EQ(postRaw("user4/guest_login/", "{\"uid\": \"0\", \"device_token_id\": [1]}").header, -1000);
    // Ends the capture, so later requests in this test don't add to the count.
    const std::string log = ::testing::internal::GetCapturedStderr();
    // One log line per refusal.
    size_t lines = 0;
    // Restarting one character past the last match counts each occurrence once. With 20 cases and
    // the mistyped guest login after them, 21 lines are expected.
    for (size_t at = log.find("refused "); at != std::string::npos; at = log.find("refused ", at + 1))
        ++lines;
    EXPECT_EQ(lines, std::size(cases) + 1) << log;
    int64_t players = 0;
    // Counts rows in the server's own database, because a reply can't show a player left behind.
    // If the query gave no row, -1 makes the check below fail.
    server_->withDatabase([&](Database& db) {
        auto count = db.prepare("SELECT COUNT(*) FROM players");
        players = count.step() ? count.integer(0) : -1;
    });
    // Only the guest from the top remains. The login requests with uid 0, which otherwise ask for
    // a new account, must leave no row.
    EXPECT_EQ(players, 1);
    // None of them took milk or changed the player.
    Reply login = post("user4/guest_login/", guest(uid));
    // Five is a new guest's full milk, so none of the refused game starts took any.
    EXPECT_EQ(login.text("milk"), "5");
    EXPECT_EQ(login.text("nickname"), "");
    // A numeric JSON value is read as its decimal text.
    EXPECT_EQ(postRaw("user4/get_pearl", "{\"uid\": " + me + "}").header, 0);
}

// What the server says and keeps is UTF-8: a refusal quoting a client's text cuts it between
// characters, a report keeps its line breaks, and an escaped backslash is not taken for an escape.
TEST_F(RobustnessTest, AnswersAndStoredTextsStayUtf8) {
    // One player serves all three checks: a quoted refusal, a stored nickname and a stored error
    // report.
    const Fields me = guest(newGuest());
    std::string longId;
    // Thirty copies of a three-byte character make 90 bytes. A cut at a fixed byte count could
    // split one: 40 bytes would end one byte into the fourteenth character.
    for (int i = 0; i < 30; ++i)
        longId += "\xE3\x81\x82";
    // The long text is no known item, so the start is refused and the message quotes it.
    Reply refused = post("game4/start/", with(me, {{"use_items", longId}, {"use_items_rare", ""}}));
    EXPECT_EQ(refused.header, -1000);
    const std::string message = refused.text("message");
    // At least one whole character must survive the cut; the next check rules out a broken one at
    // its end.
    EXPECT_NE(message.find("\xE3\x81\x82"), std::string::npos) << message;
    EXPECT_TRUE(validUtf8(message)) << message;

    EXPECT_EQ(post("user4/updateNickname/", with(me, {{"nickname", "\\u0000"}})).header, 0);
    EXPECT_EQ(post("user4/guest_login/", me).text("nickname"), "\\u0000");
    // Holds a line feed and a tab. A tab is refused in a nickname, but a report must keep both.
    const std::string report = "steps:[a,b]\n\tat play";
    ASSERT_EQ(
        post("backdoor4/save_app_error/", with(me, {{"path", "p"}, {"code", "-1"}, {"message", report}}))
            .header,
        0);
    std::string stored;
    // Reads the stored row itself, as the reply to the report only says that it was accepted.
    server_->withDatabase([&](Database& db) {
        auto row = db.prepare("SELECT message FROM app_errors");
        stored = row.step() ? row.text(0) : "";
    });
    EXPECT_EQ(stored, report);
}

// Switches maintenance on and off through the admin path, which must go on answering meanwhile, or
// it could not be switched off again.
TEST_F(RobustnessTest, MaintenanceAnswersEveryPathWithTheNoteButKeepsPurchases) {
    const long long uid = newGuest();
    ASSERT_EQ(post("admin4/maintenance/", {{"on", "1"}, {"note", "Back at 10:00"}}).header, 0);
    // The unknown path is included on purpose: it normally gives -1001, but under maintenance it
    // must give -2000 like the others.
    for (const char* path : {"user4/guest_login/", "game4/start/", "no/such/path/"}) {
        Reply reply = post(path, guest(uid));
        EXPECT_EQ(reply.header, -2000) << path;
        // In these replies detail is an array holding one object, so the note is read from its
        // first element. The purchase reply below has an object there, and text() reads it
        // directly.
        ASSERT_TRUE(cJSON_IsArray(reply.detail));
        EXPECT_EQ(field(cJSON_GetArrayItem(reply.detail, 0), "note"), "Back at 10:00");
    }
    // The host reports a paid purchase: it is kept and its pearls told along with the note.
    Reply bought =
        post("purchase4/apearl/",
             {{"uid", std::to_string(uid)}, {"product_id", "com.tumblekit.game.pearl10"}, {"receipt", "m1"}});
    // The header still says maintenance although the purchase was stored. Success shows in the
    // pearl field here and in the balance after maintenance ends.
    EXPECT_EQ(bought.header, -2000);
    EXPECT_EQ(bought.text("pearl"), "10");
    EXPECT_EQ(bought.text("note"), "Back at 10:00");
    ASSERT_EQ(post("admin4/maintenance/", {{"on", "0"}}).header, 0);
    Reply login = post("user4/guest_login/", guest(uid));
    EXPECT_EQ(login.header, 0);
    // Adds up to 21, which also shows that the purchase was credited once.
    EXPECT_EQ(login.number("pearl"), 10 + 1 + 10); // start, first login bonus, purchase

    // A server started in maintenance.
    startServer([](ServerConfig& c) { c.maintenance = true; });
    // startServer builds a new server on the same database, so the uid is still known. The refusal
    // comes from the configuration this time, with no admin request sent.
    EXPECT_EQ(post("user4/guest_login/", guest(uid)).header, -2000);
}

TEST_F(RobustnessTest, AdminPathsAndNonLoopbackAddressesNeedPermission) {
    // Calls handlePost directly because the test client connects from 127.0.0.1. The last argument
    // plays the part of the sender's address.
    Answer answer = server_->handlePost("/admin4/clock/", "{\"advance\": \"100\"}", "192.168.1.20");
    EXPECT_NE(answer.body.find("-1005"), std::string::npos);
    // The same path is open to the loopback client. An offset of "0" also proves that the refused
    // advance of 100 was not applied.
    EXPECT_EQ(post("admin4/clock/", {}).text("offset"), "0");

    ServerConfig remote = defaultConfig();
    // This address means every network interface. With port 0 the system picks a free port, so a
    // port already in use can't be what makes bind return -1.
    remote.host = "0.0.0.0";
    remote.port = 0;
    // A database file of its own keeps this second server apart from the one the fixture is
    // running.
    remote.databasePath = (folder_ / "remote.sqlite").string();
    GameServer refused(remote);
    EXPECT_EQ(refused.bind(), -1);
    EXPECT_TRUE(isLoopbackAddress("127.0.0.1"));
    EXPECT_TRUE(isLoopbackAddress("::1"));
    EXPECT_FALSE(isLoopbackAddress("10.0.0.1"));
}

TEST_F(RobustnessTest, PagesAnswerSmallHtml) {
    const long long uid = newGuest();
    struct Case {
        std::string path;
        int status;
        const char* contains;
    };
    // Each row gives a path, the expected status and a text the body must contain. The same
    // invitation path is tried with a real uid and an unknown one, and "PNG" is found in the
    // signature at the start of an image file.
    const Case cases[] = {
        {"user4/promotion_output/" + std::to_string(uid) + "/en/3/", 200, "Thank you"},
        {"user4/invitation/" + std::to_string(uid) + "/ja/3/", 200, "invitation code"},
        {"user4/invitation/999999/ja/3/", 404, "not found"},
        {"document/notice_ja.html", 200, "News"},
        {"document/info/info03_en.html", 200, "Event Rules"},
        {"document/agreement.html", 200, "Terms"},
        {"document/unknown.html", 404, "not found"},
        {"Images/Anonymous/Anonymous_2.png", 200, "PNG"},
    };
    for (const auto& c : cases) {
        auto result = get(c.path);
        // Stops the test when no answer came, since the lines below dereference the result.
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, c.status) << c.path;
        EXPECT_NE(result->body.find(c.contains), std::string::npos) << c.path;
    }
    // The ampersand must be escaped once only: "<" becomes "&lt;" and not "&amp;lt;", which would
    // happen if ampersands were replaced last.
    EXPECT_EQ(escapeHtml("<a href='x'>&</a>"), "&lt;a href=&#39;x&#39;&gt;&amp;&lt;/a&gt;");
}

// Players' pictures are portraits a photo frame can show: the size of a thumbnail, the same for the
// same player every time, and told apart by colour between players.
TEST_F(RobustnessTest, PlayersPicturesArePortraitsOfTheirOwnColour) {
    // PNG stores its numbers with the highest byte first. Each char is cast to uint8_t before
    // widening, because a signed char such as 0x89 would otherwise spread ones over the upper
    // bits. The caller must make sure that four bytes exist from the given offset.
    auto readBigEndian = [](const std::string& bytes, std::size_t at) {
        return (std::uint32_t(std::uint8_t(bytes[at])) << 24) |
               (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
    };
    // Holds whole files, so identical pictures collapse into one entry. Player 100001 is asked for
    // twice: four requests must leave three entries.
    std::set<std::string> pictures;
    for (const char* path : {"pic/100001.png", "pic/100002.png", "pic/200001.png", "pic/100001.png"}) {
        auto result = get(path);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 200) << path;
        const std::string& png = result->body;
        // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, checksum
        // 4), together 33. Any real picture is longer, and the fixed offsets read below stay in
        // range.
        ASSERT_GT(png.size(), 33u) << path;
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << path;
        EXPECT_EQ(png.substr(12, 4), "IHDR") << path;
        // IHDR data begins at byte 16 with the width, followed by the height at byte 20.
        EXPECT_EQ(readBigEndian(png, 16), std::uint32_t(kAvatarSize)) << path;
        EXPECT_EQ(readBigEndian(png, 20), std::uint32_t(kAvatarSize)) << path;
        pictures.insert(png);
    }
    EXPECT_EQ(pictures.size(), 3u) << "one picture per player, the same one each time";
}

// applyArguments fills the configuration and returns an empty string on success or a message on
// failure.
TEST_F(RobustnessTest, CommandLineAndEnvironment) {
    ServerConfig config = defaultConfig();
    // Covers an option with its value as the next word, one joined by "=", one without a value,
    // and a negative number. "n3:4:7" gives item n3, found at index 1, level 4 and a price of 7
    // pearls.
    EXPECT_EQ(applyArguments(config, {"--port", "9000", "--db=/tmp/x.sqlite", "--maintenance", "--item",
                                      "n3:4:7", "--change-rate", "3:6", "--clock-offset", "-60"}),
              "");
    EXPECT_EQ(config.port, 9000);
    EXPECT_EQ(config.databasePath, "/tmp/x.sqlite");
    EXPECT_TRUE(config.maintenance);
    EXPECT_EQ(config.game.items[1].needLevel, 4);
    EXPECT_EQ(config.game.items[1].pearls, 7);
    EXPECT_EQ(config.game.changeRateMilk, 3);
    EXPECT_EQ(config.clockOffsetSeconds, -60);
    // Starts from fresh defaults, so the database path can only come from the folder option.
    ServerConfig folder = defaultConfig();
    EXPECT_EQ(applyArguments(folder, {"--data-dir", "/tmp/tk"}), "");
    EXPECT_EQ(folder.databasePath, "/tmp/tk/server.sqlite");
    // In order: a port that is no number, an unknown option, an unknown item, a rate of 2, an
    // option lacking its value, and a word that is no option.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--port", "x"},
                                         {"--nope"},
                                         {"--item", "n9:1:1"},
                                         {"--rare-rate", "2"},
                                         {"--port"},
                                         {"stray"}}) {
        ServerConfig c = defaultConfig();
        EXPECT_NE(applyArguments(c, bad), "") << bad[0];
    }
    EXPECT_NE(helpText().find("--db FILE"), std::string::npos);
}

// Many players at once: plays, milk gifts and versus turns from parallel clients, then the totals.
TEST_F(RobustnessTest, ConcurrentPlayersKeepTheirTotals) {
    // Four plays and one versus turn use exactly the five milk of a new guest. Raising kPlays
    // would make starts fail for lack of milk, as the clock stands still.
    constexpr int kPlayers = 8, kPlays = 4;
    std::vector<long long> uids;
    for (int i = 0; i < kPlayers; ++i)
        uids.push_back(newGuest());
    // Read from the first guest and used for all eight, since all were created the same way.
    const long long startPearls = post("user4/guest_login/", guest(uids[0])).number("pearl");
    std::vector<std::thread> threads;
    // Sized before the threads start, and each thread writes only its own element, so no lock is
    // needed.
    std::vector<std::string> failures(kPlayers);
    for (int i = 0; i < kPlayers; ++i) {
        // The index is captured by value because the loop goes on changing it. All else is
        // captured by reference, so the threads must be joined before those variables go away.
        threads.emplace_back([&, i] {
            auto client = testClient(server_->port());
            // Returns the first envelope element's value, the header, as text. Without a number
            // there it returns the whole body, so the cause ends up in the failure text.
            auto send = [&](const std::string& path, Fields fields) {
                Json object = makeObject();
                for (const auto& [key, value] : fields)
                    put(object.get(), key.c_str(), value);
                auto result =
                    client->Post(("/" + path).c_str(), printCompact(object.get()), "application/json");
                if (!result)
                    return std::string("no answer");
                Json root(cJSON_Parse(result->body.c_str()));
                const cJSON* first = cJSON_GetArrayItem(root.get(), 0);
                const cJSON* value = cJSON_GetObjectItem(first, "value");
                return cJSON_IsNumber(value) ? std::to_string(value->valueint) : result->body;
            };
            const Fields me = guest(uids[i]);
            // The players form a ring: 0 plays 1, and 7 plays 0. Each of them is thus in two
            // matches, once as opener and once as opponent.
            const long long opponent = uids[(i + 1) % kPlayers];
            // Guests have no friends, so every gift is refused: none may slip through meanwhile.
            if (send("friend4/send_msg_app/",
                     with(me, {{"target_uid", std::to_string(opponent)}, {"type", "1"}})) != "-5000")
                failures[i] += "gift to a stranger accepted; ";
            for (int p = 0; p < kPlays; ++p) {
                // Item n1 is paid for at the start, so the pearl is gone even though used_items
                // stays empty in the result.
                std::string start =
                    send("game4/start/", with(me, {{"use_items", "n1"}, {"use_items_rare", ""}}));
                std::string result =
                    send("game4/result/",
                         with(me, {{"score", std::to_string(1000 * (p + 1))}, {"used_items", ""}}));
                if (start != "0" || result != "0")
                    failures[i] += "play " + std::to_string(p) + ": " + start + " " + result + "; ";
            }
            // One versus opening against the next player; the match is created by the result.
            std::string vsStart = send("vs4/start/", with(me, {{"vsid", "-1"},
                                                               {"opponent_uid", std::to_string(opponent)},
                                                               {"random_flg", "1"},
                                                               {"use_items", ""},
                                                               {"use_items_rare", ""}}));
            std::string vsResult = send("vs4/result/", with(me, {{"score", "5000"},
                                                                 {"vsid", "-1"},
                                                                 {"used_items", ""},
                                                                 {"opponent_uid", std::to_string(opponent)},
                                                                 {"random_flg", "1"}}));
            if (vsStart != "0" || vsResult != "0")
                failures[i] += "versus " + vsStart + " " + vsResult + "; ";
        });
    }
    // Every thread must have ended before the failure texts and totals are read.
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < kPlayers; ++i)
        EXPECT_EQ(failures[i], "") << "player " << i;

    // Sums the matches every player sees. The ring has 8 matches, each listed by both sides, so 16
    // are expected.
    long long matches = 0;
    for (int i = 0; i < kPlayers; ++i) {
        Reply login = post("user4/guest_login/", guest(uids[i]));
        // Four plays with item n1 at one pearl each, and five milk for five plays.
        EXPECT_EQ(login.number("pearl"), startPearls - kPlays) << i;
        EXPECT_EQ(login.text("milk"), "0") << i;
        // The week keeps the best single play (1 % level bonus); the best score also counts versus.
        EXPECT_EQ(field(cJSON_GetArrayItem(login.item("weekly"), 0), "score"), "4040") << i;
        // The versus score of 5000 with the 1 % bonus gives 5050, above the best single play of
        // 4000 * 1.01 = 4040.
        Reply profile =
            post("user4/getProfile/", with(guest(uids[i]), {{"target_uid", std::to_string(uids[i])}}));
        EXPECT_EQ(profile.text("best_score"), "5050") << i;
        // Situations is a list of groups, each an array of matches, so the group sizes are added
        // up.
        const cJSON* situations = login.item("situations");
        const cJSON* group = nullptr;
        cJSON_ArrayForEach(group, situations) matches += cJSON_GetArraySize(group);
    }
    // Each pair of neighbours shares one running match, seen by both sides.
    EXPECT_EQ(matches, 2 * kPlayers);
}

// Friends sending each other milk while they play, all at once: every gift arrives exactly once.
TEST_F(RobustnessTest, ConcurrentGiftsBetweenFriendsArriveOnce) {
    // Must come first: the accounts and friendships used below are those of the seeded world.
    seed();
    // Every friendship is listed from both sides, so the same list says whom a player sends to and
    // from whom gifts must arrive. Players 100002 and 100004 are not friends.
    const std::vector<std::pair<std::string, std::vector<std::string>>> players = {
        {"100001", {"100002", "100003", "100004"}},
        {"100002", {"100001", "100003"}},
        {"100003", {"100001", "100002", "100004"}},
        {"100004", {"100001", "100003"}},
    };
    // Both maps are filled before the threads start. The threads read uid with at(), which never
    // inserts, so they can share it without a lock.
    std::map<std::string, long long> uid;
    std::map<std::string, long long> newestMid;
    for (const auto& [fid, friends] : players) {
        uid[fid] = loginFacebook(fid);
        // Remembers the newest message already in the inbox, which is listed first, or 0 for an
        // empty inbox. Only messages with a higher mid count as gifts later.
        Reply inbox = post("shop4/get_message_list/", asFacebook(uid[fid], fid));
        newestMid[fid] = cJSON_GetArraySize(inbox.detail)
                             ? std::stoll(field(cJSON_GetArrayItem(inbox.detail, 0), "mid"))
                             : 0;
    }
    std::vector<std::thread> threads;
    // Despite its name this counts unexpected answers: each comparison below adds 1 when the
    // header is not the one wanted.
    std::vector<int> refused(players.size(), 0);
    for (size_t i = 0; i < players.size(); ++i) {
        threads.emplace_back([&, i] {
            auto client = testClient(server_->port());
            const auto& [fid, friends] = players[i];
            // Returns the header value, or -1 when there is no answer or no number in it. The
            // cJSON calls accept the null root of a missing answer.
            auto send = [&](const std::string& path, const Fields& fields) {
                Json object = makeObject();
                for (const auto& [key, value] : fields)
                    put(object.get(), key.c_str(), value);
                auto result =
                    client->Post(("/" + path).c_str(), printCompact(object.get()), "application/json");
                Json root(result ? cJSON_Parse(result->body.c_str()) : nullptr);
                const cJSON* value = cJSON_GetObjectItem(cJSON_GetArrayItem(root.get(), 0), "value");
                return cJSON_IsNumber(value) ? value->valueint : -1;
            };
            const Fields me = asFacebook(uid.at(fid), fid);
            for (const auto& target : friends) {
                refused[i] +=
                    send("friend4/send_msg_app/",
                         with(me, {{"target_uid", std::to_string(uid.at(target))}, {"type", "1"}})) != 0;
                // The second gift within the hour is always refused.
                refused[i] +=
                    send("friend4/send_msg_app/",
                         with(me, {{"target_uid", std::to_string(uid.at(target))}, {"type", "1"}})) != 1904;
                // These answers are not checked. The plays only add other writes to the same
                // players while gifts are arriving.
                send("game4/start/", with(me, {{"use_items", ""}, {"use_items_rare", ""}}));
                send("game4/result/", with(me, {{"score", "1000"}, {"used_items", ""}}));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (size_t i = 0; i < players.size(); ++i)
        EXPECT_EQ(refused[i], 0) << players[i].first;
    for (const auto& [fid, friends] : players) {
        Reply inbox = post("shop4/get_message_list/", asFacebook(uid[fid], fid));
        // Counts new messages by the sender's fid.
        std::map<std::string, int> giftsFrom;
        for (int k = 0; k < cJSON_GetArraySize(inbox.detail); ++k) {
            const cJSON* message = cJSON_GetArrayItem(inbox.detail, k);
            if (std::stoll(field(message, "mid")) > newestMid[fid])
                ++giftsFrom[field(message, "fid")];
        }
        // The size must be checked before the loop below, because giftsFrom[target] inserts an
        // entry for a missing sender. Equal sizes also rule out gifts from anyone who is not a
        // friend.
        EXPECT_EQ(giftsFrom.size(), friends.size()) << fid;
        for (const auto& target : friends)
            EXPECT_EQ(giftsFrom[target], 1) << target << " to " << fid;
    }
}

} // namespace tk::server::testing
