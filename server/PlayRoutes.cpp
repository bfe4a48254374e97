// Single plays: the item list with its rare offers, the start that pays milk and pearls, the result
// that turns a score into experience, levels, rankings and event points, the retire, and the
// client's error reports.

#include <algorithm>
#include <set>

#include "server/Game.h"

namespace tk::server {

namespace {

// The part of a plays row that is needed to finish the play: what was bought at the start and, for
// a versus play, the other side.
struct OpenPlay {
    int64_t id = 0;
    std::string items, rare;
    int64_t vsid = -1, opponentUid = 0;
};

// Picks the newest open play of the given kind by its highest id, or nullopt when there is none.
// The kind keeps a single result from closing a versus play.
std::optional<OpenPlay> openPlay(Call& call, int64_t uid, const char* kind) {
    auto s = call.db.prepare(
        "SELECT id, items, rare, vsid, opponent_uid FROM plays WHERE uid = ? AND kind = ? AND state = 'open' "
        "ORDER BY id DESC LIMIT 1");
    s.with(uid, kind);
    if (!s.step())
        return std::nullopt;
    OpenPlay play{s.integer(0), s.text(1), s.text(2), s.integer(3), s.integer(4)};
    s.reset();
    return play;
}

} // namespace

// Shared with the versus start: checks the chosen items, then takes one milk and their pearls.
// Returns false after refusing the call.
bool payForPlay(Call& call, Player& player, std::string& items, std::string& rare) {
    // The set makes a repeated item count once, both in the price and in the stored list.
    std::set<std::string> chosen;
    int64_t price = 0;
    for (const auto& id : splitIds(call.params.text("use_items", ""))) {
        auto item = std::find_if(call.game.items.begin(), call.game.items.end(),
                                 [&](const ItemSpec& offered) { return offered.id == id; });
        // An id that is not in the catalogue throws, while a level too low is an ordinary refusal
        // that returns false.
        if (item == call.game.items.end())
            throw RequestError(kBadRequest, "unknown item '" + cutText(id, 20) + "'");
        if (player.lv < item->needLevel) {
            call.refuse(kRefused, "item " + id + " needs level " + std::to_string(item->needLevel));
            return false;
        }
        if (chosen.insert(id).second)
            price += item->pearls;
    }
    rare = call.params.text("use_items_rare", "");
    if (!rare.empty()) {
        auto item = std::find_if(call.game.rareItems.begin(), call.game.rareItems.end(),
                                 [&](const ItemSpec& offered) { return offered.id == rare; });
        // The rare item must exist and also be the very one stored in the player's rareOffer; a
        // catalogue item that was not offered to this player is refused.
        if (item == call.game.rareItems.end() || rare != player.rareOffer) {
            call.refuse(kRefused, "rare item '" + cutText(rare, 20) + "' was not offered");
            return false;
        }
        price += item->pearls;
    }
    // Recoveries due by now are credited before the check, so a player whose milk came back since
    // the last call is not turned away. The reserve counts as well.
    settleMilk(player, call.now, call.game);
    if (player.milk + player.reserveMilk <= 0) {
        call.refuse(kNoMilk, "no milk");
        return false;
    }
    if (player.pearl < price) {
        call.refuse(kNoPearls,
                    "needs " + std::to_string(price) + " pearls, has " + std::to_string(player.pearl));
        return false;
    }
    // Payment starts only after every check has passed, so a refusal takes neither milk nor
    // pearls. The milk check above guarantees that there is one to take, which is why the result
    // is not looked at.
    takeMilk(player, call.now, call.game);
    player.pearl -= price;
    // The offer is used up by the start, whether or not the rare item was bought.
    player.rareOffer.clear();
    // Rebuilds the list from the set, sorted and without repeats: "n3,n1,n3" is stored as "n1,n3".
    // Callers should store this text and not the raw parameter.
    items.clear();
    for (const auto& id : chosen)
        items += (items.empty() ? "" : ",") + id;
    // A play left open (the app was killed) ends here; only the newest play can be saved.
    call.db.prepare("UPDATE plays SET state = 'abandoned', ended_at = ? WHERE uid = ? AND state = 'open'")
        .with(call.now, player.uid)
        .run();
    return true;
}

// The highest score a play with these items can reach; a higher one is refused.
int64_t scoreCeiling(const GameConstants& game, const std::string& items, const std::string& usedItems) {
    // Compares whole ids after splitting, so an id that merely contains "n3" does not count.
    auto has = [](const std::string& list, const char* id) {
        auto ids = splitIds(list);
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    // n3 is looked up among the items bought at the start and replaces the normal length, while r3
    // is looked up among the items used during play and adds to it. With 60 normal seconds, 10
    // extra and 1000 points a second, a play using r3 without n3 could reach 70000.
    int64_t seconds = has(items, "n3") ? game.longPlaySeconds : game.playSeconds;
    if (has(usedItems, "r3"))
        seconds += game.extendSeconds;
    return seconds * game.maxPointsPerSecond;
}

namespace {

void itemList(Call& call) {
    Player& player = call.player();
    put(call.detail.get(), "items", itemCatalogue(call.game, requestLanguage(call)));
    put(call.detail.get(), "rare", drawRareOffer(call, player));
}

void startPlay(Call& call) {
    Player& player = call.player();
    std::string items, rare;
    // A false return means that the refusal is already in the call, so nothing may be added after
    // it.
    if (!payForPlay(call, player, items, rare))
        return;
    // The state is left to the column's default; openPlay will find the row only if that is
    // 'open'. The items stored here are what saveResult later uses for the ceiling and the bonus,
    // so the client does not send them again.
    call.db.prepare("INSERT INTO plays (uid, kind, items, rare, started_at) VALUES (?, 'single', ?, ?, ?)")
        .with(player.uid, items, rare, call.now)
        .run();
    put(call.detail.get(), "milk", player.milk);
    put(call.detail.get(), "reserve_milk", player.reserveMilk);
    put(call.detail.get(), "pearl", player.pearl);
}

Json rankEntry(const RankRow& row) {
    Json entry = makeObject();
    put(entry.get(), "uid", row.uid);
    put(entry.get(), "fid", row.fid);
    put(entry.get(), "name", row.name);
    put(entry.get(), "pic", row.pic);
    put(entry.get(), "score", row.score);
    return entry;
}

// Ranks count from 1 in list order; 0 means that the uid is not in the list.
int rankOf(const std::vector<RankRow>& rows, int64_t uid) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].uid == uid)
            return static_cast<int>(i) + 1;
    return 0;
}

