#include "server/Call.h"

namespace tk::server {

Player& Call::player()
{
    if (self)
        return *self;
    return player(params.integer("uid"));
}

Player& Call::player(int64_t uid)
{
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
        TokenCheck check = identity ? checkGooglePlusToken(db, *identity, params.text("g_access_token", "-1"), now,
                                                           config.gplusTokenSeconds)
                                    : TokenCheck::Wrong;
        if (gid != found->socialId || check == TokenCheck::Wrong)
            throw RequestError(kRefused, "Google+ credentials do not match player " + std::to_string(uid));
        if (check == TokenCheck::Expired)
            throw RequestError(kTokenExpired, "Google+ token of player " + std::to_string(uid) + " expired");
    }
    self = std::move(*found);
    return *self;
}

Player Call::other(int64_t uid)
{
    if (self && self->uid == uid)
        return *self;
    auto found = loadPlayer(db, uid);
    if (!found)
        throw RequestError(kUnknownPlayer, "no player " + std::to_string(uid));
    return *found;
}

void Call::refuse(int code, const std::string& message)
{
    header = code;
    if (!message.empty() && cJSON_IsObject(detail.get()))
        put(detail.get(), "message", message);
}

bool Call::chance(double probability)
{
    if (probability <= 0)
        return false;
    if (probability >= 1)
        return true;
    return std::uniform_real_distribution<double>(0, 1)(random) < probability;
}

}  // namespace tk::server
