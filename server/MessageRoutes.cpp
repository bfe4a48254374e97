// Messages and milk: the inbox of gifts and requests, opening a message (which credits it, or
// answers a request with a milk gift), milk gifts and requests between friends with their one-hour
// wait, asking friends, and the exchange of pearls for milk.

#include <algorithm>

#include "server/Game.h"

namespace tk::server {

namespace {

// The type stored in both messages and gifts, and the one the client sends.
constexpr int kGiftType = 1, kRequestType = 2;

// Answers the newest 100 unopened messages at most, as an array that replaces the call's detail
// object.
void messageList(Call& call) {
    Player& player = call.player();
    struct Row {
        int64_t mid, sid;
        int type;
        std::string kind, note;
    };
    // The rows are copied out first, because building each item runs further queries for its
    // sender.
    std::vector<Row> rows;
    auto s = call.db.prepare(
        "SELECT mid, from_uid, type, kind, note FROM messages WHERE to_uid = ? AND opened_at = 0 "
        "ORDER BY mid DESC LIMIT 100");
    s.with(player.uid);
    while (s.step())
        rows.push_back({s.integer(0), s.integer(1), static_cast<int>(s.integer(2)), s.text(3), s.text(4)});
    Json list = makeArray();
    for (const auto& row : rows) {
        Json item = makeObject();
        put(item.get(), "mid", row.mid);
        put(item.get(), "sid", row.sid);
        put(item.get(), "type", row.type);
        // The message's kind travels under "from"; the sender's uid is "sid".
        put(item.get(), "from", row.kind);
        put(item.get(), "note", noteText(row.note, requestLanguage(call)));
        // Sender 0 is no player and gets a fixed name and picture. When loadPlayer finds nobody
        // for another sid, the item goes out without name, pic and fid.
        if (row.sid == 0) {
            put(item.get(), "name", "Tumblekit");
            put(item.get(), "pic", call.baseUrl + "Images/admin.png");
            put(item.get(), "fid", "admin");
        } else if (auto sender = loadPlayer(call.db, row.sid)) {
            bool friends = areFriends(call.db, player, *sender);
            put(item.get(), "name", displayName(*sender, friends));
            put(item.get(), "pic", pictureUrl(call.db, *sender, friends, call.baseUrl));
            put(item.get(), "fid", sender->socialId.empty() ? std::string("0") : sender->socialId);
        }
        append(list.get(), std::move(item));
    }
    call.detail = std::move(list);
}

// Keeps one row per sender, receiver and type: sending again moves its time forward instead of
// adding a row.
void markGift(Call& call, int64_t from, int64_t to, int type) {
    call.db
        .prepare("INSERT INTO gifts (from_uid, to_uid, type, at) VALUES (?, ?, ?, ?) "
                 "ON CONFLICT(from_uid, to_uid, type) DO UPDATE SET at = excluded.at")
        .with(from, to, type, call.now)
        .run();
}

// Works in a fixed order: find the message, check it, credit it or answer it, and only then mark
// it opened. A refusal returns before the update, so the message stays in the inbox.
void openMessage(Call& call) {
    Player& player = call.player();
    const int64_t mid = call.params.integer("mid");
    // A message of another player or one already opened matches no row, so a second opening cannot
    // credit it again.
    auto s = call.db.prepare("SELECT from_uid, type, kind, milk, pearl FROM messages WHERE mid = ? AND "
                             "to_uid = ? AND opened_at = 0");
    s.with(mid, player.uid);
    if (!s.step()) {
        s.reset();
        return call.refuse(kNothing, "no unopened message " + std::to_string(mid));
    }
    const int64_t sid = s.integer(0);
    const int type = static_cast<int>(s.integer(1));
    const std::string kind = s.text(2);
    const int milk = static_cast<int>(s.integer(3));
    const int pearl = static_cast<int>(s.integer(4));
    s.reset();
    // Both parameters are optional: a missing one falls back to the message's own value and so
    // matches.
    if (call.params.integer("sid", sid) != sid || call.params.integer("type", type) != type)
        throw RequestError(kBadRequest, "sid or type do not match message " + std::to_string(mid));

    if (kind == "milk_req") {
        // Accepting a request sends the friend one milk.
        sendMessage(call, sid, player.uid, kGiftType, "milk", 1, 0,
                    displayName(player, true) + " sent you milk!");
        // Written under the same key as a gift sent through sendToFriend, so both ways of giving
        // milk share one time per friend.
        markGift(call, player.uid, sid, kGiftType);
    } else {
        // Both caps are checked before any pearl is added. Reaching the cap exactly is allowed:
        // with a cap of 100 and 95 pearls, a message with 5 passes and one with 6 is refused
        // whole, its milk included.
        if (pearl > 0 && player.pearl + pearl > call.game.maxPearls)
            return call.refuse(kPearlCap, "pearl cap");
        if (milk > 0 && !addMilk(player, milk, call.now, call.game))
            return call.refuse(kMilkCap, "milk cap");
        player.pearl += pearl;
    }
    call.db.prepare("UPDATE messages SET opened_at = ? WHERE mid = ?").with(call.now, mid).run();
    // Opening a request credits the player nothing, whatever the row holds, so both values are
    // reported as 0.
    put(call.detail.get(), "milk_value", kind == "milk_req" ? 0 : milk);
    put(call.detail.get(), "pearl_value", kind == "milk_req" ? 0 : pearl);
}

// Sends one milk, or a request for it, to a friend. A request carries no milk itself; the gift is
// made when the friend opens it in openMessage.
void sendToFriend(Call& call) {
    Player& player = call.player();
    const int64_t type = call.params.integer("type");
    if (type != kGiftType && type != kRequestType)
        throw RequestError(kBadRequest, "message type must be 1 or 2");
    Player target = call.other(call.params.integer("target_uid"));
    // The player's own uid and a stranger's get the same refusal.
    if (target.uid == player.uid || !areFriends(call.db, player, target))
        return call.refuse(kNothing, "not a friend");
    // The wait is looked up per friend and per type, so a gift does not hold back a request to the
    // same friend.
    if (int64_t left = plimLeft(call, player.uid, target.uid, static_cast<int>(type)); left > 0) {
        call.refuse(kMilkAlreadySent, "sent already, wait " + std::to_string(left) + " s");
        put(call.detail.get(), "plim", left);
        return;
    }
    const std::string name = displayName(player, true);
    if (type == kGiftType)
        sendMessage(call, target.uid, player.uid, kGiftType, "milk", 1, 0, name + " sent you milk!");
    else
        sendMessage(call, target.uid, player.uid, kRequestType, "milk_req", 0, 0,
                    name + " asks you for milk.");
    // Recorded only after the message is sent; a refused attempt returns earlier and does not
    // restart the wait.
    markGift(call, player.uid, target.uid, static_cast<int>(type));
    // After a send, plim is the full wait; in the refusal above it is the seconds still left.
    put(call.detail.get(), "plim", call.game.plimSeconds);
}

// Sends nothing: it lists the friends who can be asked now, and the request itself goes through
// sendToFriend. The list is empty when every friend is still in the wait.
void askFriends(Call& call) {
    Player& player = call.player();
    if (player.sns == kGuest)
        return call.refuse(kNothing, "a guest has no friends to ask");
    Json list = makeArray();
    for (int64_t uid : friendUids(call.db, player)) {
        // Checks the request type only, so friends who were recently sent a gift stay in the list.
        if (plimLeft(call, player.uid, uid, kRequestType) > 0)
            continue;
        Player other = call.other(uid);
        Json item = makeObject();
        put(item.get(), "uid", other.uid);
        put(item.get(), "name", displayName(other, true));
        put(item.get(), "pic", pictureUrl(call.db, other, true, call.baseUrl));
        put(item.get(), "fid", other.socialId);
        append(list.get(), std::move(item));
    }
    call.detail = std::move(list);
}

// Trades a fixed number of pearls for a fixed amount of milk; holding exactly the price is enough
// and leaves 0 pearls.
void exchangeMilk(Call& call) {
    Player& player = call.player();
    const GameConstants& game = call.game;
    if (player.pearl < game.changeRatePearls)
        return call.refuse(kNothing, "not enough pearls for the exchange");
    // Milk goes in before pearls come off, so a refusal at the milk cap costs the player no
    // pearls.
    if (!addMilk(player, game.changeRateMilk, call.now, game))
        return call.refuse(kMilkCap, "milk cap");
    player.pearl -= game.changeRatePearls;
    // The balances after the exchange, not the amounts traded.
    put(call.detail.get(), "milk", player.milk);
    put(call.detail.get(), "reserve_milk", player.reserveMilk);
    put(call.detail.get(), "pearl", player.pearl);
}

} // namespace

// The keys are whole paths, trailing slash included. Assigning to a path that already has a
// handler replaces it.
void addMessageRoutes(Routes& routes) {
    routes["shop4/get_message_list/"] = messageList;
    routes["shop4/open_message/"] = openMessage;
    routes["friend4/send_msg_app/"] = sendToFriend;
    routes["friend4/gimme/"] = askFriends;
    routes["shop4/milk/"] = exchangeMilk;
}

} // namespace tk::server
