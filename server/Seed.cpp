/*
 * Fills a database without identities with a small fixed world for trying out the server, with all
 * times set relative to the moment of the call. Accounts are written first, and the uids they
 * receive are collected in a map keyed by social id or guest nickname. Friendships use the social
 * ids directly, while scores, event points, matches and messages find their players through that
 * map, so they must come after the accounts. The result is a one-line summary, or a text beginning
 * with "error:" if a standard exception stops the work.
 */
#include "server/Seed.h"

#include <map>
#include <vector>

#include "server/Players.h"

namespace tk::server {

namespace {

// One row of the identities table and, if plays is set, the starting point of a player. Level and
// experience matter only for those who play.
struct SeedIdentity {
    int sns;
    const char* id;
    const char* token;
    const char* name;
    bool plays; // has a player; the others are friends still to invite
    int level;
    int64_t exp = 0; // experience within the level
};

// Stable: the desktop host's simulated sign-in and the README use these.
const SeedIdentity kIdentities[] = {
    {kFacebook, "100001", "fb-dev-token-aiko", "Aiko Tanaka", true, 12},
    {kFacebook, "100002", "fb-dev-token-ben", "Ben Carter", true, 7, 390}, // ten short of level 8
    {kFacebook, "100003", "fb-dev-token-chloe", "Chloe Martin", true, 4},
    {kFacebook, "100004", "fb-dev-token-dmitri", "Dmitri Ivanov", true, 9},
    {kFacebook, "100005", "fb-dev-token-elena", "Elena Rossi", false, 1},
    {kFacebook, "100006", "fb-dev-token-farid", "Farid Haddad", false, 1},
    {kGooglePlus, "200001", "gp-dev-token-grace", "Grace Lee", true, 15},
    {kGooglePlus, "200002", "gp-dev-token-hugo", "Hugo Weber", true, 6},
    {kGooglePlus, "200003", "gp-dev-token-isla", "Isla Novak", true, 3},
    {kGooglePlus, "200004", "gp-dev-token-jonas", "Jonas Berg", false, 1},
};

// Each pair is listed once and both ids must belong to the same network, because the network is
// worked out from the first id alone.
const std::pair<const char*, const char*> kFriendships[] = {
    {"100001", "100002"}, {"100001", "100003"}, {"100001", "100004"}, {"100001", "100005"},
    {"100001", "100006"}, {"100002", "100003"}, {"100002", "100005"}, {"100003", "100004"},
    {"200001", "200002"}, {"200001", "200003"}, {"200001", "200004"}, {"200002", "200003"},
};

// These nicknames also serve as keys beside the social ids, so they must differ from each other
// and from every id.
const char* const kGuests[] = {"Mochi", "Pip", "Tofu"};

} // namespace

std::string seedWorld(GameServer& server) {
    std::string summary;
    // Read once, so that all rows are placed around the same instant.
    const int64_t now = server.clock().now();
    ServerClock& clock = server.clock();
    try {
        server.withDatabase([&](Database& db) {
            auto existing = db.prepare("SELECT COUNT(*) FROM identities");
            existing.step();
            // The identities table alone decides whether a world is present; a second run ends
            // here before it writes anything.
            if (existing.integer(0) > 0) {
                // Frees the counted row before the exception leaves the block.
                existing.reset();
                throw std::runtime_error("the database holds a world already");
            }
            existing.reset();
            GameConstants game;
            const int64_t day = 86400;
            // Formatting the date and parsing it back cuts off the time of day, leaving midnight
            // in the server's own time zone.
            const int64_t todayStart = clock.parseDate(clock.dateText(now));
            const int64_t lastSeen = now - 8 * day; // before last week closed and the old event ended
            // An ordered map: digits sort before letters, so the loops over it go through the ids
            // first and then Mochi, Pip and Tofu. The ranks and points below depend on this order.
            std::map<std::string, int64_t> uid;
            for (const auto& identity : kIdentities) {
                db.prepare("INSERT INTO identities (sns, social_id, token, name, pic, issued_at) VALUES (?, "
                           "?, ?, ?, ?, ?)")
                    .with(identity.sns, identity.id, identity.token, identity.name,
                          std::string("pic/") + identity.id + ".png", now)
                    .run();
                // Friends still to be invited have an identity but no player, so they are missing
                // from the uid map and must not appear in the matches or messages below.
                if (!identity.plays)
                    continue;
                Player p = createPlayer(db, identity.sns, identity.id, identity.name, now - 30 * day, game);
                // The part before the first blank, "Aiko" from "Aiko Tanaka"; a name without a
                // blank would be taken whole.
                p.nickname = std::string(identity.name).substr(0, std::string(identity.name).find(' '));
                // Spreads the icons over 1 to 4: uid 1 gets icon 2, uid 4 gets icon 1.
                p.icon = 1 + static_cast<int>(p.uid % 4);
                p.tutorialFlg = 1;
                p.lv = identity.level;
                p.exp = identity.exp;
                p.pearl = 50;
                p.lastLoginAt = lastSeen;
                p.lastBonusDay = clock.dayNumber(lastSeen);
                p.loginCnt = 3;
                p.plays = 20 + identity.level;
                // Level 12 gives 300000 + 12 * 25000 = 600000.
                p.bestScore = 300000 + identity.level * 25000;
                // The changes above exist only in the local object until this call.
                savePlayer(db, p);
                uid[identity.id] = p.uid;
            }
            for (const char* nickname : kGuests) {
                Player p = createPlayer(db, kGuest, "", "", now - 20 * day, game);
                p.nickname = nickname;
                p.tutorialFlg = 1;
                p.lv = 3;
                p.pearl = 20;
                p.lastLoginAt = now - 2 * day;
                p.lastBonusDay = clock.dayNumber(now - 2 * day);
                p.plays = 8;
                savePlayer(db, p);
                uid[nickname] = p.uid;
            }
            for (const auto& [a, b] : kFriendships) {
                // Ids starting with 1 belong to Facebook, the others in the list to Google+.
                int sns = a[0] == '1' ? kFacebook : kGooglePlus;
                // Stored in both directions, so the friends of either side can be found by looking
                // at column a only; the 12 pairs become 24 rows.
                for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}})
                    db.prepare("INSERT INTO friendships (sns, a, b) VALUES (?, ?, ?)").with(sns, x, y).run();
            }
            // Played weeks: the week of the last visit, now closed, and this week so far.
            const int64_t lastWeek = clock.weekNumber(lastSeen), thisWeek = clock.weekNumber(now);
            int rank = 0;
            for (const auto& [id, playerUid] : uid) {
                ++rank;
                // Scores rise with the map's order: rank 1 gets 237000 and rank 10 gets 570000.
                db.prepare("INSERT INTO weekly_scores (uid, week, score, at) VALUES (?, ?, ?, ?)")
                    .with(playerUid, lastWeek, 200000 + rank * 37000, lastSeen)
                    .run();
                // Only odd ranks have played this week, so the current ranking holds five of the
                // ten players. The last visit lies eight days back and therefore always in another
                // week, which keeps the two rows apart under the key (uid, week).
                if (rank % 2 == 1)
                    db.prepare("INSERT INTO weekly_scores (uid, week, score, at) VALUES (?, ?, ?, ?)")
                        .with(playerUid, thisWeek, 150000 + rank * 41000, now - day)
                        .run();
            }
            // Events: one closed two days ago, one running for four more days.
            db.prepare("INSERT INTO events (name, start_at, end_at) VALUES (?, ?, ?)")
                .with("Autumn Tumble Cup", todayStart - 12 * day, todayStart - 2 * day)
                .run();
            // Must be read before the next event is inserted, since it gives the id of the latest
            // insert only.
            const int64_t closedEvent = db.lastInsertId();
            db.prepare("INSERT INTO events (name, start_at, end_at) VALUES (?, ?, ?)")
                .with("Winter Milk Festival", todayStart - 3 * day, todayStart + 5 * day)
                .run();
            const int64_t runningEvent = db.lastInsertId();
            int points = 0;
            for (const auto& [id, playerUid] : uid) {
                points += 7;
                // The points are dated at the last visit, eight days ago, which falls inside this
                // event's span of twelve to two days ago.
                db.prepare("INSERT INTO event_points (event_id, uid, pt, at) VALUES (?, ?, ?, ?)")
                    .with(closedEvent, playerUid, 20 + points, lastSeen)
                    .run();
                // The halving is in whole numbers: the first player has 7 points and gets 5 + 3 =
                // 8, the tenth has 70 and gets 5 + 35 = 40.
                db.prepare("INSERT INTO event_points (event_id, uid, pt, at) VALUES (?, ?, ?, ?)")
                    .with(runningEvent, playerUid, 5 + points / 2, now - day)
                    .run();
            }
            // Matches in every situation, as Aiko (and Grace) see them.
            struct SeedMatch {
                const char *a, *b;
                // -1 marks a round not played yet, the same value the table uses as its default.
                int64_t scores[6]; // a1 a2 a3 b1 b2 b3
                // Seconds since the last move. The match with Tofu uses turnLimit + 3600, 73
                // hours, to lie just past the limit.
                int64_t movedAgo;
                bool random;
            };
            // 72 hours, or 259200 seconds.
            const int64_t turnLimit = 72 * 3600;
            const SeedMatch matches[] = {
                {"100002", "100001", {350000, -1, -1, -1, -1, -1}, 2 * 3600, false}, // your turn
                {"100001", "100003", {420000, -1, -1, -1, -1, -1}, 5 * 3600, false}, // their turn
                {"100001", "100004", {510000, 380000, 460000, 300000, 420000, 390000}, day, false}, // you win
                {"100001",
                 "Mochi",
                 {280000, 330000, 250000, 310000, 350000, 240000},
                 2 * day,
                 true}, // you lose
                {"100001", "Pip", {400000, 200000, 300000, 350000, 260000, 300000}, 3 * day, true}, // draw
                {"Tofu", "100001", {330000, -1, -1, -1, -1, -1}, turnLimit + 3600, true}, // game over
                // Grace: your turn. Hugo opened; she plays the last round (A1, B1 B2, A2 A3, B3).
                {"200002", "200001", {450000, 370000, 400000, 410000, 390000, -1}, 3600, false},
                {"200001", "200003", {380000, -1, -1, -1, -1, -1}, 4 * 3600, false}, // Grace: their turn
            };
            for (const auto& m : matches) {
                // A match is over when both sides have a third score. Hugo against Grace lacks
                // only b3 and stays open. The draw with Pip is one by rounds: 400000 beats 350000,
                // 200000 loses to 260000 and 300000 meets 300000, though the sums differ.
                bool finished = m.scores[2] >= 0 && m.scores[5] >= 0;
                // The start is set one day before the last move; a finished match ends at that
                // move, an open one keeps 0.
                db.prepare("INSERT INTO matches (a_uid, b_uid, random_flg, a1, a2, a3, b1, b2, b3, "
                           "created_at, moved_at, "
                           "finished_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    .with(uid[m.a], uid[m.b], m.random ? 1 : 0, m.scores[0], m.scores[1], m.scores[2],
                          m.scores[3], m.scores[4], m.scores[5], now - m.movedAgo - day, now - m.movedAgo,
                          finished ? now - m.movedAgo : 0)
                    .run();
            }
            // Messages of every kind.
            struct SeedMessage {
                // A null sender stands for the server itself and is stored as uid 0.
                const char *to, *from;
                int type;
                const char* kind;
                int milk, pearl;
                const char* note;
            };
            const SeedMessage messages[] = {
                {"100001", "100002", 1, "milk", 1, 0, "Ben Carter sent you milk!"},
                {"100001", "100003", 2, "milk_req", 0, 0, "Chloe Martin asks you for milk."},
                {"100001", nullptr, 3, "milk", 2, 0, "A little milk from the Tumblekit team."},
                {"100001", nullptr, 3, "pearl", 0, 10, "Ten pearls to welcome you back!"},
                {"200001", "200002", 1, "milk", 1, 0, "Hugo Weber sent you milk!"},
                {"200001", "200003", 2, "milk_req", 0, 0, "Isla Novak asks you for milk."},
                {"200001", nullptr, 3, "pearl", 0, 5, "Five pearls from the Tumblekit team."},
                {"Mochi", nullptr, 3, "milk", 3, 0, "Milk for our guests."},
            };
            // opened_at is left to its default of 0, so all these messages start unopened. Looking
            // up an unknown key in the map would silently add a player with uid 0 and raise the
            // count in the summary.
            for (const auto& message : messages)
                db.prepare(
                      "INSERT INTO messages (to_uid, from_uid, type, kind, milk, pearl, note, created_at) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                    .with(uid[message.to], message.from ? uid[message.from] : 0, message.type, message.kind,
                          message.milk, message.pearl, message.note, now - 3600)
                    .run();
            // With the lists above this reads "seeded 10 players, 10 identities, 8 matches, 2
            // events, 8 messages".
            summary = "seeded " + std::to_string(uid.size()) + " players, " +
                      std::to_string(std::size(kIdentities)) + " identities, " +
                      std::to_string(std::size(matches)) + " matches, 2 events, " +
                      std::to_string(std::size(messages)) + " messages";
        });
    } catch (const std::exception& error) {
        // Catches database errors as well as the refusal above, so callers should test for the
        // "error:" prefix.
        return std::string("error: ") + error.what();
    }
    return summary;
}

} // namespace tk::server
