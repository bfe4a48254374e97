#pragma once
// A player's stored row and the rules that work on it alone: milk by time, levels and experience,
// how the player is shown to others, and the friends of the player's social network.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/Database.h"
#include "server/ServerConfig.h"

namespace tk::server {

constexpr int kGuest = 0;
constexpr int kFacebook = 1;
constexpr int kGooglePlus = 2;

struct Player {
    int64_t uid = 0;
    int sns = kGuest;
    std::string socialId; // the Facebook or Google+ id; empty for a guest
    std::string name;     // the name on the social network
    std::string nickname;
    int icon = 1;
    int nnFlg = 0;
    int tutorialFlg = 0;
    int64_t createdAt = 0;
    int64_t lastLoginAt = 0;
    int loginCnt = 0;
    int64_t lastBonusDay = -1;
    int64_t exp = 0; // experience within the current level
    int lv = 1;
    int64_t pearl = 0;
    int milk = 5;
    int reserveMilk = 0;
    int64_t milkAt = 0; // start of the recovery interval now running (milk below the maximum)
    int64_t bestScore = 0;
    int64_t plays = 0;
    int64_t vsResults = 0;
    int win = 0, lose = 0, draw = 0, streak = 0, maxStreak = 0;
    std::string rareOffer;
    int64_t invitedBy = 0;
    int reviewed = 0;
    int64_t wallPostDay = -1;
    std::string userAgent;
    std::string deviceToken;
};

std::optional<Player> loadPlayer(Database& db, int64_t uid);
std::optional<Player> findSocialPlayer(Database& db, int sns, const std::string& socialId);
// Inserts a new player at the given time and returns it with its uid.
Player createPlayer(Database& db, int sns, const std::string& socialId, const std::string& name, int64_t now,
                    const GameConstants& game);
void savePlayer(Database& db, const Player& player);

// Milk: applies the recoveries due by now (one per recovery interval since milkAt, up to the
// maximum). Seconds since the last recovery, 0 at the maximum.
void settleMilk(Player& player, int64_t now, const GameConstants& game);
int64_t elapsedSeconds(const Player& player, int64_t now, const GameConstants& game);
// Takes one milk, the reserve first. False (nothing changed) when there is none.
bool takeMilk(Player& player, int64_t now, const GameConstants& game);
// Adds milk: up to the maximum into milk, the rest into the reserve. False (nothing changed) when
// the reserve would pass its cap.
bool addMilk(Player& player, int amount, int64_t now, const GameConstants& game);

// Levels: the experience a level needs to reach the next, the level bonus in percent.
int64_t experienceForLevel(int level);
int levelBonusPercent(int level);
int experiencePercent(const Player& player, const GameConstants& game);
// Adds experience; returns the levels gained.
int gainExperience(Player& player, int64_t amount, const GameConstants& game);

// The 8-character invitation code of a player: the uid in 7 digits and its check digit.
std::string invitationCode(int64_t uid);
// The GS1 check digit of a run of digits (weights 3, 1, 3, ... from the right); -1 for non-digits.
int gs1CheckDigit(const std::string& digits);

// The social identity behind a player, for the name and the picture.
struct Identity {
    int sns = 0;
    std::string socialId, token, name, pic;
    int64_t issuedAt = 0;
};
std::optional<Identity> findIdentity(Database& db, int sns, const std::string& socialId);

// Google+ access tokens: the identity's own token (issued at its issued_at), or one minted by a
// refresh: 128 random bits, of which the server keeps only a hash, with the identity and the issue
// time. Each lives for the token lifetime from its issue, so a token superseded by a refresh still
// works until it expires, as the service's do; a token the server did not mint is Wrong.
enum class TokenCheck { Live, Expired, Wrong };
TokenCheck checkGooglePlusToken(Database& db, const Identity& identity, const std::string& presented,
                                int64_t now, int64_t lifetimeSeconds);
std::string mintGooglePlusToken(Database& db, const Identity& identity, int64_t now);

// The uids of the player's friends who play (same network, friends there).
std::vector<int64_t> friendUids(Database& db, const Player& player);
bool areFriends(Database& db, const Player& a, const Player& b);

// How a player appears: friends see the social name and picture; anyone else sees the nickname and
// the anonymous icon when the player is a guest or has chosen to show the nickname.
std::string displayName(const Player& player, bool toFriend);
std::string pictureUrl(Database& db, const Player& player, bool toFriend, const std::string& baseUrl);
std::string anonymousIconUrl(int icon, const std::string& baseUrl);
// A stored picture path made absolute against the server's base URL.
std::string absoluteUrl(const std::string& pic, const std::string& baseUrl);

} // namespace tk::server
