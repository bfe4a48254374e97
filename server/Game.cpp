/*
 * Computes friend rankings, gift waits, item lists, event standings and inbox counts, and shapes
 * the results as JSON or plain structs. Functions that touch the database take the request's Call,
 * and those that compare or store times use call.now, so one request works with one moment. A
 * weekly list takes two steps: weeklyRanking collects and sorts the rows, then weeklyJson adds the
 * gift wait for each friend. Points gathered by addEventPoints are what eventRanking sorts, and
 * messages stored by sendMessage are what unreadCount counts. No transaction is opened here;
 * grouping several writes is up to the caller.
 */
#include "server/Game.h"

#include <algorithm>
#include <set>

namespace tk::server {

namespace {

// The viewer's own row passes true for name and picture just as a friend's does, without asking
// areFriends.
RankRow rankRowFor(Call& call, const Player& subject, const Player& viewer, int64_t score) {
    bool toFriend = subject.uid != viewer.uid && areFriends(call.db, viewer, subject);
    RankRow row;
    row.uid = subject.uid;
    row.fid = subject.socialId.empty() ? "0" : subject.socialId;
    row.name = displayName(subject, toFriend || subject.uid == viewer.uid);
    row.pic = pictureUrl(call.db, subject, toFriend || subject.uid == viewer.uid, call.baseUrl);
    row.score = score;
    return row;
}

} // namespace

// A player without a row for that week gets 0, so callers cannot tell a week not played from a
// stored score of 0.
int64_t weekScore(Call& call, int64_t uid, int64_t week) {
    auto s = call.db.prepare("SELECT score FROM weekly_scores WHERE uid = ? AND week = ?");
    s.with(uid, week);
    int64_t score = s.step() ? s.integer(0) : 0;
    s.reset();
    return score;
}

std::vector<RankRow> weeklyRanking(Call& call, const Player& player, int64_t week) {
    std::vector<RankRow> rows;
    // The player's own row goes in whatever the score, so the result has at least one row.
    rows.push_back(rankRowFor(call, player, player, weekScore(call, player.uid, week)));
    for (int64_t uid : friendUids(call.db, player)) {
        // A friend uid whose player cannot be loaded is left out of the ranking.
        auto friendPlayer = loadPlayer(call.db, uid);
        if (friendPlayer)
            rows.push_back(rankRowFor(call, *friendPlayer, player, weekScore(call, uid, week)));
    }
    // Comparing uids on equal scores makes the order independent of friendUids: uids 7 and 3 with
    // 500 points each come out as 3, then 7.
    std::stable_sort(rows.begin(), rows.end(), [](const RankRow& a, const RankRow& b) {
        return a.score != b.score ? a.score > b.score : a.uid < b.uid;
    });
    return rows;
}

Json weeklyJson(Call& call, const Player& player, const std::vector<RankRow>& rows) {
    Json list = makeArray();
    for (const auto& row : rows) {
        Json item = makeObject();
        put(item.get(), "uid", row.uid);
        put(item.get(), "fid", row.fid);
        put(item.get(), "name", row.name);
        put(item.get(), "pic", row.pic);
        put(item.get(), "score", row.score);
        // Only the milk wait (type 1) is looked up, from the player towards the friend, with one
        // query per friend row. The player's own row gets 0 without a query.
        put(item.get(), "plim", row.uid == player.uid ? 0 : plimLeft(call, player.uid, row.uid, 1));
        append(list.get(), std::move(item));
    }
    return list;
}

std::string weekTimeLeft(Call& call) {
    return durationText(call.clock.weekEnd(call.clock.weekNumber(call.now)) - call.now,
                        requestLanguage(call));
}

Language requestLanguage(const Call& call) {
    return languageOf(call.params.text("language", "en"));
}

// The wait runs from the stored gift time. With a gift at 1000, plimSeconds of 3600 and now at
// 1600, 3000 seconds are left; from 4600 on the result stays 0 instead of going negative. No
// stored gift also gives 0.
int64_t plimLeft(Call& call, int64_t from, int64_t to, int type) {
    auto s = call.db.prepare("SELECT at FROM gifts WHERE from_uid = ? AND to_uid = ? AND type = ?");
    s.with(from, to, type);
    int64_t left = 0;
    if (s.step())
        left = std::max<int64_t>(0, s.integer(0) + call.game.plimSeconds - call.now);
    s.reset();
    return left;
}

// Lists the whole catalogue in the order of game.items. Nothing is filtered by the player's level;
// need_lv is sent along instead.
Json itemCatalogue(const GameConstants& game, Language language) {
    Json list = makeArray();
    for (const auto& item : game.items) {
        Json record = makeObject();
        put(record.get(), "item_id", item.id);
        put(record.get(), "need_lv", item.needLevel);
        put(record.get(), "pearl_qty", item.pearls);
        put(record.get(), "item_name", itemName(item.id, item.name, language));
        put(record.get(), "effect_str", itemEffect(item.id, item.effect, language));
        append(list.get(), std::move(record));
    }
    return list;
}

Json drawRareOffer(Call& call, Player& player) {
    Json list = makeArray();
    // Cleared before the draw, so a play without an offer does not keep the one from the play
    // before.
    player.rareOffer.clear();
    if (call.game.rareItems.empty() || !call.chance(call.game.rareOfferRate))
        return list;
    // Both bounds of the distribution are included, hence size - 1. The empty check above must
    // stay first: with no items, 0 - 1 would wrap round to the largest size_t.
    std::uniform_int_distribution<size_t> pick(0, call.game.rareItems.size() - 1);
    const ItemSpec& item = call.game.rareItems[pick(call.draws())];
    // Changes only the Player object; storing it in the database is left to the caller.
    player.rareOffer = item.id;
    Json record = makeObject();
    put(record.get(), "item_id", item.id);
    const Language language = requestLanguage(call);
    put(record.get(), "item_name", itemName(item.id, item.name, language));
    put(record.get(), "effect_str", itemEffect(item.id, item.effect, language));
    put(record.get(), "pearl_qty", item.pearls);
    append(list.get(), std::move(record));
    return list;
}

// Spaces are dropped wherever they stand, so "n1,, n 3" gives "n1" and "n3". Order and duplicates
// are kept.
std::vector<std::string> splitIds(const std::string& text) {
    std::vector<std::string> ids;
    std::string part;
    // Runs one step past the last character, so the end of the text closes the last part just as a
    // comma would.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ',') {
            if (!part.empty())
                ids.push_back(part);
            part.clear();
        } else if (text[i] != ' ') {
            part += text[i];
        }
    }
    return ids;
}

