/*
 * Works out who is calling and draws the request's random numbers. The calling player is loaded
 * and checked once, then kept in self, which later lookups of the same uid reuse. Failed lookups
 * and credentials throw RequestError, while refuse only records a code, so a handler has to return
 * by itself.
 */
#include "server/Call.h"

namespace tk::server {

Player& Call::player() {
    if (self)
        return *self;
    return player(params.integer("uid"));
}

// Asking for a different uid overwrites self in place, so a reference returned earlier then shows
// the new player.
Player& Call::player(int64_t uid) {
    if (self && self->uid == uid)
        return *self;
    auto found = loadPlayer(db, uid);
    if (!found)
        throw RequestError(kUnknownPlayer, "no player " + std::to_string(uid));
    if (found->sns == kFacebook) {
        std::string fid = params.text("fid", "-1");
        auto identity = findIdentity(db, kFacebook, found->socialId);
        if (fid != found->socialId || !identity || params.text("access_token", "-1") != identity->token)
            throw RequestError(kRefused, "Facebook credentials do not match player " + std::to_string(uid));
    } else if (found->sns == kGooglePlus) {
        std::string gid = params.text("gid", "-1");
        auto identity = findIdentity(db, kGooglePlus, found->socialId);
        TokenCheck check = identity ? checkGooglePlusToken(db, *identity, params.text("g_access_token", "-1"),
                                                           now, config.gplusTokenSeconds)
                                    : TokenCheck::Wrong;
        if (gid != found->socialId || check == TokenCheck::Wrong)
            throw RequestError(kRefused, "Google+ credentials do not match player " + std::to_string(uid));
        if (check == TokenCheck::Expired)
            throw RequestError(kTokenExpired, "Google+ token of player " + std::to_string(uid) + " expired");
    }
    self = std::move(*found);
    return *self;
}

Player Call::other(int64_t uid) {
    // The caller's own uid yields a copy of self, including changes not yet saved.
    if (self && self->uid == uid)
        return *self;
    auto found = loadPlayer(db, uid);
    if (!found)
        throw RequestError(kUnknownPlayer, "no player " + std::to_string(uid));
    return *found;
}

void Call::refuse(int code, const std::string& message) {
    header = code;
    if (!message.empty() && cJSON_IsObject(detail.get()))
        put(detail.get(), "message", message);
}

bool Call::chance(double probability) {
    // 0 and 1 are settled without a draw, leaving the generator and the shared counter untouched;
    // 0.25 succeeds when the draw from [0, 1) falls below 0.25.
    if (probability <= 0)
        return false;
    if (probability >= 1)
        return true;
    return std::uniform_real_distribution<double>(0, 1)(draws()) < probability;
}

std::mt19937_64& Call::draws() {
    // After the first shared draw drawn_ is reused, so one Call advances the counter at most once.
    if (!sharedSeed || drawn_)
        return drawn_ ? *drawn_ : random;
    // A single statement increments and reads the counter, so two processes cannot take the same
    // number.
    auto next = db.prepare(
        "UPDATE server_state SET value = CAST(CAST(value AS BIGINT) + 1 AS TEXT) WHERE name = 'draws' "
        "RETURNING value");
    if (!next.step())
        throw DatabaseError("no draw counter");
    int64_t counter = 0;
    parseDecimal(next.text(0), counter);
    // splitmix64 of the seed and the counter: neighbouring counters give unrelated generators.
    uint64_t z = *sharedSeed + static_cast<uint64_t>(counter) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    drawn_.emplace(z ^ (z >> 31));
    return *drawn_;
}

} // namespace tk::server
