/*
 * Builds the settings of one server run by laying sources over each other: built-in defaults, then
 * environment variables, then the command line, so a later source wins. One table, options(),
 * describes each setting with its names, help text and a function that parses and stores the
 * value; the environment reader, the argument parser and the help text all walk that table.
 * Failures come back as an error text, and an empty string means success. applyArguments must run
 * last, even with no arguments, because it also derives the database path from the data folder.
 */
#include "server/ServerConfig.h"

#include <arpa/inet.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace tk::server {

// Only the item catalogue needs filling here, since the other settings get their defaults from the
// member initialisers of the structs. It has to happen before options are applied: parseItem
// changes entries that exist and cannot add one.
ServerConfig defaultConfig() {
    ServerConfig config;
    // The fields are id, needed level, price in pearls, name and effect, so n4 opens at level 5
    // and costs 3 pearls.
    config.game.items = {
        {"n4", 5, 3, "Double Bonus", "Doubles the level bonus of the result."},
        {"n3", 3, 2, "Ten More Seconds", "The play lasts 70 seconds instead of 60."},
        {"n2", 2, 2, "Paint Splash", "Splash blocks appear during the play."},
        {"n1", 1, 1, "Roulette Start", "Three roulette blocks on the fresh board."},
    };
    // A hex escape swallows every hex digit that follows it. \xA5 ends where it should only
    // because n is not one; if the next character became a digit or a letter from a to f, the
    // literal would have to be split there.
    config.game.rareItems = {
        {"r1", 1, 4, "Combo Rush", "Combos wait 3 seconds for the next line.\xC2\xA5nFor one play."},
        {"r2", 1, 4, "Time Stop", "Stops the clock for 10 seconds.\xC2\xA5nFor one play."},
    };
    return config;
}

