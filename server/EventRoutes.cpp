// Events: the running event's ranking among friends and in the whole world, by event points.

#include "server/Game.h"

namespace tk::server {

namespace {

void friendRanking(Call& call) {
    Player& player = call.player();
    auto event = runningEvent(call);
    if (!event)
        return call.refuse(kNothing, "no event running");
    if (friendUids(call.db, player).empty())
        return call.refuse(kNothing, "no friends to rank");
    put(call.detail.get(), "event", eventRanking(call, *event, player, true));
}

void worldRanking(Call& call) {
    Player& player = call.player();
    auto event = runningEvent(call);
    if (!event)
        return call.refuse(kNothing, "no event running");
    put(call.detail.get(), "event", eventRanking(call, *event, player, false));
}

} // namespace

void addEventRoutes(Routes& routes) {
    routes["event4/getFriendRanking/"] = friendRanking;
    routes["event4/getWorldRanking/"] = worldRanking;
}

} // namespace tk::server
