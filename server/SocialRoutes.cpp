// Social: friends to brag to and to invite (paged, searchable, with the "sent" marks), wall posts
// rewarded once a day, and invitation codes that reward the inviter.

#include <algorithm>
#include <cctype>

#include "server/Game.h"

namespace tk::server {

namespace {

// Answers the requests about friends, wall posts and invitation codes. Friend lists start in
// socialFriends, are split by playingFriends into those who play (to brag to) and those who do not
// (to invite), and go out through answerPage or answerSearch with a row maker for the kind of
// list. The brags and invitations tables hold the "sent" marks: the two send handlers write them
// and the row makers read them back. The wall post and the invitation code instead keep their
// once-only mark in the player and pay pearls by message.
struct Friend {
    std::string socialId, name, pic;
    int64_t uid = 0; // 0 when the friend does not play yet
};

// The player's friends on the social network, players or not.
std::vector<Friend> socialFriends(Call& call, const Player& player) {
    std::vector<Friend> friends;
    // A guest has no network to read friends from. The empty list makes the list and search
    // handlers answer with kNothing.
    if (player.sns == kGuest)
        return friends;
    // The inner join drops a friend without an identities row, while the left join keeps one
    // without a player; COALESCE turns that missing uid into the 0 that playingFriends tests.
    // Sorting by name gives the pages their order.
    auto s = call.db.prepare("SELECT i.social_id, i.name, i.pic, COALESCE(p.uid, 0) FROM friendships f "
                             "JOIN identities i ON i.sns = f.sns AND i.social_id = f.b "
                             "LEFT JOIN players p ON p.sns = f.sns AND p.social_id = f.b WHERE f.sns = ? AND "
                             "f.a = ? ORDER BY i.name");
    s.with(player.sns, player.socialId);
    // The braces fill Friend by position, so the selected columns must stay in the order of its
    // fields.
    while (s.step())
        friends.push_back({s.text(0), s.text(1), s.text(2), s.integer(3)});
    return friends;
}

std::string lower(std::string text) {
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // the bytes of non-ASCII names become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Finds the search text anywhere in the name, ignoring case. An empty search would match
// everybody, so answerSearch rules it out first.
bool matches(const std::string& name, const std::string& search) {
    return lower(name).find(lower(search)) != std::string::npos;
}

// The mark counts for one brag type and one server day. It lapses at the day change without any
// row being deleted, because the lookup then asks for a new day number. bragSentTo must write the
// same key.
bool bragSent(Call& call, const Player& player, const std::string& target, const std::string& type) {
    auto s = call.db.prepare("SELECT 1 FROM brags WHERE uid = ? AND target = ? AND type = ? AND day = ?");
    s.with(player.uid, target, type, call.clock.dayNumber(call.now));
    bool sent = s.step();
    s.reset();
    return sent;
}

// Unlike a brag mark, this one has no day or type, so it does not lapse with the day.
bool invited(Call& call, const Player& player, const std::string& target) {
    auto s = call.db.prepare("SELECT 1 FROM invitations WHERE uid = ? AND target = ?");
    s.with(player.uid, target);
    bool sent = s.step();
    s.reset();
    return sent;
}

// Keeps the name order of socialFriends, which paging relies on.
std::vector<Friend> playingFriends(Call& call, const Player& player, bool playing) {
    auto all = socialFriends(call, player);
    std::vector<Friend> chosen;
    std::copy_if(all.begin(), all.end(), std::back_inserter(chosen),
                 [&](const Friend& f) { return (f.uid != 0) == playing; });
    return chosen;
}

Json bragRow(Call& call, const Player& player, const Friend& f, const std::string& type) {
    Json row = makeObject();
    put(row.get(), "fid", f.socialId);
    put(row.get(), "name", f.name);
    // The score is looked up by the player number, while "fid" above carries the social id. This
    // row therefore suits only friends who play, whose uid is not 0.
    put(row.get(), "score", weekScore(call, f.uid, call.clock.weekNumber(call.now)));
    put(row.get(), "pic_square", absoluteUrl(f.pic, call.baseUrl));
    put(row.get(), "sent", bragSent(call, player, f.socialId, type) ? 1 : 0);
    return row;
}

Json inviteRow(Call& call, const Player& player, const Friend& f) {
    Json row = makeObject();
    // Despite its key this is the social id: a friend to invite has no player number yet. The
    // client sends it back as target_fid.
    put(row.get(), "uid", f.socialId);
    put(row.get(), "name", f.name);
    put(row.get(), "pic_square", absoluteUrl(f.pic, call.baseUrl));
    put(row.get(), "sent", invited(call, player, f.socialId) ? 1 : 0);
    return row;
}

template <typename RowMaker>
void answerPage(Call& call, const std::vector<Friend>& friends, RowMaker makeRow) {
    // Refusing an empty list first guarantees at least one page, which the clamp below needs, as
    // its upper bound must not be under its lower one.
    if (friends.empty())
        return call.refuse(kNothing, "no friends to list");
    const int64_t pageSize = std::max(1, call.game.friendsPerPage);
    // Rounds up: 23 friends at 10 a page give (23 + 9) / 10 = 3 pages. A request for page 7 is
    // clamped to 3 and shows the entries 20 to 22. Rows are made for the chosen page only, which
    // matters because each one queries the database.
    const int64_t pages = (static_cast<int64_t>(friends.size()) + pageSize - 1) / pageSize;
    const int64_t page = std::clamp<int64_t>(call.params.integer("page", 1), 1, pages);
    Json users = makeArray();
    for (size_t i = static_cast<size_t>((page - 1) * pageSize);
         i < friends.size() && i < static_cast<size_t>(page * pageSize); ++i)
        append(users.get(), makeRow(friends[i]));
    put(call.detail.get(), "max", pages);
    put(call.detail.get(), "page", page);
    put(call.detail.get(), "users", std::move(users));
}

// Returns every hit at once, without pages. An empty search text finds nobody and is refused like
// a search without hits.
template <typename RowMaker>
void answerSearch(Call& call, const std::vector<Friend>& friends, RowMaker makeRow) {
    const std::string search = call.params.text("search_str");
    Json users = makeArray();
    for (const auto& f : friends)
        if (!search.empty() && matches(f.name, search))
            append(users.get(), makeRow(f));
    if (cJSON_GetArraySize(users.get()) == 0)
        return call.refuse(kNothing, "nobody found");
    put(call.detail.get(), "users", std::move(users));
}

void bragList(Call& call) {
    Player& player = call.player();
    std::string type = call.params.text("type");
    answerPage(call, playingFriends(call, player, true),
               [&](const Friend& f) { return bragRow(call, player, f, type); });
}

void bragSearch(Call& call) {
    Player& player = call.player();
    std::string type = call.params.text("type");
    answerSearch(call, playingFriends(call, player, true),
                 [&](const Friend& f) { return bragRow(call, player, f, type); });
}

void bragSentTo(Call& call) {
    Player& player = call.player();
    const std::string target = call.params.text("target_fid");
    auto friends = socialFriends(call, player);
    // Any friend is accepted here, playing or not, although the brag lists offer only those who
    // play.
    if (std::none_of(friends.begin(), friends.end(), [&](const Friend& f) { return f.socialId == target; }))
        return call.refuse(kNothing, "not a friend");
    // A second brag of the same type to the same friend on the same day replaces the value instead
    // of adding a row.
    call.db
        .prepare("INSERT INTO brags (uid, target, type, day, value) VALUES (?, ?, ?, ?, ?) "
                 "ON CONFLICT (uid, target, type, day) DO UPDATE SET value = excluded.value")
        .with(player.uid, target, call.params.text("type"), call.clock.dayNumber(call.now),
              cutText(call.params.text("value", ""), 100))
        .run();
}

void wallPost(Call& call) {
    Player& player = call.player();
    const int64_t today = call.clock.dayNumber(call.now);
    int pearls = 0;
    // Compares server day numbers, so the first post of a day pays and later ones answer with qty
    // 0. The player is held by reference; with a copy the new day would be lost and the next post
    // would pay again.
    if (player.wallPostDay != today) {
        player.wallPostDay = today;
        pearls = call.game.wallPostPearls;
        sendMessage(call, player.uid, 0, 3, "pearl", 0, pearls, "Thanks for sharing Tumblekit!");
    }
    put(call.detail.get(), "qty", pearls);
}

void inviteList(Call& call) {
    Player& player = call.player();
    answerPage(call, playingFriends(call, player, false),
               [&](const Friend& f) { return inviteRow(call, player, f); });
}

void inviteSearch(Call& call) {
    Player& player = call.player();
    answerSearch(call, playingFriends(call, player, false),
                 [&](const Friend& f) { return inviteRow(call, player, f); });
}

void inviteSent(Call& call) {
    Player& player = call.player();
    const std::string target = call.params.text("target_fid");
    auto candidates = playingFriends(call, player, false);
    if (std::none_of(candidates.begin(), candidates.end(),
                     [&](const Friend& f) { return f.socialId == target; }))
        return call.refuse(kNothing, "not a friend who could be invited");
    // Repeating an invitation succeeds quietly and keeps the time of the first one.
    call.db.prepare("INSERT INTO invitations (uid, target, at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING")
        .with(player.uid, target, call.now)
        .run();
}

void invitationInput(Call& call) {
    Player& player = call.player();
    const std::string code = call.params.text("invitation_code");
    int64_t number = 0;
    // The length is tested first, so the substr and code[7] stay in range. Signs are refused
    // because one would take the place of a digit. The eighth digit must be the check digit of the
    // first seven.
    if (code.size() != 8 || !parseDecimal(code, number) || code[0] == '-' || code[0] == '+' ||
        gs1CheckDigit(code.substr(0, 7)) != code[7] - '0')
        return call.refuse(kRefused, "not an invitation code");
    // Dividing by ten drops the check digit: 12345670 stands for player 1234567.
    const int64_t inviterUid = number / 10;
    auto inviter = loadPlayer(call.db, inviterUid);
    if (!inviter || inviterUid == player.uid)
        return call.refuse(kRefused, "no player with this invitation code");
    // A player can enter one code ever. This test comes after the code checks, so a wrong code is
    // refused as such even for a player already invited.
    if (player.invitedBy != 0)
        return call.refuse(kNothing, "an invitation code was entered already");
    player.invitedBy = inviterUid;
    const std::string name = displayName(player, false);
    // Both gifts go out as messages, by default 10 pearls to the inviter and 5 to the newcomer;
    // neither balance is changed here.
    sendMessage(call, inviterUid, 0, 3, "pearl", 0, call.game.inviterPearls,
                name + " joined with your code!");
    sendMessage(call, player.uid, 0, 3, "pearl", 0, call.game.inviteePearls, "Welcome! A gift for joining.");
}

} // namespace

// The brag and invitation paths come in matching sets of list, search and send; the "anti" search
// is the one over friends who do not play.
void addSocialRoutes(Routes& routes) {
    routes["friend4/get_picklist_msg_fb/"] = bragList;
    routes["friend4/search_players/"] = bragSearch;
    routes["friend4/send_msg_fb/"] = bragSentTo;
    routes["fb4/wallPost/"] = wallPost;
    routes["friend4/get_picklist_req_fb/"] = inviteList;
    routes["friend4/search_anti_players/"] = inviteSearch;
    routes["friend4/send_req_fb/"] = inviteSent;
    routes["user4/invitationInput/"] = invitationInput;
}

} // namespace tk::server