namespace {

// Succeeds only when the whole text is one number in range: "12x" fails because ptr stops before
// end, an overflow fails through ec, and a leading space or plus sign is refused by from_chars.
// Callers must use out only after a true result, as "12x" has already written 12 into it.
bool parseInt64(const std::string& text, int64_t& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// A whole decimal number, read the same under every locale.
bool parseDouble(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", so isfinite is needed to keep them out of the
    // settings.
    return ec == std::errc() && ptr == end && !text.empty() && std::isfinite(out);
}

// The words are matched exactly and in lower case, so "ON" is refused. On a refusal out keeps its
// old value.
bool parseFlag(const std::string& text, bool& out) {
    if (text == "1" || text == "on" || text == "true" || text == "yes") {
        out = true;
        return true;
    }
    if (text == "0" || text == "off" || text == "false" || text == "no") {
        out = false;
        return true;
    }
    return false;
}

// "ID:LEVEL:PRICE" changes one catalogue entry, normal or rare.
bool parseItem(const std::string& text, GameConstants& game) {
    std::istringstream in(text);
    std::string id, level, price;
    // The third getline has no delimiter and takes the rest, so "n3:3:2:1" gives the price "2:1",
    // which parseInt64 then refuses. "n3:3:" fails here, because nothing is left to read for the
    // price.
    if (!std::getline(in, id, ':') || !std::getline(in, level, ':') || !std::getline(in, price))
        return false;
    int64_t levelValue = 0, priceValue = 0;
    if (!parseInt64(level, levelValue) || !parseInt64(price, priceValue) || priceValue < 0 || levelValue < 0)
        return false;
    // Only the level and the price are replaced; name, effect and position in the list stay. For
    // example "n3:3:2" makes n3 need level 3 and cost 2 pearls. An id found in neither list
    // returns false and so ends as a bad value for --item.
    for (auto* list : {&game.items, &game.rareItems}) {
        for (auto& item : *list) {
            if (item.id == id) {
                item.needLevel = static_cast<int>(levelValue);
                item.pearls = static_cast<int>(priceValue);
                return true;
            }
        }
    }
    return false;
}

// One row of the table. A null argument does more than shorten the help: applyArguments then
// treats the option as a switch and does not take the next word as its value.
struct Option {
    const char* name;     // without the leading "--"
    const char* env;      // environment variable, or nullptr
    const char* argument; // shown in the help; nullptr for a switch
    const char* help;
    // Parses the text and stores it in the config; false means the value was refused, and
    // applyOption turns that into the error text.
    std::function<bool(ServerConfig&, const std::string&)> apply;
};

// Makes a setter for any integer field. T is deduced from the member pointer, so the same helper
// serves int, int64_t and unsigned fields. The lambda captures the pointer and the minimum by
// value because it lives on in the table after this call returns.
template <typename T>
std::function<bool(ServerConfig&, const std::string&)> integer(T ServerConfig::*field, int64_t min) {
    return [field, min](ServerConfig& c, const std::string& v) {
        int64_t value = 0;
        // The minimum is tested on the signed 64-bit value, before the cast. Afterwards would be
        // too late for unsigned fields: "-1" for the random seed would already have become a huge
        // positive number.
        if (!parseInt64(v, value) || value < min)
            return false;
        c.*field = static_cast<T>(value);
        return true;
    };
}

// The twin of integer() for fields inside config.game. It is a separate helper because a pointer
// to a member of GameConstants cannot be applied to a ServerConfig.
template <typename T>
std::function<bool(ServerConfig&, const std::string&)> gameInteger(T GameConstants::*field, int64_t min) {
    return [field, min](ServerConfig& c, const std::string& v) {
        int64_t value = 0;
        if (!parseInt64(v, value) || value < min)
            return false;
        c.game.*field = static_cast<T>(value);
        return true;
    };
}

// Takes any text as it is, including an empty one, and so never refuses a value.
std::function<bool(ServerConfig&, const std::string&)> text(std::string ServerConfig::*field) {
    return [field](ServerConfig& c, const std::string& v) {
        c.*field = v;
        return true;
    };
}

std::function<bool(ServerConfig&, const std::string&)> flag(bool ServerConfig::*field) {
    return [field](ServerConfig& c, const std::string& v) { return parseFlag(v, c.*field); };
}

// The table is built on the first call and then shared, so references and pointers to its rows
// stay valid for the whole run. Row order is the order of the help text. A row with a null env can
// be set on the command line only.
const std::vector<Option>& options() {
    static const std::vector<Option> table = {
        {"host", "TK_SERVER_HOST", "ADDRESS", "address to listen on (default 127.0.0.1)",
         text(&ServerConfig::host)},
        {"port", "TK_SERVER_PORT", "N", "port to listen on; 0 picks a free one (default 8642)",
         integer(&ServerConfig::port, 0)},
        {"allow-remote", "TK_SERVER_ALLOW_REMOTE", nullptr, "allow --host to be a non-loopback address",
         flag(&ServerConfig::allowRemote)},
        {"db", "TK_SERVER_DB", "FILE",
         "SQLite database file (default DATA_DIR/server.sqlite, else ./tumblekit-server.sqlite), or a "
         "postgresql:// URL",
         text(&ServerConfig::databasePath)},
        {"data-dir", "TK_SERVER_DATA_DIR", "DIR", "folder of the database when --db is not given",
         text(&ServerConfig::dataDir)},
        {"clock-offset", "TK_SERVER_CLOCK_OFFSET", "SECONDS", "seconds added to the system clock",
         integer(&ServerConfig::clockOffsetSeconds, INT32_MIN)},
        {"fixed-time", "TK_SERVER_FIXED_TIME", "EPOCH",
         "stop the clock at this time; only admin4/clock/ moves it", integer(&ServerConfig::fixedTime, 1)},
        {"tz-offset", "TK_SERVER_TZ_OFFSET", "SECONDS", "server day = UTC + this (default 0)",
         integer(&ServerConfig::timezoneOffsetSeconds, -14 * 3600)},
        {"maintenance", "TK_SERVER_MAINTENANCE", nullptr, "start in maintenance (every path answers -2000)",
         flag(&ServerConfig::maintenance)},
        {"maintenance-note", "TK_SERVER_MAINTENANCE_NOTE", "TEXT", "the note shown during maintenance",
         text(&ServerConfig::maintenanceNote)},
        {"gplus-token-lifetime", "TK_SERVER_GPLUS_TOKEN_LIFETIME", "SECONDS",
         "life of a Google+ access token after its issue (default 3600)",
         integer(&ServerConfig::gplusTokenSeconds, 1)},
        {"max-body", "TK_SERVER_MAX_BODY", "BYTES", "largest request body accepted (default 65536)",
         integer(&ServerConfig::maxBodyBytes, 256)},
        {"threads", "TK_SERVER_THREADS", "N", "I/O threads of the HTTP front (default 4)",
         integer(&ServerConfig::threads, 1)},
        {"header-seconds", "TK_SERVER_HEADER_SECONDS", "N",
         "deadline of a request's header from its first byte (default 10)",
         integer(&ServerConfig::headerSeconds, 1)},
        {"body-seconds", "TK_SERVER_BODY_SECONDS", "N",
         "deadline of a request's body, and of its answer's sending (default 10)",
         integer(&ServerConfig::bodySeconds, 1)},
        {"idle-seconds", "TK_SERVER_IDLE_SECONDS", "N",
         "an idle kept-alive connection is closed after this (default 60)",
         integer(&ServerConfig::idleSeconds, 1)},
        {"backlog", "TK_SERVER_BACKLOG", "N",
         "listen backlog: connections queued until accepted (default 4096)",
         integer(&ServerConfig::backlog, 1)},
        {"seed", "TK_SERVER_SEED", nullptr,
         "serve: fill the demonstration world first when the database has none",
         flag(&ServerConfig::seedIfEmpty)},
        {"verbose", "TK_SERVER_VERBOSE", nullptr, "log every request, not only refused ones",
         flag(&ServerConfig::verbose)},
        {"public-url", "TK_SERVER_PUBLIC_URL", "URL",
         "base of picture and page URLs (default http://HOST:PORT/)", text(&ServerConfig::publicBaseUrl)},
        {"random-seed", "TK_SERVER_RANDOM_SEED", "N", "seed of the server's chances (default: clock)",
         integer(&ServerConfig::randomSeed, 0)},
        {"recovery-seconds", "TK_SERVER_RECOVERY_SECONDS", "N", "seconds per recovered milk (default 300)",
         gameInteger(&GameConstants::recoverySeconds, 1)},
        {"extend-cost", nullptr, "PEARLS", "price of the in-play extension (default 5)",
         gameInteger(&GameConstants::extendCost, 0)},
        {"extend-seconds", nullptr, "N", "seconds the extension adds (default 10)",
         gameInteger(&GameConstants::extendSeconds, 0)},
        {"max-points-per-second", nullptr, "N", "score ceiling per second of play (default 150000)",
         gameInteger(&GameConstants::maxPointsPerSecond, 1)},
        {"rare-rate", "TK_SERVER_RARE_RATE", "P", "chance 0..1 of a rare offer per item list (default 0.25)",
         [](ServerConfig& c, const std::string& v) {
             return parseDouble(v, c.game.rareOfferRate) && c.game.rareOfferRate >= 0 &&
                    c.game.rareOfferRate <= 1;
         }},
        {"change-rate", nullptr, "MILK:PEARLS", "the exchange of pearls for milk (default 5:10)",
         [](ServerConfig& c, const std::string& v) {
             // Splits at the first colon: "5:10" gives 5 milk for 10 pearls, while "5:10:2" fails
             // because "10:2" is not a number. Milk must be at least 1, but a price of 0 is
             // allowed. Both halves are checked before either is stored, so a refused text changes
             // neither.
             auto colon = v.find(':');
             int64_t milk = 0, pearls = 0;
             if (colon == std::string::npos || !parseInt64(v.substr(0, colon), milk) ||
                 !parseInt64(v.substr(colon + 1), pearls) || milk < 1 || pearls < 0)
                 return false;
             c.game.changeRateMilk = static_cast<int>(milk);
             c.game.changeRatePearls = static_cast<int>(pearls);
             return true;
         }},
        {"plim-seconds", nullptr, "N", "wait between two milk gifts to one friend (default 3600)",
         gameInteger(&GameConstants::plimSeconds, 0)},
        {"vs-turn-seconds", nullptr, "N", "time to play a versus turn before the match ends (default 259200)",
         gameInteger(&GameConstants::versusTurnSeconds, 1)},
        {"level-up-pearls", nullptr, "N", "pearls per level gained (default 5)",
         gameInteger(&GameConstants::levelUpPearls, 0)},
        {"friends-per-page", nullptr, "N",
         "friends on one page of the brag and invitation lists (default 10)",
         gameInteger(&GameConstants::friendsPerPage, 1)},
        {"item", nullptr, "ID:LEVEL:PRICE", "change an item of the catalogue (repeatable), e.g. n3:3:2",
         [](ServerConfig& c, const std::string& v) { return parseItem(v, c.game); }},
    };
    return table;
}

// Names the option and quotes the value on failure, so the environment and the command line report
// a bad value in the same words.
std::string applyOption(ServerConfig& config, const Option& option, const std::string& value) {
    if (!option.apply(config, value))
        return std::string("bad value for --") + option.name + ": '" + value + "'";
    return {};
}

} // namespace

// Stops at the first bad value; settings applied before it stay in the config, so a caller that
// gets an error should not go on with it.
std::string applyEnvironment(ServerConfig& config) {
    for (const auto& option : options()) {
        if (!option.env)
            continue;
        // A variable that is set but empty counts as not set, so it can neither clear a text
        // setting nor fail as a bad number.
        if (const char* value = std::getenv(option.env); value && *value) {
            // The variable is added to the message because the user never typed the option it
            // names: "bad value for --port: 'x' (from TK_SERVER_PORT)".
            if (auto error = applyOption(config, option, value); !error.empty())
                return error + " (from " + option.env + ")";
        }
    }
    return {};
}

// Accepts "--name=value", "--name value" and a bare "--switch". A repeated option overwrites its
// earlier value, except that each --item changes its own catalogue entry. Parsing ends at the
// first error.
std::string applyArguments(ServerConfig& config, const std::vector<std::string>& args) {
    bool databaseGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // rfind with position 0 can match only at the start, which makes it a prefix test that
        // does not scan the whole argument.
        if (arg.rfind("--", 0) != 0)
            return "unexpected argument '" + arg + "'";
        std::string name = arg.substr(2), value;
        bool hasValue = false;
        // Only the first equals sign splits, so a value may contain more of them:
        // "--maintenance-note=a=b" gives "a=b". hasValue is kept apart from the text because
        // "--host=" does carry a value, an empty one, and must not take the next word.
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        const Option* found = nullptr;
        for (const auto& option : options())
            if (name == option.name)
                found = &option;
        if (!found)
            return "unknown option --" + name;
        if (!hasValue) {
            // A bare switch means on. Turning one off needs the equals form, "--verbose=off"; in
            // "--verbose off" the second word is refused as an unexpected argument.
            if (!found->argument) {
                value.assign(1, '1'); // a switch; assign() sidesteps a false -Wrestrict of GCC 12
            } else if (i + 1 < args.size()) {
                // The next word is taken whatever it looks like, which lets negative numbers
                // through as in "--tz-offset -3600". Moving i on keeps the loop from reading the
                // value as an option.
                value = args[++i];
            } else {
                return "--" + name + " needs " + found->argument;
            }
        }
        if (auto error = applyOption(config, *found, value); !error.empty())
            return error;
        // A flag is needed because databasePath has a default and cannot show by itself whether it
        // was given.
        if (name == "db")
            databaseGiven = true;
    }
    // Decided after the loop, so --db and --data-dir may come in either order, and the folder may
    // also come from the environment. A path given by --db or TK_SERVER_DB wins over the folder. A
    // folder "/srv/tk" gives "/srv/tk/server.sqlite".
    if (!databaseGiven && !config.dataDir.empty() && std::getenv("TK_SERVER_DB") == nullptr)
        config.databasePath = config.dataDir + "/server.sqlite";
    return {};
}

