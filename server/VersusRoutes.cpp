// Versus: three rounds between two players who play in turn. The opener plays round 1; from then
// on each turn finishes the open round and opens the next, so the plays run
//   A1, B1 B2, A2 A3, B3
// and the match ends with B3. A round is won by the higher score (3 points, the loser 1, a draw
// 2 each); the match by the higher total. A turn not played within the turn limit ends the match
// as "game over". A match against a new opponent exists only from its first result on (vsid -1).

#include <algorithm>

#include "server/Game.h"

namespace tk::server {

namespace {

// kPlays is kSides times kRounds, and kOrder has to name each pair of side and round once.
// Changing the number of rounds also touches the SQL columns a1 to b3.
constexpr int kSides = 2, kRounds = 3, kPlays = 6;
// The order of plays: side (0 opener, 1 other) and round index.
constexpr int kOrder[kPlays][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}};

// One match as stored in the matches table. Side 0 is the opener and side 1 the other player. A
// score of -1 means not played yet, while 0 is a valid result; finishedAt stays 0 until the sixth
// play. The progress is not stored separately but follows from the scores.
struct Match {
    int64_t vsid = -1;
    int64_t uid[kSides] = {0, 0};
    int random = 0;
    int64_t score[kSides][kRounds] = {{-1, -1, -1}, {-1, -1, -1}};
    int64_t createdAt = 0, movedAt = 0, finishedAt = 0;