// A result resent after its answer was lost (saved here, the client timed out and retried): the
// newest single play is the one saved with this score and these items, so the answer it was given
// is given again and nothing is stored twice.
bool replaySavedAnswer(Call& call, int64_t uid, int64_t score, const std::string& usedItems) {
    auto s = call.db.prepare(
        "SELECT state, score, used_items, answer FROM plays WHERE uid = ? AND kind = 'single' "
        "ORDER BY id DESC LIMIT 1");
    s.with(uid);
    if (!s.step())
        return false;
    // All three must match. A different score or item list is not a resend, and the caller then
    // refuses it as a result without a start.
    const bool same = s.text(0) == "done" && s.integer(1) == score && s.text(2) == usedItems;
    std::string answer = s.text(3);
    s.reset();
    if (!same || answer.empty())
        return false;
    Json saved(cJSON_Parse(answer.c_str()));
    if (!saved || !cJSON_IsObject(saved.get()))
        return false;
    // The stored object replaces the whole detail, so the client gets the first answer's level,
    // rank and rewards even if they have changed since.
    call.detail = std::move(saved);
    call.self.reset(); // the player was saved with the first answer
    return true;
}

// The steps give the facts behind the refusal as short "name:value" strings, such as "start:n1,n3"
// and "ceiling:70000", next to the message.
void refuseWithSteps(Call& call, const std::vector<std::string>& steps, const std::string& why) {
    call.refuse(kRefused, why);
    Json list = makeArray();
    for (const auto& step : steps)
        cJSON_AddItemToArray(list.get(), cJSON_CreateString(step.c_str()));
    put(call.detail.get(), "steps", std::move(list));
}