std::string helpText() {
    std::ostringstream out;
    out << "usage: tumblekit-server [serve] [options]   answer the game on http://HOST:PORT/\n"
           "       tumblekit-server seed [options]      fill the database with the demonstration world\n"
           "       tumblekit-server --help\n\n"
           "options (each also read from the environment variable shown):\n";
    for (const auto& option : options()) {
        std::string left =
            std::string("  --") + option.name + (option.argument ? std::string(" ") + option.argument : "");
        out << left;
        // Pads the left column to 34 characters. The widest entry, --gplus-token-lifetime SECONDS,
        // takes 32; one of 34 or more would run straight into its help text.
        for (size_t pad = left.size(); pad < 34; ++pad)
            out << ' ';
        out << option.help;
        if (option.env)
            out << " [" << option.env << "]";
        out << "\n";
    }
    out << "\nWhile running, loopback clients may POST to admin4/clock/ {\"advance\": \"SECONDS\"},\n"
           "admin4/maintenance/ {\"on\": \"1\", \"note\": \"...\"} and admin4/event/ {\"name\": \"...\",\n"
           "\"start_date\": \"YYYY-MM-DD\", \"end_date\": \"YYYY-MM-DD\"}; see server/README.md.\n";
    return out.str();
}

// Judges the text alone and resolves no names, so a host name other than localhost counts as
// remote even if it points to this machine.
bool isLoopbackAddress(const std::string& host) {
    if (host == "localhost" || host == "::1")
        return true;
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) == 1)
        return (ntohl(address.s_addr) >> 24) == 127;
    return false;
}

} // namespace tk::server
