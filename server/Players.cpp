/*
 * Moves players between their database rows and the Player struct, and applies the rules for milk,
 * levels, tokens and friends. The milk and level functions change just the struct in memory, so a
 * caller must pass it to savePlayer for the change to last. Milk is not counted by a timer: it is
 * worked out from milkAt whenever settleMilk runs, which takeMilk and addMilk do first. Social
 * data is keyed by the pair of network and social id, and guests, who have no such id, are left
 * out of the friend lookups.
 */
#include "server/Players.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>

#include <algorithm>

namespace tk::server {

namespace {

// The order must match the reads in readPlayer, which go by position. COALESCE turns the NULL
// social id of a guest into an empty string.
constexpr const char* kColumns = "uid, sns, COALESCE(social_id, ''), name, nickname, icon, nn_flg, "
                                 "tutorial_flg, created_at, last_login_at, "
                                 "login_cnt, last_bonus_day, exp, lv, pearl, milk, reserve_milk, milk_at, "
                                 "best_score, plays, vs_results, win, "
                                 "lose, draw, streak, max_streak, rare_offer, invited_by, reviewed, "
                                 "wall_post_day, user_agent, device_token";

// The counter c walks through kColumns, so a column added or moved there needs the same change at
// the same place here.
Player readPlayer(const Query& s) {
    Player p;
    int c = 0;
    p.uid = s.integer(c++);
    p.sns = static_cast<int>(s.integer(c++));
    p.socialId = s.text(c++);
    p.name = s.text(c++);
    p.nickname = s.text(c++);
    p.icon = static_cast<int>(s.integer(c++));
    p.nnFlg = static_cast<int>(s.integer(c++));
    p.tutorialFlg = static_cast<int>(s.integer(c++));
    p.createdAt = s.integer(c++);
    p.lastLoginAt = s.integer(c++);
    p.loginCnt = static_cast<int>(s.integer(c++));
    p.lastBonusDay = s.integer(c++);
    p.exp = s.integer(c++);
    p.lv = static_cast<int>(s.integer(c++));
    p.pearl = s.integer(c++);
    p.milk = static_cast<int>(s.integer(c++));
    p.reserveMilk = static_cast<int>(s.integer(c++));
    p.milkAt = s.integer(c++);
    p.bestScore = s.integer(c++);
    p.plays = s.integer(c++);
    p.vsResults = s.integer(c++);
    p.win = static_cast<int>(s.integer(c++));
    p.lose = static_cast<int>(s.integer(c++));
    p.draw = static_cast<int>(s.integer(c++));
    p.streak = static_cast<int>(s.integer(c++));
    p.maxStreak = static_cast<int>(s.integer(c++));
    p.rareOffer = s.text(c++);
    p.invitedBy = s.integer(c++);
    p.reviewed = static_cast<int>(s.integer(c++));
    p.wallPostDay = s.integer(c++);
    p.userAgent = s.text(c++);
    p.deviceToken = s.text(c++);
    return p;
}

} // namespace

std::optional<Player> loadPlayer(Database& db, int64_t uid) {
    auto s = db.prepare(std::string("SELECT ") + kColumns + " FROM players WHERE uid = ?");
    s.with(uid);
    if (!s.step())
        return std::nullopt;
    Player player = readPlayer(s);
    s.reset();
    return player;
}

// A row whose social_id is NULL cannot be found this way, because in SQL NULL equals nothing, not
// even an empty string.
std::optional<Player> findSocialPlayer(Database& db, int sns, const std::string& socialId) {
    auto s = db.prepare(std::string("SELECT ") + kColumns + " FROM players WHERE sns = ? AND social_id = ?");
    s.with(sns, socialId);
    if (!s.step())
        return std::nullopt;
    Player player = readPlayer(s);
    s.reset();
    return player;
}

// A new player starts with full milk and 10 pearls. Columns not named here take the table's
// defaults.
Player createPlayer(Database& db, int sns, const std::string& socialId, const std::string& name, int64_t now,
                    const GameConstants& game) {
    auto s =
        db.prepare("INSERT INTO players (sns, social_id, name, nickname, created_at, milk, milk_at, pearl) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, 10)");
    s.bind(1, sns);
    // An empty id is stored as NULL, so that guests do not all share one social id; savePlayer
    // does the same.
    if (socialId.empty())
        s.bindNull(2);
    else
        s.bind(2, socialId);
    s.bind(3, name).bind(4, "").bind(5, now).bind(6, game.maxMilk).bind(7, now);
    s.run();
    // Reads the row back, so the returned player includes the new uid and the table's defaults.
    // The id must be fetched before another insert takes place.
    return *loadPlayer(db, db.lastInsertId());
}

// Writes every stored field except uid and created_at. It overwrites the whole row, so saving an
// older copy undoes changes made to the row since it was loaded. The order of the bound values
// must follow the placeholders, with uid last.
void savePlayer(Database& db, const Player& p) {
    auto s = db.prepare(
        "UPDATE players SET sns = ?, social_id = ?, name = ?, nickname = ?, icon = ?, nn_flg = ?, "
        "tutorial_flg = ?, "
        "last_login_at = ?, login_cnt = ?, last_bonus_day = ?, exp = ?, lv = ?, pearl = ?, milk = ?, "
        "reserve_milk = ?, "
        "milk_at = ?, best_score = ?, plays = ?, vs_results = ?, win = ?, lose = ?, draw = ?, streak = ?, "
        "max_streak = ?, rare_offer = ?, invited_by = ?, reviewed = ?, wall_post_day = ?, user_agent = ?, "
        "device_token = ? WHERE uid = ?");
    s.with(p.sns, p.socialId, p.name, p.nickname, p.icon, p.nnFlg, p.tutorialFlg, p.lastLoginAt, p.loginCnt,
           p.lastBonusDay, p.exp, p.lv, p.pearl, p.milk, p.reserveMilk, p.milkAt, p.bestScore, p.plays,
           p.vsResults, p.win, p.lose, p.draw, p.streak, p.maxStreak, p.rareOffer, p.invitedBy, p.reviewed,
           p.wallPostDay, p.userAgent, p.deviceToken, p.uid);
    // Replaces the empty text just bound to the second placeholder, so this has to stand between
    // with and run.
    if (p.socialId.empty())
        s.bindNull(2);
    s.run();
}

void settleMilk(Player& player, int64_t now, const GameConstants& game) {
    // While milk is full, milkAt follows the present, so time spent at the maximum does not count
    // towards a later recovery.
    if (player.milk >= game.maxMilk) {
        player.milkAt = now;
        return;
    }
    if (now < player.milkAt)
        player.milkAt = now; // the clock was set back; count from now
    // Whole intervals only; the division drops the rest. It needs recoverySeconds to be above 0.
    int64_t recovered = (now - player.milkAt) / game.recoverySeconds;
    if (recovered <= 0)
        return;
    if (player.milk + recovered >= game.maxMilk) {
        player.milk = game.maxMilk;
        player.milkAt = now;
    } else {
        player.milk += static_cast<int>(recovered);
        // Advances by the intervals used and not to now, which keeps the part already waited. With
        // 600-second intervals and 1500 seconds gone, 2 milk are added, milkAt moves on by 1200
        // and 300 seconds still count.
        player.milkAt += recovered * game.recoverySeconds;
    }
}

// Call settleMilk first: without it the result can be longer than one interval. A clock set back
// gives 0, not a negative time.
int64_t elapsedSeconds(const Player& player, int64_t now, const GameConstants& game) {
    return player.milk >= game.maxMilk ? 0 : std::max<int64_t>(0, now - player.milkAt);
}

bool takeMilk(Player& player, int64_t now, const GameConstants& game) {
    settleMilk(player, now, game);
    // Taking from the reserve leaves milk and milkAt alone, so a recovery under way goes on
    // undisturbed.
    if (player.reserveMilk > 0) {
        --player.reserveMilk;
        return true;
    }
    if (player.milk <= 0)
        return false;
    if (player.milk == game.maxMilk)
        player.milkAt = now; // the recovery clock starts with the first milk below the maximum
    --player.milk;
    return true;
}

// Settling first matters, because recovered milk leaves less room below the maximum. With a
// maximum of 5, 3 milk and an amount of 4, 2 go into milk and 2 into the reserve.
bool addMilk(Player& player, int amount, int64_t now, const GameConstants& game) {
    settleMilk(player, now, game);
    int intoMilk = std::min(amount, game.maxMilk - player.milk);
    // Checked before either count is raised, so an amount that does not fit is refused whole
    // rather than added in part.
    if (player.reserveMilk + (amount - intoMilk) > game.maxReserveMilk)
        return false;
    player.milk += intoMilk;
    player.reserveMilk += amount - intoMilk;
    if (player.milk >= game.maxMilk)
        player.milkAt = now;
    return true;
}

// Grows by 50 a level: 100 at level 1, 150 at level 2, 550 at level 10.
int64_t experienceForLevel(int level) {
    return 100 + 50 * static_cast<int64_t>(level - 1);
}

// One percent per level, level 50 and above staying at 50.
int levelBonusPercent(int level) {
    return std::min(50, level);
}

int experiencePercent(const Player& player, const GameConstants& game) {
    if (player.lv >= game.maxLevel)
        return 100;
    // Multiplies before dividing, as the integer division would otherwise give 0 for any
    // unfinished level. 75 experience at level 2 is 7500 / 150 = 50 percent.
    return static_cast<int>(player.exp * 100 / experienceForLevel(player.lv));
}

int gainExperience(Player& player, int64_t amount, const GameConstants& game) {
    // At most one level per play: the client raises its level by one on a level up. Experience
    // beyond the new level stops just short of the next one.
    int gained = 0;
    player.exp += amount;
    if (player.lv < game.maxLevel && player.exp >= experienceForLevel(player.lv)) {
        // The cost of the old level must be taken off before lv goes up, since experienceForLevel
        // reads lv. Gaining 260 at level 1 with 90 gives 350, less 100 is 250, which is cut to 149
        // at level 2.
        player.exp -= experienceForLevel(player.lv);
        ++player.lv;
        gained = 1;
        if (player.lv < game.maxLevel)
            player.exp = std::min(player.exp, experienceForLevel(player.lv) - 1);
    }
    // The top level holds no experience, whether it was just reached or held before;
    // experiencePercent shows 100 there.
    if (player.lv >= game.maxLevel)
        player.exp = 0;
    return gained;
}

// Weights start at 3 on the rightmost digit, and the result brings the sum up to a multiple of 10.
// For "0000012" the sum is 2*3 + 1*1 = 7, so the digit is 3. The outer % 10 turns 10 into 0 when
// the sum is already a multiple.
int gs1CheckDigit(const std::string& digits) {
    int sum = 0, weight = 3;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it < '0' || *it > '9')
            return -1;
        sum += (*it - '0') * weight;
        weight = weight == 3 ? 1 : 3;
    }
    return (10 - sum % 10) % 10;
}