    // Counts the scores that are not negative. The count is also the index in kOrder of the play
    // that comes next.
    int playsDone() const {
        int done = 0;
        for (const auto& side : score)
            for (int64_t s : side)
                done += s >= 0;
        return done;
    }
    // Gives -1 for a player outside the match. Callers use the result as an array index, so a
    // match picked by a vsid from the request needs this check first.
    int sideOf(int64_t player) const { return uid[0] == player ? 0 : uid[1] == player ? 1 : -1; }
    bool finished() const { return playsDone() == kPlays; }
};

std::optional<Match> loadMatch(Call& call, int64_t vsid) {
    auto s = call.db.prepare(
        "SELECT vsid, a_uid, b_uid, random_flg, a1, a2, a3, b1, b2, b3, created_at, moved_at, finished_at "
        "FROM matches WHERE vsid = ?");
    s.with(vsid);
    if (!s.step())
        return std::nullopt;
    Match m;
    m.vsid = s.integer(0);
    m.uid[0] = s.integer(1);
    m.uid[1] = s.integer(2);
    m.random = static_cast<int>(s.integer(3));
    // The six scores start at column 4, opener first: side 1, round index 2 is column 4 + 3 + 2 =
    // 9, which is b3. The order of the SELECT list and this formula must change together.
    for (int side = 0; side < kSides; ++side)
        for (int round = 0; round < kRounds; ++round)
            m.score[side][round] = s.integer(4 + side * kRounds + round);
    m.createdAt = s.integer(10);
    m.movedAt = s.integer(11);
    m.finishedAt = s.integer(12);
    s.reset();
    return m;
}

// Inserts a match that has no row yet and updates it otherwise. The insert writes just a1, because
// a new match is saved with its opener's first play; the other scores are left to the table's
// defaults, which have to read back as negative for playsDone to count one play.
void saveMatch(Call& call, Match& m) {
    if (m.vsid < 0) {
        call.db
            .prepare("INSERT INTO matches (a_uid, b_uid, random_flg, a1, created_at, moved_at) VALUES (?, ?, "
                     "?, ?, ?, ?)")
            .with(m.uid[0], m.uid[1], m.random, m.score[0][0], m.createdAt, m.movedAt)
            .run();
        // The caller's match takes the new id, which saveVersusResult then writes into the play
        // and the answer.
        m.vsid = call.db.lastInsertId();
        return;
    }
    // The players, the random flag and the creation time are fixed by the insert and not written
    // again.
    call.db
        .prepare("UPDATE matches SET a1 = ?, a2 = ?, a3 = ?, b1 = ?, b2 = ?, b3 = ?, moved_at = ?, "
                 "finished_at = ? "
                 "WHERE vsid = ?")
        .with(m.score[0][0], m.score[0][1], m.score[0][2], m.score[1][0], m.score[1][1], m.score[1][2],
              m.movedAt, m.finishedAt, m.vsid)
        .run();
}

// Derived from the time of the last move; nothing is stored when a match runs out, and finishedAt
// stays 0. With a limit of 100 seconds and a move at 1000, the match still runs at 1100 and is
// expired at 1101. runningMatchId has the same boundary in SQL, so both must change together.
bool expired(const Call& call, const Match& m) {
    return !m.finished() && call.now - m.movedAt > call.game.versusTurnSeconds;
}

// Points of a round for both sides; 0 while the round is not complete.
void roundPoints(const Match& m, int round, int64_t points[kSides]) {
    points[0] = points[1] = 0;
    int64_t a = m.score[0][round], b = m.score[1][round];
    if (a < 0 || b < 0)
        return;
    // The two sides share 4 points in each complete round: scores of 500 and 300 give 3 and 1,
    // equal scores give 2 and 2.
    points[0] = a > b ? 3 : a < b ? 1 : 2;
    points[1] = 4 - points[0];
}

void totals(const Match& m, int64_t total[kSides]) {
    total[0] = total[1] = 0;
    for (int round = 0; round < kRounds; ++round) {
        int64_t points[kSides];
        roundPoints(m, round, points);
        total[0] += points[0];
        total[1] += points[1];
    }
}

// The state from one side's view. These strings go to the client and are also compared in
// checkTurn, candidate and situationsJson, so a changed wording has to be changed there too.
std::string situation(const Call& call, const Match& m, int side) {
    // Tested before the time limit, so a finished match keeps its result however old it is. It
    // also keeps the kOrder lookup below in range, since six plays would index past its end.
    if (m.finished()) {
        int64_t total[kSides];
        totals(m, total);
        return total[side] > total[1 - side]   ? "you win"
               : total[side] < total[1 - side] ? "you lose"
                                               : "draw";
    }
    if (expired(call, m))
        return "game over";
    // After three plays kOrder[3] is {0, 1}: the opener is to move, first to finish round 2.
    return kOrder[m.playsDone()][0] == side ? "your turn" : "their turn";
}

Json sideRecord(int64_t self, int64_t opponent) {
    Json record = makeObject();
    put(record.get(), "self", self);
    put(record.get(), "opponent", opponent);
    return record;
}

// The match as the player sees it; a match not created yet is described with vsid -1.
Json describe(Call& call, const Player& player, const Player& opponent, const Match* m) {
    const bool friends = areFriends(call.db, player, opponent);
    const int side = m ? m->sideOf(player.uid) : 0;
    Json d = makeObject();
    put(d.get(), "vsid", m ? m->vsid : -1);
    put(d.get(), "uid", player.uid);
    put(d.get(), "isFriend", friends ? 1 : 0);
    put(d.get(), "self_name", displayName(player, friends));
    put(d.get(), "self_pic_square", pictureUrl(call.db, player, friends, call.baseUrl));
    put(d.get(), "opponent_uid", opponent.uid);
    put(d.get(), "opponent_name", displayName(opponent, friends));
    put(d.get(), "opponent_pic_square", pictureUrl(call.db, opponent, friends, call.baseUrl));
    put(d.get(), "situation", m ? situation(call, *m, side) : std::string("your turn"));
    Json scores = makeArray(), pts = makeArray();
    int64_t total[kSides] = {0, 0};
    for (int round = 0; round < kRounds; ++round) {
        int64_t points[kSides] = {0, 0};
        if (m)
            roundPoints(*m, round, points);
        total[0] += points[0];
        total[1] += points[1];
        // Scores and points are turned to the player's view, so "self" is the asking player even
        // when that player is side 1 in the table.
        append(scores.get(), sideRecord(m ? m->score[side][round] : -1, m ? m->score[1 - side][round] : -1));
        append(pts.get(), sideRecord(points[side], points[1 - side]));
    }
    // A fourth entry after the three rounds holds the totals, so "pts" is one longer than
    // "scores".
    append(pts.get(), sideRecord(total[side], total[1 - side]));
    put(d.get(), "scores", std::move(scores));
    put(d.get(), "pts", std::move(pts));
    return d;
}

// Moves the fields of the description to the top level of the answer without copying them.
void answerWith(Call& call, Json description) {
    cJSON* item = description->child;
    while (item) {
        // Read before the item is detached, because detaching clears its link to the next one.
        cJSON* next = item->next;
        cJSON_AddItemToObject(call.detail.get(), item->string,
                              cJSON_DetachItemViaPointer(description.get(), item));
        item = next;
    }
}

Player opponentFor(Call& call, int64_t uid, const Player& player) {
    // With the same uid on both sides, sideOf would find side 0 each time and the turns of side 1
    // could not be played.
    if (uid == player.uid)
        throw RequestError(kBadRequest, "a match against oneself");
    return call.other(uid);
}

// Shows the running match of the two players, or a possible new one when there is none. An expired
// or finished match does not count as running here.
void describeAgainst(Call& call, const Player& player, const Player& opponent) {
    int64_t vsid = runningMatchId(call, player.uid, opponent.uid);
    auto m = vsid > 0 ? loadMatch(call, vsid) : std::nullopt;
    answerWith(call, describe(call, player, opponent, m ? &*m : nullptr));
}

void situationList(Call& call) {
    Player& player = call.player();
    put(call.detail.get(), "situations", situationsJson(call, player));
}

void opponentStatus(Call& call) {
    Player& player = call.player();
    const int64_t vsid = call.params.integer("vsid");
    // The profile's battle button asks with vsid -1 and the opponent when no match runs yet.
    if (vsid == -1 && call.params.has("opponent_uid"))
        return describeAgainst(call, player, opponentFor(call, call.params.integer("opponent_uid"), player));
    // Loading by id also finds finished and expired matches, so their outcome can still be shown.
    auto m = loadMatch(call, vsid);
    if (!m || m->sideOf(player.uid) < 0)
        return call.refuse(kNothing, "no such match of this player");
    Player opponent = call.other(m->uid[1 - m->sideOf(player.uid)]);
    answerWith(call, describe(call, player, opponent, &*m));
}

void opponentUser(Call& call) {
    Player& player = call.player();
    describeAgainst(call, player, opponentFor(call, call.params.integer("opponent_uid"), player));
}

void opponentSocial(Call& call) {
    Player& player = call.player();
    auto opponent = findSocialPlayer(call.db, player.sns, call.params.text("opponent_fid"));
    // A guest, an unknown social id and a player who is no friend get the same refusal.
    if (player.sns == kGuest || !opponent || !areFriends(call.db, player, *opponent))
        return call.refuse(kNothing, "no friend with this social id");
    describeAgainst(call, player, *opponent);
}

// Proposes an opponent without storing a match: the answer describes a new one with vsid -1, and a
// row appears when the first result is saved.
void opponentRandom(Call& call) {
    Player& player = call.player();
    if (call.params.has("nn_flg"))
        player.nnFlg = call.params.integer("nn_flg") != 0 ? 1 : 0;
    // Among the players seen most recently, one without a running match with this player.
    std::vector<int64_t> candidates;
    // Takes the 50 players with the latest logins; those with a login time of 0 are left out.
    auto s = call.db.prepare(
        "SELECT uid FROM players WHERE uid <> ? AND last_login_at > 0 ORDER BY last_login_at DESC LIMIT 50");
    s.with(player.uid);
    std::vector<int64_t> recent;
    while (s.step())
        recent.push_back(s.integer(0));
    for (int64_t uid : recent)
        if (runningMatchId(call, player.uid, uid) < 0)
            candidates.push_back(uid);
    // Must come before the draw, since size() - 1 of an empty list would wrap to a huge upper
    // bound.
    if (candidates.empty())
        return call.refuse(kNoRandomOpponent, "no random opponent");
    std::uniform_int_distribution<size_t> pick(0, candidates.size() - 1);
    Player opponent = call.other(candidates[pick(call.draws())]);
    answerWith(call, describe(call, player, opponent, nullptr));
}

// One friend's row in the opponent list. Without a running match the vsid is -1 and the state and
// both times are empty. With one, the player to move sees the time left and the waiting player
// sees the time since the last move.
Json candidate(Call& call, const Player& player, const Player& other) {
    Json row = makeObject();
    put(row.get(), "uid", other.uid);
    put(row.get(), "fid", other.socialId);
    put(row.get(), "pic_square", pictureUrl(call.db, other, true, call.baseUrl));
    put(row.get(), "name", displayName(other, true));
    int64_t vsid = runningMatchId(call, player.uid, other.uid);
    put(row.get(), "vsid", vsid);
    std::string state, left, ago;
    if (auto m = vsid > 0 ? loadMatch(call, vsid) : std::nullopt) {
        state = situation(call, *m, m->sideOf(player.uid));
        // A move at 1000 with a limit of 500 seconds leaves 300 seconds at 1200.
        if (state == "your turn")
            left = durationText(m->movedAt + call.game.versusTurnSeconds - call.now, requestLanguage(call));
        else
            ago = agoText(call.now - m->movedAt, requestLanguage(call));
    }
    put(row.get(), "situation", state);
    put(row.get(), "time_left", left);
    put(row.get(), "time_ago", ago);
    return row;
}

void opponentList(Call& call) {
    Player& player = call.player();
    if (player.sns == kGuest)
        return call.refuse(kNothing, "a guest has no friends to play");
    Json recommend = makeArray(), friends = makeArray();
    // Filled completely before idle takes pointers into it; adding a player later could move the
    // elements and leave the pointers dangling.
    std::vector<Player> list;
    for (int64_t uid : friendUids(call.db, player))
        list.push_back(call.other(uid));
    std::vector<const Player*> idle;
    for (const auto& other : list) {
        append(friends.get(), candidate(call, player, other));
        if (runningMatchId(call, player.uid, other.uid) < 0)
            idle.push_back(&other);
    }
    // Recommended: the friends without a match who played most recently.
    std::sort(idle.begin(), idle.end(),
              [](const Player* a, const Player* b) { return a->lastLoginAt > b->lastLoginAt; });
    // At most three are recommended, and they also stay in the full friend list.
    for (size_t i = 0; i < idle.size() && i < 3; ++i)
        append(recommend.get(), candidate(call, player, *idle[i]));
    put(call.detail.get(), "recommend", std::move(recommend));
    put(call.detail.get(), "friend", std::move(friends));
    Json pts = makeArray();
    // Four zero records in the shape describe gives "pts": three rounds and the total.
    for (int i = 0; i < 4; ++i)
        append(pts.get(), sideRecord(0, 0));
    put(call.detail.get(), "pts", std::move(pts));
}

void versusItemList(Call& call) {
    Player& player = call.player();
    put(call.detail.get(), "items", itemCatalogue(call.game, requestLanguage(call)));
    put(call.detail.get(), "rare", drawRareOffer(call, player));
}

// The match the player may play now, or none for a new one; refuses otherwise.
bool checkTurn(Call& call, const Player& player, int64_t vsid, int64_t opponentUid, std::optional<Match>& m) {
    if (vsid == -1) {
        Player opponent = opponentFor(call, opponentUid, player);
        // A running match blocks a new one whoever is to move; the player continues it by its own
        // vsid.
        if (runningMatchId(call, player.uid, opponent.uid) > 0) {
            call.refuse(kRefused, "a match with this opponent is running");
            return false;
        }
        return true;
    }
    m = loadMatch(call, vsid);
    if (!m || m->sideOf(player.uid) < 0) {
        call.refuse(kNothing, "no such match of this player");
        return false;
    }
    // This one test covers finished matches, expired ones and those waiting for the opponent.
    if (situation(call, *m, m->sideOf(player.uid)) != "your turn") {
        call.refuse(kRefused, "not this player's turn");
        return false;
    }
    return true;
}

// Checks the turn, takes the payment and records an open play, which saveVersusResult later looks
// for. The match itself is not changed yet.
void startVersus(Call& call) {
    Player& player = call.player();
    int64_t vsid = call.params.integer("vsid");
    int64_t opponentUid = call.params.integer("opponent_uid", 0);
    std::optional<Match> m;
    if (!checkTurn(call, player, vsid, opponentUid, m))
        return;
    // For an existing match the opponent comes from its row, and the one sent in the request is
    // ignored.
    if (m)
        opponentUid = m->uid[1 - m->sideOf(player.uid)];
    std::string items, rare;
    // Paying comes after the turn check, so a refused turn costs nothing.
    if (!payForPlay(call, player, items, rare))
        return;
    // A new match is recorded with vsid -1 and its opponent. The items are kept with the play so
    // that the result is checked and rewarded by what was bought at the start.
    call.db
        .prepare("INSERT INTO plays (uid, kind, vsid, opponent_uid, random_flg, items, rare, started_at) "
                 "VALUES (?, 'vs', ?, ?, ?, ?, ?, ?)")
        .with(player.uid, vsid, opponentUid, call.params.integer("random_flg", 0) != 0 ? 1 : 0, items, rare,
              call.now)
        .run();
}

// Wins, losses, draws and win streaks of both sides of a finished match.
void recordOutcome(Call& call, Player& player, const Match& m) {
    int64_t total[kSides];
    totals(m, total);
    for (int side = 0; side < kSides; ++side) {
        const bool self = m.uid[side] == player.uid;
        Player other = self ? Player{} : call.other(m.uid[side]);
        Player& who = self ? player : other;
        if (total[side] > total[1 - side]) {
            ++who.win;
            // The streak is raised first and then compared: a streak of 4 with a maximum of 4
            // makes both 5. A draw ends a streak just as a loss does.
            who.maxStreak = std::max(who.maxStreak, ++who.streak);
        } else {
            ++(total[side] < total[1 - side] ? who.lose : who.draw);
            who.streak = 0;
        }
        if (!self)
            savePlayer(call.db, other);
    }
}

// Finds the open play, checks the score, places it in the match, then updates the player, the
// event and the play before answering. The refusals come before the first write, so a refused
// result leaves the match and the open play as they were.
void saveVersusResult(Call& call) {
    Player& player = call.player();
    const GameConstants& game = call.game;
    const int64_t score = call.params.integer("score");
    const int64_t vsid = call.params.integer("vsid");
    const std::string usedItems = call.params.text("used_items", "");
    // A negative score would look like a round not played yet, and playsDone would not count it.
    if (score < 0)
        throw RequestError(kBadRequest, "negative score");

    auto s = call.db.prepare("SELECT id, items, vsid, opponent_uid, random_flg FROM plays WHERE uid = ? AND "
                             "kind = 'vs' AND state = 'open' "
                             "ORDER BY id DESC LIMIT 1");
    s.with(player.uid);
    const bool open = s.step();
    const int64_t playId = open ? s.integer(0) : 0;
    const std::string items = open ? s.text(1) : "";
    const int64_t playVsid = open ? s.integer(2) : 0, playOpponent = open ? s.integer(3) : 0;
    const int playRandom = open ? static_cast<int>(s.integer(4)) : 0;
    s.reset();

    // If no opponent is sent, the one of the open play is taken, so the comparison below cannot
    // fail for that reason.
    const int64_t sentOpponent = call.params.integer("opponent_uid", playOpponent);
    // The play found must belong to the match named in the request. For a new match the vsid is -1
    // on both sides, so the opponent has to agree as well.
    if (!open || playVsid != vsid || (vsid == -1 && sentOpponent != playOpponent)) {
        // A round sent twice (an interrupted play resent at login after it was saved): the match as
        // it stands, nothing stored. The first round of a new match is resent with vsid -1 and the
        // opponent: the match its save created.
        int64_t known = vsid;
        if (vsid == -1 && sentOpponent > 0) {
            // Saving replaces the -1 in the play's row by the real id. If the first save created
            // match 57, the newest finished play against this opponent holds 57, and that match is
            // shown.
            auto saved = call.db.prepare("SELECT vsid FROM plays WHERE uid = ? AND kind = 'vs' AND state = "
                                         "'done' AND opponent_uid = ? "
                                         "ORDER BY id DESC LIMIT 1");
            saved.with(player.uid, sentOpponent);
            known = saved.step() ? saved.integer(0) : -1;
            saved.reset();
        }
        auto m = known > 0 ? loadMatch(call, known) : std::nullopt;
        if (m && m->sideOf(player.uid) >= 0) {
            Player opponent = call.other(m->uid[1 - m->sideOf(player.uid)]);
            answerWith(call, describe(call, player, opponent, &*m));
            // Bonus, best score and event stay at zero or empty, because the first save has
            // already counted them.
            put(call.detail.get(), "isBestScore", 0);
            put(call.detail.get(), "bonusLvScore", 0);
            put(call.detail.get(), "interstitial", 0);
            put(call.detail.get(), "event", makeObject());
            return;
        }
        call.refuse(kRefused, "no versus play started for this match");
        Json steps = makeArray();
        cJSON_AddItemToArray(steps.get(), cJSON_CreateString("start:none"));
        put(call.detail.get(), "steps", std::move(steps));
        return;
    }
    // The limit depends on the items bought at the start and those reported as used. A score equal
    // to it is accepted.
    const int64_t ceiling = scoreCeiling(game, items, usedItems);
    if (score > ceiling) {
        call.refuse(kRefused, "score " + std::to_string(score) + " above " + std::to_string(ceiling));
        Json steps = makeArray();
        cJSON_AddItemToArray(steps.get(), cJSON_CreateString(("ceiling:" + std::to_string(ceiling)).c_str()));
        put(call.detail.get(), "steps", std::move(steps));
        return;
    }

    Match m;
    if (vsid == -1) {
        // The opponent may have opened a match meanwhile; a new one starts otherwise.
        int64_t running = runningMatchId(call, player.uid, playOpponent);
        auto existing = running > 0 ? loadMatch(call, running) : std::nullopt;
        if (existing && situation(call, *existing, existing->sideOf(player.uid)) == "your turn") {
            m = *existing;
        } else if (existing) {
            return call.refuse(kRefused, "a match with this opponent is running");
        } else {
            m.uid[0] = player.uid;
            m.uid[1] = opponentFor(call, playOpponent, player).uid;
            m.random = playRandom;
            m.createdAt = call.now;
        }
    } else {
        std::optional<Match> loaded;
        // The opponent argument is not read for a real vsid, so 0 will do. A true result means
        // that loaded holds the match.
        if (!checkTurn(call, player, vsid, 0, loaded))
            return;
        m = *loaded;
    }
    const int side = m.vsid < 0 ? 0 : m.sideOf(player.uid);
    // Read before the score is written, since writing it raises the count. With three plays done,
    // kOrder[3] gives round index 1, so the opener's score goes to a2.
    const int next = m.playsDone();
    m.score[side][kOrder[next][1]] = score;
    // Starts the time limit for the next turn.
    m.movedAt = call.now;
    if (m.finished())
        m.finishedAt = call.now;
    // Has to run before the play is updated below, because a new match gets its vsid here.
    saveMatch(call, m);
    if (m.finished())
        recordOutcome(call, player, m);

    auto bought = splitIds(items);
    auto used = splitIds(usedItems);
    const bool doubled = std::find(bought.begin(), bought.end(), "n4") != bought.end();
    // The price is capped at the pearls the player has: with 3 pearls and a cost of 5, 3 are taken
    // and the balance is 0, not negative.
    if (std::find(used.begin(), used.end(), "r3") != used.end())
        player.pearl -= std::min<int64_t>(player.pearl, game.extendCost);
    // The division comes last to keep precision: 1000 points at 15 percent, doubled, give 1000 *
    // 15 * 2 / 100 = 300. Fractions are dropped. The match keeps the plain score; the bonus counts
    // for the best score and the event.
    const int64_t bonus = score * levelBonusPercent(player.lv) * (doubled ? 2 : 1) / 100;
    const int64_t total = score + bonus;
    // Compared before bestScore is raised; equalling the old best is not a new one.
    const bool best = total > player.bestScore;
    player.bestScore = std::max(player.bestScore, total);
    ++player.vsResults;
    Json event = makeObject();
    if (auto running = runningEvent(call)) {
        addEventPoints(call, *running, player.uid, eventPointsFor(total));
        event = eventRecord(call, *running);
    }
    // Marking the play as done makes a repeated send take the resend branch above instead of being
    // counted again.
    call.db
        .prepare(
            "UPDATE plays SET state = 'done', vsid = ?, score = ?, used_items = ?, ended_at = ? WHERE id = ?")
        .with(m.vsid, score, usedItems, call.now, playId)
        .run();

    Player opponent = call.other(m.uid[1 - side]);
    answerWith(call, describe(call, player, opponent, &m));
    put(call.detail.get(), "isBestScore", best ? 1 : 0);
    put(call.detail.get(), "bonusLvScore", bonus);
    // Is 1 at each multiple of interstitialEvery: with 3, at results 3, 6 and 9. The setting must
    // not be 0, as it is the divisor.
    put(call.detail.get(), "interstitial", player.vsResults % game.interstitialEvery == 0 ? 1 : 0);
    put(call.detail.get(), "event", std::move(event));
}

} // namespace

