#pragma once
// One request while it runs: its parameters, the storage inside the request's transaction, the
// clock reading it runs at, the calling player, and the answer being built.

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>

#include "server/Database.h"
#include "server/Json.h"
#include "server/Players.h"
#include "server/ResultCodes.h"
#include "server/ServerClock.h"
#include "server/ServerConfig.h"

namespace tk::server {

struct Call {
    Call(Database& db, const ServerConfig& config, ServerClock& clock, std::mt19937_64& random,
         const cJSON* body, std::string path, std::string baseUrl)
        : db(db), config(config), game(config.game), clock(clock), random(random), params(body),
          path(std::move(path)), baseUrl(std::move(baseUrl)), now(clock.now()) {}

    Database& db;
    const ServerConfig& config;
    const GameConstants& game;
    ServerClock& clock;
    std::mt19937_64& random;
    Params params;
    std::string path;
    std::string baseUrl; // ends with "/"
    int64_t now;

    int header = kOk;
    Json detail = makeObject();
    bool keepChanges = false; // commit even though the header is not 0
    std::optional<Player> self;

    // The calling player, from "uid", with its social credentials checked; saved when the request
    // succeeds. RequestError when unknown or when the credentials do not match.
    Player& player();
    Player& player(int64_t uid);
    // Another player, not authenticated; RequestError when unknown.
    Player other(int64_t uid);

    // Refuses the request with a code; nothing it changed is kept.
    void refuse(int code, const std::string& message = {});
    bool chance(double probability);
    // The generator of the server's chances. Processes sharing a database share one sequence of
    // draws through it: each request that draws takes the next number of the database's counter
    // and seeds from it and the shared seed (sharedSeed set); alone, the process's own generator.
    std::mt19937_64& draws();
    std::optional<uint64_t> sharedSeed;
    std::string date() const { return clock.dateText(now); }

private:
    std::optional<std::mt19937_64> drawn_;
};

void logLine(const std::string& line);

using Handler = std::function<void(Call&)>;
using Routes = std::unordered_map<std::string, Handler>;

// Each group of rules registers its paths.
void addAccountRoutes(Routes& routes);
void addPlayRoutes(Routes& routes);
void addVersusRoutes(Routes& routes);
void addEventRoutes(Routes& routes);
void addMessageRoutes(Routes& routes);
void addSocialRoutes(Routes& routes);
void addShopRoutes(Routes& routes);

} // namespace tk::server