// Zeros are added in front up to 7 digits, so uid 12 gives "00000123". A longer uid is kept whole
// and makes a longer code.
std::string invitationCode(int64_t uid) {
    std::string digits = std::to_string(uid);
    if (digits.size() < 7)
        digits.insert(0, 7 - digits.size(), '0');
    return digits + static_cast<char>('0' + gs1CheckDigit(digits));
}

std::optional<Identity> findIdentity(Database& db, int sns, const std::string& socialId) {
    auto s = db.prepare("SELECT token, name, pic, issued_at FROM identities WHERE sns = ? AND social_id = ?");
    s.with(sns, socialId);
    if (!s.step())
        return std::nullopt;
    Identity identity{sns, socialId, s.text(0), s.text(1), s.text(2), s.integer(3)};
    s.reset();
    return identity;
}

namespace {

// Two lowercase digits a byte, high half first: the byte 175 becomes "af".
std::string hex(const unsigned char* bytes, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Minting and checking must both use this function, as the stored 64 hex digits are the key by
// which a token is found again.
std::string tokenHash(const std::string& token) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest);
    return hex(digest, sizeof digest);
}

// CRYPTO_memcmp takes a time that does not depend on where the bytes differ. It reads the same
// number of bytes from both sides, so the sizes have to be compared first.
bool sameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace

