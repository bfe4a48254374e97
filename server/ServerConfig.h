#pragma once
// Settings of one server run: where it listens, where it stores, and the game's constants. Filled
// from defaults, then the environment (TK_SERVER_*), then the command line, in that order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tk::server {

// One entry of the item catalogue; the client expects the normal items in the order n4, n3, n2, n1.
struct ItemSpec {
    std::string id;
    int needLevel = 1;
    int pearls = 0;
    std::string name;
    std::string effect;
};

struct GameConstants {
    int recoverySeconds = 300;           // one milk back every this many seconds
    int maxMilk = 5;                     // milk that recovers by time
    int maxReserveMilk = 999;            // the reserve beyond it never recovers and is capped here
    int maxPearls = 99999;               // the pearl cap of gifts and purchases
    int extendCost = 5;                  // pearls for the in-play extension ("r3")
    int extendSeconds = 10;              // seconds it adds
    int playSeconds = 60;                // a plain play
    int longPlaySeconds = 70;            // with item "n3"
    int64_t maxPointsPerSecond = 150000; // a result above seconds x this is refused
    double rareOfferRate = 0.25;         // chance that an item list carries a rare offer
    int changeRateMilk = 5;              // the exchange: this much milk ...
    int changeRatePearls = 10;           // ... for this many pearls
    int plimSeconds = 3600;              // one milk gift (or request) per friend per this many seconds
    int versusTurnSeconds = 72 * 3600;   // a turn not played within this ends the match
    int interstitialEvery = 3;           // every n-th versus result asks for an interstitial
    int levelUpPearls = 5;               // reward per level gained
    int wallPostPearls = 3;              // reward for the first wall post of a day
    int reviewPearls = 5;                // thanks for a review, once
    int inviterPearls = 10;              // reward for the owner of an invitation code entered
    int inviteePearls = 5;               // and for the new player who entered it
    int maxLevel = 99;
    int friendsPerPage = 10;         // one page of the brag and invitation lists
    std::vector<ItemSpec> items;     // normal items, in catalogue order
    std::vector<ItemSpec> rareItems; // r1, r2
};

struct ServerConfig {
    std::string host = "127.0.0.1";
    int port = 8642;          // 0: any free port (the chosen one is printed)
    bool allowRemote = false; // binding to a non-loopback address needs this
    std::string databasePath = "tumblekit-server.sqlite";
    std::string dataDir;               // when set, the database file defaults to DATA_DIR/server.sqlite
    int64_t clockOffsetSeconds = 0;    // added to the system clock
    int64_t fixedTime = 0;             // when set, the clock stands at this epoch second until advanced
    int64_t timezoneOffsetSeconds = 0; // server day and week boundaries are UTC + this
    bool maintenance = false;
    std::string maintenanceNote = "The game is under maintenance. Please come back later.";
    int gplusTokenSeconds = 3600; // a Google+ access token is good this long after issue
    size_t maxBodyBytes = 64 * 1024;
    int threads = 4;          // I/O threads of the HTTP front, for any number of connections
    int headerSeconds = 10;   // a request's header must arrive within this from its first byte
    int bodySeconds = 10;     // its body within this after the header (and its answer be taken)
    int idleSeconds = 60;     // a kept-alive connection without a request is closed after this
    int backlog = 4096;       // connections the kernel queues until they are accepted
    bool seedIfEmpty = false; // serve: fill the demonstration world first when there is none
    bool verbose = false;     // one log line per request, not only per refused one
    std::string storeAppId = "com.tumblekit.game";
    std::string linkUrl = "https://play.google.com/store/apps/details?id=com.tumblekit.game";
    std::string publicBaseUrl; // base of picture URLs; default http://HOST:PORT/
    uint64_t randomSeed = 0;   // 0: seeded from the clock
    GameConstants game;
};

ServerConfig defaultConfig();

// Reads TK_SERVER_* variables into the config. Returns an error text, empty when all went well.
std::string applyEnvironment(ServerConfig& config);

// Parses the command line (options after the program name and the optional sub-command).
// Returns an error text, empty when all went well.
std::string applyArguments(ServerConfig& config, const std::vector<std::string>& args);

std::string helpText();

bool isLoopbackAddress(const std::string& host);

} // namespace tk::server