// An event runs from start_at up to but not including end_at. If several overlap, the one that
// started last is chosen.
std::optional<Event> runningEvent(Call& call) {
    auto s = call.db.prepare("SELECT id, name, start_at, end_at FROM events WHERE start_at <= ? AND end_at > "
                             "? ORDER BY start_at DESC "
                             "LIMIT 1");
    s.with(call.now, call.now);
    if (!s.step())
        return std::nullopt;
    Event event{s.integer(0), s.text(1), s.integer(2), s.integer(3)};
    s.reset();
    return event;
}

// The end time must lie after since and not after now. An event whose end_at equals now therefore
// counts as closed here, while runningEvent no longer returns it, so one event is not both at the
// same moment.
std::optional<Event> eventClosedSince(Call& call, int64_t since) {
    auto s = call.db.prepare(
        "SELECT id, name, start_at, end_at FROM events WHERE end_at > ? AND end_at <= ? ORDER BY end_at DESC "
        "LIMIT 1");
    s.with(since, call.now);
    if (!s.step())
        return std::nullopt;
    Event event{s.integer(0), s.text(1), s.integer(2), s.integer(3)};
    s.reset();
    return event;
}

Json eventRecord(Call& call, const Event& event) {
    Json record = makeObject();
    put(record.get(), "name", event.name);
    put(record.get(), "start_date", call.clock.dateText(event.startAt));
    // The last day of the event: it ends at the start of the day after.
    put(record.get(), "end_date", call.clock.dateText(event.endAt - 1));
    return record;
}

// One point for taking part plus one for each full 200000, capped at 10: 199999 gives 1, 200000
// gives 2, and 1800000 or more gives 10.
int eventPointsFor(int64_t total) {
    return static_cast<int>(std::min<int64_t>(10, 1 + total / 200000));
}

// The first play inserts the row, later ones add to it: 3 points stored and 4 new ones make 7. The
// time is overwritten on each call, and eventRanking uses it to put whoever reached an equal total
// earlier in front.
void addEventPoints(Call& call, const Event& event, int64_t uid, int points) {
    call.db
        .prepare(
            "INSERT INTO event_points (event_id, uid, pt, at) VALUES (?, ?, ?, ?) "
            "ON CONFLICT(event_id, uid) DO UPDATE SET pt = event_points.pt + excluded.pt, at = excluded.at")
        .with(event.id, uid, points, call.now)
        .run();
}

