// Accounts: guest and social login with everything the client's login answer carries, nicknames,
// profiles, the pearl refresh, the review thanks, and the simulated Google+ token service.

#include <algorithm>
#include <set>

#include "server/Game.h"

namespace tk::server {

namespace {

constexpr int kClientVersion = 27;

struct Present {
    int type; // 1 pearls, 2 milk
    int quantity;
};

// The present of the n-th consecutive login day; the week of presents repeats.
Present presentForDay(int day) {
    // Days count from 1. Day 6 takes index 5, which is 5 milk, and day 8 takes index 0 and starts
    // over with 1 pearl. Day 0 would give index -1, outside the table, so callers must pass at
    // least 1.
    static const Present kWeek[] = {{1, 1}, {2, 2}, {1, 2}, {2, 3}, {1, 3}, {2, 5}, {1, 5}};
    return kWeek[(day - 1) % 7];
}

// A nickname: 1 to 8 characters, valid UTF-8 without control characters.
bool validNickname(const std::string& text) {
    // The length is counted in code points, not bytes: eight Japanese characters pass although
    // they take 24 bytes in UTF-8.
    std::u32string codePoints;
    if (!decodeUtf8(text, codePoints) || codePoints.empty() || codePoints.size() > 8)
        return false;
    return std::none_of(codePoints.begin(), codePoints.end(),
                        [](char32_t code) { return code < 0x20 || code == 0x7F; });
}

// Ranks are counted here, in the order weeklyRanking delivers, and only over rows with a positive
// score. Scores of 50, 20 and 0 give ranks 1 and 2, and the third row is left out.
Json lastWeekJson(Call& call, const Player& player, int64_t week) {
    Json list = makeArray();
    auto rows = weeklyRanking(call, player, week);
    int rank = 0;
    for (const auto& row : rows) {
        if (row.score <= 0)
            continue;
        Json item = makeObject();
        put(item.get(), "rank", ++rank);
        put(item.get(), "uid", row.uid);
        put(item.get(), "pic", row.pic);
        put(item.get(), "fid", row.fid);
        put(item.get(), "name", row.name);
        put(item.get(), "score", row.score);
        append(list.get(), std::move(item));
    }
    return list;
}

// Sends only what the client has yet to unlock: the earned ids minus those in its "unlockedList".
// A missing list, or one that is no array, counts as empty, so every earned id is sent.
Json achievements(Call& call, const Player& player) {
    std::set<std::string> unlocked;
    if (const cJSON* list = call.params.raw("unlockedList"); cJSON_IsArray(list)) {
        const cJSON* item = nullptr;
        cJSON_ArrayForEach(item, list) {
            if (cJSON_IsString(item))
                unlocked.insert(item->valuestring);
        }
    }
    Json ids = makeArray();
    const std::pair<const char*, bool> earned[] = {
        {"ach_first_play", player.plays > 0},
        {"ach_level_5", player.lv >= 5},
        {"ach_first_win", player.win > 0},
        {"ach_win_streak_3", player.maxStreak >= 3},
    };
    for (const auto& [id, done] : earned)
        if (done && !unlocked.count(id))
            cJSON_AddItemToArray(ids.get(), cJSON_CreateString(id));
    return ids;
}

// Fills the answer of a login for the player (already found or created and authenticated).
void answerLogin(Call& call, Player& player) {
    const GameConstants& game = call.game;
    // Both device fields are overwritten only when the request carries them, so a login without
    // them keeps the stored values. The cut bounds what a client can put into the record.
    if (call.params.has("device_token_id"))
        player.deviceToken = cutText(call.params.text("device_token_id"), 256);
    if (call.params.has("user_agent"))
        player.userAgent = cutText(call.params.text("user_agent"), 256);
    // Must come before the milk, the reserve and the elapsed time are written to the answer, so
    // that all three describe the player as of now.
    settleMilk(player, call.now, game);
    // Kept aside because the end of this function overwrites lastLoginAt. The last week's list and
    // the closed event are both judged against this earlier login; at 0 there was none, and the
    // player gets an empty list and no event results.
    const int64_t previousLogin = player.lastLoginAt;
    cJSON* d = call.detail.get();

    put(d, "uid", player.uid);
    // At least one of the two ids is "-1", the text for no account on that network; a guest gets
    // it for both. TitleScene tests stored ids against the same text.
    put(d, "fid", player.sns == kFacebook ? player.socialId : std::string("-1"));
    put(d, "gid", player.sns == kGooglePlus ? player.socialId : std::string("-1"));
    put(d, "ver", kClientVersion);
    put(d, "aid", call.config.storeAppId);
    put(d, "tutorial_flg", player.tutorialFlg);
    put(d, "link_url", call.config.linkUrl);
    // The state before today's login bonus: the client adds the bonus itself when it shows it.
    put(d, "elapsed_time", elapsedSeconds(player, call.now, game));
    put(d, "exp", experiencePercent(player, game));
    put(d, "milk", player.milk);
    put(d, "reserve_milk", player.reserveMilk);
    put(d, "lv", player.lv);
    put(d, "pearl", player.pearl);
    put(d, "recovery_speed", game.recoverySeconds);
    put(d, "time_left", weekTimeLeft(call));
    const int64_t week = call.clock.weekNumber(call.now);
    put(d, "weekly", weeklyJson(call, player, weeklyRanking(call, player, week)));

    Json lastWeekly = makeArray();
    if (previousLogin > 0) {
        // This is the week of the player's previous login, not simply the one before the current.
        // Someone last seen in week 10 who returns in week 13 gets the list of week 10, and only
        // if they scored in it.
        int64_t lastWeek = call.clock.weekNumber(previousLogin);
        if (lastWeek < week && weekScore(call, player.uid, lastWeek) > 0)
            lastWeekly = lastWeekJson(call, player, lastWeek);
    }
    put(d, "last_weekly", std::move(lastWeekly));
    put(d, "items", itemCatalogue(game, requestLanguage(call)));
    Json rate = makeObject();
    put(rate.get(), "milk", game.changeRateMilk);
    put(rate.get(), "pearl", game.changeRatePearls);
    put(d, "change_rate", std::move(rate));
    put(d, "unread", unreadCount(call, player.uid));
    put(d, "reward", "1");
    put(d, "extend_cost", game.extendCost);
    put(d, "extend_time", game.extendSeconds);
    put(d, "review_str", reviewText(requestLanguage(call)));
    Json intervals = makeObject();
    put(intervals.get(), "after", player.reviewed ? 999 : 3);
    put(intervals.get(), "writed", player.reviewed ? 999 : 30);
    put(intervals.get(), "cancel", player.reviewed ? 999 : 7);
    put(d, "review_intervals", std::move(intervals));
    put(d, "notices", makeArray());

    put(d, "name", displayName(player, true));
    put(d, "pic_square", pictureUrl(call.db, player, true, call.baseUrl));
    put(d, "nickname", player.nickname);
    put(d, "icon", player.icon);
    put(d, "nn_flg", player.nnFlg);
    put(d, "situations", situationsJson(call, player));

    if (auto event = runningEvent(call)) {
        Json record = eventRecord(call, *event);
        // The player's world place, ordered as the rankings are: points, then who got them first.
        auto s = call.db.prepare(
            "SELECT e.pt, (SELECT COUNT(*) + 1 FROM event_points o WHERE o.event_id = e.event_id AND "
            "(o.pt > e.pt OR (o.pt = e.pt AND (o.at < e.at OR (o.at = e.at AND o.uid < e.uid))))) "
            "FROM event_points e WHERE e.event_id = ? AND e.uid = ? AND e.pt > 0");
        // The uid settles what points and time leave tied, so no two players share a place. With
        // points of 90, 70 and 70, the player whose 70 came later has two better rows and is
        // placed third.
        s.with(event->id, player.uid);
        // The query reads only rows above 0 points. A player without points gets no row, and both
        // values go out as 0.
        const bool ranked = s.step();
        put(record.get(), "self_pt", ranked ? s.integer(0) : 0);
        put(record.get(), "self_rank", ranked ? s.integer(1) : 0);
        s.reset();
        put(d, "event", std::move(record));
    }
    if (previousLogin > 0) {
        if (auto closed = eventClosedSince(call, previousLogin)) {
            Json world = eventRanking(call, *closed, player, false);
            // Results of a closed event are sent only to players who scored in it. The points are
            // compared as text, so eventRanking has to deliver "self_pt" as a string item: in
            // cJSON a number has no valuestring.
            if (cJSON_GetObjectItem(world.get(), "self_pt")->valuestring != std::string("0")) {
                // The friends' list is left out for a player without friends, while the world list
                // is sent either way.
                if (!friendUids(call.db, player).empty())
                    put(d, "last_event_friends", eventRanking(call, *closed, player, true));
                put(d, "last_event_world", std::move(world));
            }
        }
    }
    if (player.sns == kGooglePlus)
        put(d, "achieves", achievements(call, player));

    // Once per server day: the login bonus, credited now and shown by the client.
    const int64_t today = call.clock.dayNumber(call.now);
    Json bonus = makeObject();
    if (player.lastBonusDay != today) {
        // A bonus taken yesterday continues the run; any gap starts it again at 1. With a count of
        // 7 and the last bonus on day 99, day 100 makes it 8, but day 101 makes it 1. lastBonusDay
        // must be compared before the next line overwrites it.
        player.loginCnt = player.lastBonusDay == today - 1 ? player.loginCnt + 1 : 1;
        player.lastBonusDay = today;
        Present present = presentForDay(player.loginCnt);
        if (present.type == 1) {
            // Pearls beyond the maximum are lost; only milk has a reserve to overflow into.
            player.pearl = std::min<int64_t>(game.maxPearls, player.pearl + present.quantity);
        } else {
            // Fills the milk first and puts the rest in the reserve. A player 2 below the maximum
            // who gets 3 milk has 2 added to the milk and 1 to the reserve, where whatever exceeds
            // the reserve's own maximum is dropped.
            int intoMilk = std::min(present.quantity, game.maxMilk - player.milk);
            player.milk += intoMilk;
            player.reserveMilk =
                std::min(game.maxReserveMilk, player.reserveMilk + present.quantity - intoMilk);
            // With the milk full, its time mark is moved to now, so the time gone by until this
            // moment does not count towards later milk.
            if (player.milk >= game.maxMilk)
                player.milkAt = call.now;
        }
        // The quantity reported is the full present, even if a maximum swallowed part of it.
        put(bonus.get(), "present_type", present.type);
        put(bonus.get(), "present_qty", present.quantity);
    } else {
        // On a further login the same day the type is still named, but the quantity of 0 tells the
        // client that there is nothing to show. The lower bound of 1 keeps a count of 0 out of
        // presentForDay.
        put(bonus.get(), "present_type", presentForDay(std::max(1, player.loginCnt)).type);
        put(bonus.get(), "present_qty", 0);
    }
    // Runs after the count was updated, so it names tomorrow's present: with a count of 7 it is
    // that of day 8, 1 pearl.
    Present next = presentForDay(player.loginCnt + 1);
    put(bonus.get(), "login_cnt", player.loginCnt);
    put(bonus.get(), "next_login_cnt", player.loginCnt + 1);
    put(bonus.get(), "next_present_type", next.type);
    put(bonus.get(), "next_present_qty", next.quantity);
    put(d, "login_bonus", std::move(bonus));
    player.lastLoginAt = call.now;
}

void guestLogin(Call& call) {
    // A missing uid reads as 0 and leads to a new guest. A positive uid that matches no player is
    // refused instead, so the client is not silently moved to a fresh account.
    int64_t uid = call.params.integer("uid", 0);
    std::optional<Player> player;
    if (uid > 0) {
        player = loadPlayer(call.db, uid);
        if (!player)
            return call.refuse(kNothing, "no player " + std::to_string(uid));
        if (player->sns != kGuest) {
            // A social account is entered with its credentials only; the device starts a new guest.
            player.reset();
        }
    }
    if (!player)
        player = createPlayer(call.db, kGuest, "", "", call.now, call.game);
    // The player is moved into the call first, and answerLogin then works on that object, so its
    // changes to milk, pearls and login days land in call.self.
    call.self = std::move(player);
    answerLogin(call, *call.self);
}

// Finds the identity behind the request's credentials for the network; refuses with the codes
// the login screens react to.
std::optional<Identity> checkIdentity(Call& call, int sns) {
    // A missing id is read as "-1", which is refused below just like an empty or unknown one. The
    // identity is settled before the token, so a bad id is reported as such whatever token came
    // with it.
    std::string id = call.params.text(sns == kFacebook ? "fid" : "gid", "-1");
    std::string token = call.params.text(sns == kFacebook ? "access_token" : "g_access_token", "-1");
    auto identity = findIdentity(call.db, sns, id);
    if (id == "-1" || id.empty() || !identity) {
        call.refuse(kNothing, "unknown social id '" + cutText(id, 40) + "'");
        return std::nullopt;
    }
    // A Facebook token is either equal to the stored one or wrong. Only Google+ tokens have a
    // lifetime, so only they can come back as expired, which gets its own code because
    // refreshGooglePlusToken can still renew them.
    TokenCheck check = sns == kGooglePlus ? checkGooglePlusToken(call.db, *identity, token, call.now,
                                                                 call.config.gplusTokenSeconds)
                                          : (token == identity->token ? TokenCheck::Live : TokenCheck::Wrong);
    if (check == TokenCheck::Wrong) {
        call.refuse(kRefused, "wrong access token for " + id);
        return std::nullopt;
    }
    if (check == TokenCheck::Expired) {
        call.refuse(kTokenExpired, "Google+ token of " + id + " expired");
        return std::nullopt;
    }
    return identity;
}

void socialLogin(Call& call) {
    int64_t sns = call.params.integer("sns");
    // A kind outside the two networks is a malformed request and throws, while bad credentials are
    // an ordinary refusal that checkIdentity has already written into the call.
    if (sns != kFacebook && sns != kGooglePlus)
        throw RequestError(kBadRequest, "social login with \"sns\" " + std::to_string(sns));
    auto identity = checkIdentity(call, static_cast<int>(sns));
    if (!identity)
        return;
    // The social identity is looked up first and wins over the device's uid. If the identity
    // already plays as 7 and the device holds guest 12, the login enters 7 and leaves guest 12
    // untouched.
    auto player = findSocialPlayer(call.db, identity->sns, identity->socialId);
    if (!player) {
        int64_t uid = call.params.integer("uid", 0);
        if (uid > 0) {
            auto guest = loadPlayer(call.db, uid);
            // Only a guest may be converted. A uid that is unknown or belongs to a social player
            // is ignored, and a new player is created below, so one social account cannot take
            // over another.
            if (guest && guest->sns == kGuest) {
                // The device's guest account becomes this social account.
                guest->sns = identity->sns;
                guest->socialId = identity->socialId;
                guest->name = identity->name;
                savePlayer(call.db, *guest);
                player = guest;
            }
        }
        if (!player)
            player =
                createPlayer(call.db, identity->sns, identity->socialId, identity->name, call.now, call.game);
        // Friends who invited this identity are thanked once it plays.
        auto s = call.db.prepare("SELECT uid FROM invitations WHERE target = ? ORDER BY at LIMIT 1");
        // Only the earliest invitation is rewarded. This block is reached only while the identity
        // has no player yet, so later logins do not thank the inviter again.
        s.with(identity->socialId);
        int64_t inviter = s.step() ? s.integer(0) : 0;
        s.reset();
        // Uids start above 0, so 0 here means no invitation was found. The second test keeps
        // players who invited their own identity from rewarding themselves.
        if (inviter > 0 && inviter != player->uid)
            sendMessage(call, inviter, 0, 3, "pearl", 0, call.game.inviterPearls,
                        identity->name + " accepted your invitation!");
    }
    // Taken over at every social login, so an existing player also follows a name changed on the
    // network.
    player->name = identity->name;
    call.self = std::move(player);
    answerLogin(call, *call.self);
}

void updateNickname(Call& call) {
    Player& player = call.player();
    std::string nickname = call.params.text("nickname");
    if (!validNickname(nickname))
        return call.refuse(kRefused, "nickname must have 1 to 8 characters");
    player.nickname = nickname;
    // Choosing a nickname here also sets the flag that the login answer sends as "tutorial_flg";
    // updateProfile leaves it alone.
    player.tutorialFlg = 1;
}

void updateProfile(Call& call) {
    Player& player = call.player();
    std::string nickname = call.params.text("nickname");
    int64_t icon = call.params.integer("icon");
    // Both values are checked before either is stored, so a bad icon does not leave a new nickname
    // behind. The range also keeps the cast to int below free of loss.
    if (!validNickname(nickname) || icon < 1 || icon > 4)
        return call.refuse(kRefused, "nickname of 1 to 8 characters and icon 1 to 4 expected");
    player.nickname = nickname;
    player.icon = static_cast<int>(icon);
}

void updateNnFlag(Call& call) {
    Player& player = call.player();
    int64_t flag = call.params.integer("nn_flg");
    if (flag != 0 && flag != 1)
        throw RequestError(kBadRequest, "nn_flg must be 0 or 1");
    player.nnFlg = static_cast<int>(flag);
}

void getPearl(Call& call) {
    Player& player = call.player();
    // The screen base reads the whole detail as the count: the detail is the count's text itself.
    call.detail = Json(cJSON_CreateString(std::to_string(player.pearl).c_str()));
}

void getProfile(Call& call) {
    Player& player = call.player();
    Player target = call.other(call.params.integer("target_uid"));
    // Players see their own profile as a friend would; for others this decides which name and
    // picture they get.
    bool toFriend = target.uid == player.uid || areFriends(call.db, player, target);
    cJSON* d = call.detail.get();
    put(d, "uid", target.uid);
    put(d, "name", displayName(target, toFriend));
    put(d, "pic_square", pictureUrl(call.db, target, toFriend, call.baseUrl));
    put(d, "lv", target.lv);
    put(d, "win", target.win);
    put(d, "lose", target.lose);
    put(d, "draw", target.draw);
    put(d, "best_score", target.bestScore);
    put(d, "max_consecutive", target.maxStreak);
    put(d, "newest_consecutives", target.streak);
    // Nobody has a match against themselves, so the player's own profile gets -1 without a search.
    put(d, "vsid", target.uid == player.uid ? -1 : runningMatchId(call, player.uid, target.uid));
}

void thanksForReview(Call& call) {
    // The uid arrives followed by its check digit.
    std::string text = call.params.text("uid");
    int64_t uid = 0;
    // At least two digits are needed, one of uid and the check digit. A sign is refused separately
    // because the number parser may take it. With the GS1 weights 3, 1, 3 from the right, uid 123
    // sums to 9 + 2 + 3 = 14, so its check digit is 6 and the text is "1236".
    if (text.size() < 2 || !parseDecimal(text, uid) || text[0] == '-' || text[0] == '+' ||
        gs1CheckDigit(text.substr(0, text.size() - 1)) != text.back() - '0')
        throw RequestError(kBadRequest, "uid with a wrong check digit: '" + cutText(text, 40) + "'");
    // Dividing by 10 drops the check digit: 1236 becomes player 123.
    Player& player = call.player(uid / 10);
    // The flag makes the reward a one-time matter: a repeated call ends quietly and sends no
    // second message. It also switches the review intervals in later login answers to 999.
    if (!player.reviewed) {
        player.reviewed = 1;
        sendMessage(call, player.uid, 0, 3, "pearl", 0, call.game.reviewPearls, "Thank you for your review!");
    }
}

// Stands in for the Google+ token service: a live token for the identity, good for the configured
// lifetime from now.
void refreshGooglePlusToken(Call& call) {
    std::string gid = call.params.text("gid");
    auto identity = findIdentity(call.db, kGooglePlus, gid);
    // Any token of the identity's, expired or not, buys a new one.
    if (!identity || checkGooglePlusToken(call.db, *identity, call.params.text("g_access_token"), call.now,
                                          call.config.gplusTokenSeconds) == TokenCheck::Wrong)
        return call.refuse(kRefused, "unknown Google+ identity or token");
    put(call.detail.get(), "g_access_token", mintGooglePlusToken(call.db, *identity, call.now));
    // The same setting that checkIdentity measures a token's age against, so client and server
    // agree on when the new token ends.
    put(call.detail.get(), "expires_in", call.config.gplusTokenSeconds);
}

} // namespace

// The keys are the exact paths the client requests. "user4/get_pearl" is the only one without a
// closing slash, so do not even them out on one side alone.
void addAccountRoutes(Routes& routes) {
    routes["user4/guest_login/"] = guestLogin;
    routes["user4/login/"] = socialLogin;
    routes["user4/updateNickname/"] = updateNickname;
    routes["user4/updateProfile/"] = updateProfile;
    routes["user4/updateNNFlg/"] = updateNnFlag;
    routes["user4/get_pearl"] = getPearl;
    routes["user4/getProfile/"] = getProfile;
    routes["user4/thx4review/"] = thanksForReview;
    routes["social4/gplus_refresh/"] = refreshGooglePlusToken;
}

} // namespace tk::server