TokenCheck checkGooglePlusToken(Database& db, const Identity& identity, const std::string& presented,
                                int64_t now, int64_t lifetimeSeconds) {
    int64_t issuedAt = identity.issuedAt;
    // An identity without a token of its own skips the direct comparison and relies on the minted
    // tokens alone.
    if (identity.token.empty() || !sameText(presented, identity.token)) {
        // The lookup includes the network and social id, so a token minted for one identity is
        // Wrong for another.
        auto minted = db.prepare("SELECT issued_at FROM tokens WHERE hash = ? AND sns = ? AND social_id = ?");
        minted.with(tokenHash(presented), identity.sns, identity.socialId);
        if (!minted.step())
            return TokenCheck::Wrong;
        issuedAt = minted.integer(0);
    }
    // A token whose age equals the lifetime exactly is still Live; it expires one second later.
    // The age counts from the issue time of the token presented, not from that of the newest one.
    return now - issuedAt > lifetimeSeconds ? TokenCheck::Expired : TokenCheck::Live;
}

std::string mintGooglePlusToken(Database& db, const Identity& identity, int64_t now) {
    unsigned char bits[16];
    // RAND_bytes returns 1 on success. Any other result throws before the buffer is used, so no
    // token is made from unfilled bytes.
    if (RAND_bytes(bits, sizeof bits) != 1)
        throw DatabaseError("no random bits for a token");
    const std::string token = "gp-" + hex(bits, sizeof bits);
    // The table gets the hash, and the plain token leaves through the return value, so it cannot
    // be read back from this row later.
    db.prepare("INSERT INTO tokens (hash, sns, social_id, issued_at) VALUES (?, ?, ?, ?)")
        .with(tokenHash(token), identity.sns, identity.socialId, now)
        .run();
    return token;
}