// Ranks are places in the filtered list, so with friendsOnly they count among the player and
// friends, not among everybody. The full list is read first because the player's own place must be
// known before the rows to show can be chosen.
Json eventRanking(Call& call, const Event& event, const Player& player, bool friendsOnly) {
    std::set<int64_t> members;
    if (friendsOnly) {
        members.insert(player.uid);
        for (int64_t uid : friendUids(call.db, player))
            members.insert(uid);
    }
    struct Entry {
        int64_t uid, pt;
    };
    std::vector<Entry> entries;
    auto s = call.db.prepare(
        "SELECT uid, pt FROM event_points WHERE event_id = ? AND pt > 0 ORDER BY pt DESC, at ASC, uid ASC");
    s.with(event.id);
    while (s.step()) {
        int64_t uid = s.integer(0);
        if (!friendsOnly || members.count(uid))
            entries.push_back({uid, s.integer(1)});
    }
    // Both stay 0 when the player has no points in this event; ranks start at 1, so 0 means not
    // ranked.
    int64_t selfRank = 0, selfPt = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].uid == player.uid) {
            selfRank = static_cast<int64_t>(i) + 1;
            selfPt = entries[i].pt;
        }
    }
    // The top of the ranking, and the neighbourhood of the player's own place.
    constexpr size_t kTop = 50, kAround = 10;
    Json ranking = makeArray();
    for (size_t i = 0; i < entries.size(); ++i) {
        // For rank 80 the rows 70 to 90 are near, so the answer holds 1 to 50 and 70 to 90. The
        // casts keep the subtraction signed: for rank 3 the lower bound is -7, which an unsigned
        // type would turn into a huge number.
        bool near = selfRank > 0 && static_cast<int64_t>(i) + 1 >= selfRank - static_cast<int64_t>(kAround) &&
                    static_cast<int64_t>(i) + 1 <= selfRank + static_cast<int64_t>(kAround);
        if (i >= kTop && !near)
            continue;
        // A player who cannot be loaded is skipped but still takes up a place, so the ranks sent
        // may have a gap.
        auto subject = loadPlayer(call.db, entries[i].uid);
        if (!subject)
            continue;
        bool toFriend = subject->uid == player.uid || areFriends(call.db, player, *subject);
        Json row = makeObject();
        put(row.get(), "rank", static_cast<int64_t>(i) + 1);
        put(row.get(), "uid", subject->uid);
        // A player shown under a nickname is not named by the social id either; an empty one is
        // also no picture cache key to the client.
        const bool anonymous = subject->sns == kGuest || (!toFriend && subject->nnFlg != 0);
        put(row.get(), "fid", anonymous ? std::string() : subject->socialId);
        put(row.get(), "pic_square", pictureUrl(call.db, *subject, toFriend, call.baseUrl));
        put(row.get(), "name", displayName(*subject, toFriend));
        put(row.get(), "pt", entries[i].pt);
        // The player's own row has no opponent and gets -1, the same value as a pair without a
        // running match.
        put(row.get(), "vsid",
            subject->uid == player.uid ? -1 : runningMatchId(call, player.uid, subject->uid));
        append(ranking.get(), std::move(row));
    }
    Json record = eventRecord(call, event);
    put(record.get(), "self_rank", selfRank);
    put(record.get(), "self_pt", selfPt);
    put(record.get(), "ranking", std::move(ranking));
    return record;
}

// The opened_at column is not set here, so it takes the table's default; unreadCount counts the
// rows where it is 0.
void sendMessage(Call& call, int64_t to, int64_t from, int type, const std::string& kind, int milk, int pearl,
                 const std::string& note) {
    call.db
        .prepare("INSERT INTO messages (to_uid, from_uid, type, kind, milk, pearl, note, created_at) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .with(to, from, type, kind, milk, pearl, note, call.now)
        .run();
}

int64_t unreadCount(Call& call, int64_t uid) {
    auto s = call.db.prepare("SELECT COUNT(*) FROM messages WHERE to_uid = ? AND opened_at = 0");
    s.with(uid);
    int64_t count = s.step() ? s.integer(0) : 0;
    s.reset();
    return count;
}

} // namespace tk::server