void saveResult(Call& call) {
    Player& player = call.player();
    const GameConstants& game = call.game;
    const int64_t score = call.params.integer("score");
    const std::string usedItems = call.params.text("used_items", "");
    if (score < 0)
        throw RequestError(kBadRequest, "negative score");
    // With no open play this is either a resend, answered from the stored row, or a result without
    // a start. Both return before the player's rewards are touched.
    auto play = openPlay(call, player.uid, "single");
    if (!play) {
        if (replaySavedAnswer(call, player.uid, score, usedItems))
            return;
        return refuseWithSteps(call, {"start:none"}, "no single play started");
    }
    const int64_t ceiling = scoreCeiling(game, play->items, usedItems);
    // The play's row is not changed by this refusal, so it stays open until a result is accepted,
    // the player retires or another start abandons it.
    if (score > ceiling)
        return refuseWithSteps(
            call, {"start:" + play->items, "used:" + usedItems, "ceiling:" + std::to_string(ceiling)},
            "score " + std::to_string(score) + " above " + std::to_string(ceiling));
    auto used = splitIds(usedItems);
    auto bought = splitIds(play->items);
    const bool doubled = std::find(bought.begin(), bought.end(), "n4") != bought.end();
    // The price of the extension is capped at what the player owns, so the balance stops at 0:
    // with 3 pearls and a cost of 5, 3 are taken.
    if (std::find(used.begin(), used.end(), "r3") != used.end())
        player.pearl -= std::min<int64_t>(player.pearl, game.extendCost);

    // The bonus uses the level before this play, so it must be worked out ahead of gainExperience.
    // At level 10, a score of 40000 earns 10 percent, 4000, for a total of 44000 and 10 + 22 = 32
    // experience. With n4 the bonus is 20 percent, the total 48000 and the experience 34.
    const int bonusPercent = levelBonusPercent(player.lv) * (doubled ? 2 : 1);
    const int64_t bonus = score * bonusPercent / 100;
    const int64_t total = score + bonus;
    const int64_t expGet = 10 + total / 2000;
    const int levels = gainExperience(player, expGet, game);
    const int64_t pearlReward = static_cast<int64_t>(levels) * game.levelUpPearls;
    if (levels > 0) {
        // The balance is capped at maxPearls, but the answer's "pearl" field carries the full
        // reward, not the new balance.
        player.pearl = std::min<int64_t>(game.maxPearls, player.pearl + pearlReward);
        player.milk = game.maxMilk; // a level up refills the milk
        player.milkAt = call.now;
    }
    // Compared before bestScore is raised below; afterwards the test could not succeed. An equal
    // total is not a new best.
    const bool best = total > player.bestScore;
    player.bestScore = std::max(player.bestScore, total);
    ++player.plays;

    const int64_t week = call.clock.weekNumber(call.now);
    // This ranking must be read before the weekly score is written, since the overtaken players
    // are found by comparing it with the one read afterwards.
    auto before = weeklyRanking(call, player, week);
    const int64_t previousWeekScore = weekScore(call, player.uid, week);
    // The weekly row keeps the best total. An equal or lower one leaves both the score and its
    // time as they were.
    if (total > previousWeekScore)
        call.db
            .prepare("INSERT INTO weekly_scores (uid, week, score, at) VALUES (?, ?, ?, ?) "
                     "ON CONFLICT(uid, week) DO UPDATE SET score = excluded.score, at = excluded.at")
            .with(player.uid, week, total, call.now)
            .run();
    auto after = weeklyRanking(call, player, week);
    const int rank = rankOf(before, player.uid), rankAfter = rankOf(after, player.uid);
    Json overtaken = makeArray();
    // Lists those who stood above the player before and stand below now. Going from rank 4 to 2
    // lists the former second and third. Rows without a score are left out, and a player who was
    // absent before has rank 0, so nobody counts as overtaken.
    for (const auto& row : before) {
        if (row.uid != player.uid && row.score > 0 && rankOf(before, row.uid) < rank &&
            rankOf(after, row.uid) > rankAfter)
            append(overtaken.get(), rankEntry(row));
    }
    const bool rankUp = cJSON_GetArraySize(overtaken.get()) > 0;

    int points = 0;
    if (auto event = runningEvent(call)) {
        // Event points come from the total with the bonus, not from the raw score. Without a
        // running event the answer reports 0.
        points = eventPointsFor(total);
        addEventPoints(call, *event, player.uid, points);
    }
    cJSON* d = call.detail.get();
    put(d, "exp", experiencePercent(player, game));
    put(d, "expGet", expGet);
    put(d, "lv", player.lv);
    put(d, "bestScore", player.bestScore);
    put(d, "isBestScore", best ? 1 : 0);
    put(d, "bonusLvScore", bonus);
    put(d, "bonusLvAfter", levelBonusPercent(player.lv));
    put(d, "isLevelUp", levels > 0 ? 1 : 0);
    put(d, "rank", rank);
    put(d, "rankAfter", rankAfter);
    // This needs weeklyRanking to include the calling player, since a rankAfter of 0 has no row to
    // take.
    RankRow self = after[static_cast<size_t>(rankAfter - 1)];
    put(d, "rankSelf", rankEntry(self));
    put(d, "rankTarget", std::move(overtaken));
    put(d, "isRankUp", rankUp ? 1 : 0);
    put(d, "pearl", pearlReward);
    put(d, "weekly", weeklyJson(call, player, after));
    put(d, "pt", points);
    // Set on exactly the tenth play, as plays was raised above; the promotion page speaks of the
    // same ten plays.
    put(d, "promotion", player.plays == 10 ? 1 : 0);
    // Comes last so that the stored answer holds every field put above. The score saved is the raw
    // one the client sent, not the total, because replaySavedAnswer compares it with a resent
    // score.
    call.db
        .prepare("UPDATE plays SET state = 'done', score = ?, used_items = ?, ended_at = ?, answer = ? WHERE "
                 "id = ?")
        .with(score, usedItems, call.now, printCompact(d), play->id)
        .run();
}