// The join with players drops friends who have no player row on this server. Guests get an empty
// list without a query.
std::vector<int64_t> friendUids(Database& db, const Player& player) {
    std::vector<int64_t> uids;
    if (player.sns == kGuest)
        return uids;
    auto s =
        db.prepare("SELECT p.uid FROM friendships f JOIN players p ON p.sns = f.sns AND p.social_id = f.b "
                   "WHERE f.sns = ? AND f.a = ? ORDER BY p.uid");
    s.with(player.sns, player.socialId);
    while (s.step())
        uids.push_back(s.integer(0));
    return uids;
}

// Looks for the row from a to b and not the reverse, so the order of the arguments matters if a
// friendship is stored one way. Testing a for guest is enough, because b must be on the same
// network.
bool areFriends(Database& db, const Player& a, const Player& b) {
    if (a.sns == kGuest || a.sns != b.sns)
        return false;
    auto s = db.prepare("SELECT 1 FROM friendships WHERE sns = ? AND a = ? AND b = ?");
    s.with(a.sns, a.socialId, b.socialId);
    bool found = s.step();
    s.reset();
    return found;
}

// A friend sees the social name even when nnFlg is set, but a guest has none to show. An empty
// name falls back to the nickname, and an empty nickname to a text such as "Player 42".
std::string displayName(const Player& player, bool toFriend) {
    bool anonymous = player.sns == kGuest || (!toFriend && player.nnFlg != 0);
    if (anonymous || player.name.empty())
        return player.nickname.empty() ? "Player " + std::to_string(player.uid) : player.nickname;
    return player.name;
}

// The base URL must end in a slash, as none is added here. The path has the form that renderPage
// answers with a picture.
std::string anonymousIconUrl(int icon, const std::string& baseUrl) {
    return baseUrl + "Images/Anonymous/Anonymous_" + std::to_string(icon) + ".png";
}

std::string absoluteUrl(const std::string& pic, const std::string& baseUrl) {
    // Searching backwards from position 0 tests just the start of the text. A full URL is returned
    // unchanged, and anything else is taken as a path below baseUrl.
    return pic.rfind("http://", 0) == 0 || pic.rfind("https://", 0) == 0 ? pic : baseUrl + pic;
}

std::string pictureUrl(Database& db, const Player& player, bool toFriend, const std::string& baseUrl) {
    bool anonymous = player.sns == kGuest || (!toFriend && player.nnFlg != 0);
    if (!anonymous) {
        // The picture comes from the identities table, not from the player's row. A missing
        // identity or an empty picture falls through to the anonymous icon, so the result is a
        // usable URL in either case.
        if (auto identity = findIdentity(db, player.sns, player.socialId); identity && !identity->pic.empty())
            return absoluteUrl(identity->pic, baseUrl);
    }
    return anonymousIconUrl(player.icon, baseUrl);
}

} // namespace tk::server
