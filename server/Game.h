#pragma once
// Rules shared by several groups of paths: the weekly friend ranking, the milk-gift wait ("plim"),
// the item catalogue and rare offers, events and their points, inbox messages, versus situations.

#include <optional>
#include <string>
#include <vector>

#include "server/Call.h"
#include "server/Texts.h"

namespace tk::server {

struct RankRow {
    int64_t uid = 0;
    std::string fid; // social id, "0" for a guest
    std::string name;
    std::string pic;
    int64_t score = 0;
};

// The player and the player's friends, best score of the week first (ties: lower uid first).
std::vector<RankRow> weeklyRanking(Call& call, const Player& player, int64_t week);
// The rows as the client's "weekly" list, with each friend's "plim".
Json weeklyJson(Call& call, const Player& player, const std::vector<RankRow>& rows);
int64_t weekScore(Call& call, int64_t uid, int64_t week);
// "2d 05h": the time left in the ranking week, in the request's language.
std::string weekTimeLeft(Call& call);
// The language the request names for the texts of its answer.
Language requestLanguage(const Call& call);

// Seconds until the sender may send this kind of message (1 milk, 2 request) to the friend again.
int64_t plimLeft(Call& call, int64_t from, int64_t to, int type);

Json itemCatalogue(const GameConstants& game, Language language = Language::English);
// Draws the next play's rare offer (kept in the player row); the client's "rare" list.
Json drawRareOffer(Call& call, Player& player);
// Splits "n1,n3" into ids; empty parts are skipped.
std::vector<std::string> splitIds(const std::string& text);

struct Event {
    int64_t id = 0;
    std::string name;
    int64_t startAt = 0, endAt = 0;
};
std::optional<Event> runningEvent(Call& call);
// The event that ended most recently after the time, if any.
std::optional<Event> eventClosedSince(Call& call, int64_t since);
Json eventRecord(Call& call, const Event& event); // name, start_date, end_date
// Event points of a play by its total score.
int eventPointsFor(int64_t total);
void addEventPoints(Call& call, const Event& event, int64_t uid, int points);
// The "event" record of a ranking answer: name, dates, self_rank, self_pt, ranking. Rows ranked by
// points among the given uids (all players when empty).
Json eventRanking(Call& call, const Event& event, const Player& player, bool friendsOnly);

// Inbox messages. Type: 1 milk from a friend, 2 a friend asks for milk, 3 administration gift.
void sendMessage(Call& call, int64_t to, int64_t from, int type, const std::string& kind, int milk, int pearl,
                 const std::string& note);
int64_t unreadCount(Call& call, int64_t uid);

// The player's matches grouped by situation, in the order your turn, their turn, you win, you lose,
// draw, game over; groups without matches are left out.
Json situationsJson(Call& call, const Player& player);
// Checks the chosen items ("use_items", "use_items_rare"), then takes one milk and their pearls;
// false after refusing the call (1901, 1902, or an item not allowed).
bool payForPlay(Call& call, Player& player, std::string& items, std::string& rare);
// The highest score a play with these items can reach; a higher one is refused.
int64_t scoreCeiling(const GameConstants& game, const std::string& items, const std::string& usedItems);

// The running match between two players, -1 when none.
int64_t runningMatchId(Call& call, int64_t a, int64_t b);

} // namespace tk::server