// Closes open single plays and leaves versus plays alone. Nothing is refunded, and with no open
// play the update matches no row and the call still succeeds.
void retire(Call& call) {
    Player& player = call.player();
    call.db
        .prepare("UPDATE plays SET state = 'retired', used_items = ?, ended_at = ? "
                 "WHERE uid = ? AND kind = 'single' AND state = 'open'")
        .with(call.params.text("used_items", ""), call.now, player.uid)
        .run();
}

// A report can come without a uid, in which case 0 is stored. Each text is cut to a fixed length
// to bound the row, and the log line gets a shorter path and no message.
void saveAppError(Call& call) {
    int64_t uid = 0;
    if (call.params.has("uid"))
        parseDecimal(call.params.text("uid"), uid);
    call.db.prepare("INSERT INTO app_errors (uid, path, code, message, at) VALUES (?, ?, ?, ?, ?)")
        .with(uid, cutText(call.params.text("path"), 500), cutText(call.params.text("code"), 40),
              cutText(call.params.textLines("message"), 4000), call.now)
        .run();
    logLine("client error from " + std::to_string(uid) + ": " + cutText(call.params.text("path"), 200) + " " +
            cutText(call.params.text("code"), 40));
}

} // namespace

// The keys are paths without a leading slash. The item list is registered with and without the
// trailing slash, the others just with it.
void addPlayRoutes(Routes& routes) {
    routes["game4/itemList"] = itemList;
    routes["game4/itemList/"] = itemList;
    routes["game4/start/"] = startPlay;
    routes["game4/result/"] = saveResult;
    routes["game4/retire/"] = retire;
    routes["backdoor4/save_app_error/"] = saveAppError;
}

} // namespace tk::server