// Finds the newest unfinished match of two players within the turn limit, whichever of them opened
// it, or gives -1. Expired matches are skipped, so a new one can start against the same opponent.
int64_t runningMatchId(Call& call, int64_t a, int64_t b) {
    auto s = call.db.prepare("SELECT vsid FROM matches WHERE ((a_uid = ? AND b_uid = ?) OR (a_uid = ? AND "
                             "b_uid = ?)) AND finished_at = 0 "
                             "AND moved_at >= ? ORDER BY vsid DESC LIMIT 1");
    // The uids are bound in both orders, a, b and then b, a, to fit the two halves of the
    // condition.
    s.with(a, b, b, a, call.now - call.game.versusTurnSeconds);
    int64_t vsid = s.step() ? s.integer(0) : -1;
    s.reset();
    return vsid;
}

Json situationsJson(Call& call, const Player& player) {
    static const char* const kKeys[] = {"your turn", "their turn", "you win",
                                        "you lose",  "draw",       "game over"};
    constexpr int64_t kShownFor = 7 * 86400; // finished matches stay listed this long
    std::vector<int64_t> ids;
    // An unfinished match stays listed for seven days after its turn limit has passed, as "game
    // over" once it is expired; a finished one for seven days after its end. The latest moves come
    // first, and the groups below keep that order.
    auto s = call.db.prepare(
        "SELECT vsid FROM matches WHERE (a_uid = ? OR b_uid = ?) AND "
        "((finished_at = 0 AND moved_at + ? > ?) OR finished_at > ?) ORDER BY moved_at DESC LIMIT 100");
    s.with(player.uid, player.uid, call.game.versusTurnSeconds + kShownFor, call.now, call.now - kShownFor);
    while (s.step())
        ids.push_back(s.integer(0));
    Json groups[6];
    for (auto& group : groups)
        group = makeArray();
    for (int64_t vsid : ids) {
        auto m = loadMatch(call, vsid);
        int side = m->sideOf(player.uid);
        std::string state = situation(call, *m, side);
        Player opponent = call.other(m->uid[1 - side]);
        bool friends = areFriends(call.db, player, opponent);
        Json row = makeObject();
        put(row.get(), "vsid", m->vsid);
        put(row.get(), "opponent_uid", opponent.uid);
        put(row.get(), "opponent_name", displayName(opponent, friends));
        put(row.get(), "opponent_pic_square", pictureUrl(call.db, opponent, friends, call.baseUrl));
        // The time left is filled for the player's own turn and the time since the move for the
        // opponent's; in the other states both are empty.
        put(row.get(), "time_left",
            state == "your turn"
                ? durationText(m->movedAt + call.game.versusTurnSeconds - call.now, requestLanguage(call))
                : "");
        put(row.get(), "time_ago",
            state == "their turn" ? agoText(call.now - m->movedAt, requestLanguage(call)) : "");
        // The keys differ from one another, so a row matches one of them at most and is moved
        // once.
        for (int k = 0; k < 6; ++k)
            if (state == kKeys[k])
                append(groups[k].get(), std::move(row));
    }
    Json situations = makeObject();
    // States without a match are left out of the answer instead of being sent as empty arrays.
    for (int k = 0; k < 6; ++k)
        if (cJSON_GetArraySize(groups[k].get()) > 0)
            put(situations.get(), kKeys[k], std::move(groups[k]));
    return situations;
}

// Ties the request paths to their handlers. A play goes through "vs4/start/" first, because
// "vs4/result/" stores a score just when it finds the open play recorded there.
void addVersusRoutes(Routes& routes) {
    routes["vs4/situationList/"] = situationList;
    routes["vs4/opponentStatus/"] = opponentStatus;
    routes["vs4/opponent_user/"] = opponentUser;
    routes["vs4/opponent_fb/"] = opponentSocial;
    routes["vs4/opponent_random/"] = opponentRandom;
    routes["vs4/opponentList_fb/"] = opponentList;
    routes["vs4/itemList/"] = versusItemList;
    routes["vs4/start/"] = startVersus;
    routes["vs4/result/"] = saveVersusResult;
}

} // namespace tk::server
