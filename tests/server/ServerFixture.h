#pragma once
// A server of the test's own: in process, on a free loopback port, with a database in a fresh
// temporary folder, spoken to over real HTTP with httplib's client.

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "server/GameServer.h"
#include "server/Seed.h"

namespace tk::server::testing {

// One parsed answer: the header, the detail tree and the date.
struct Reply {
    int header = -1;
    Json root;
    const cJSON* detail = nullptr;
    std::string date;

    // Text of a detail key ("" when missing); integer of it.
    std::string text(const char* key) const;
    long long number(const char* key) const { return std::stoll("0" + text(key)); }
    const cJSON* item(const char* key) const { return cJSON_GetObjectItemCaseSensitive(detail, key); }
    // The detail itself when it is a text ("" otherwise).
    std::string scalar() const { return cJSON_IsString(detail) ? detail->valuestring : ""; }
};

using Fields = std::map<std::string, std::string>;

// The throwaway PostgreSQL cluster the suite runs against (tests/server/with-postgres.sh), or
// nullptr for SQLite.
const char* postgresUrl();

// Text of a key of a JSON object.
std::string field(const cJSON* object, const char* key);

// Seconds a test's client waits for an answer. httplib's own 5 s is shorter than a commit can take
// on a disk other programs keep busy, or a sanitizer build on two loaded cores: the request would
// come back as "no answer" although the server answers it. Tests of the front's own deadlines keep
// theirs.
constexpr int kClientSeconds = 60;

// A client of a test's server on 127.0.0.1 with the test's budgets.
std::unique_ptr<httplib::Client> testClient(int port);

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override { startServer(); }
    void TearDown() override;

    // Starts (or restarts) the server with the config changed by the function.
    void startServer(const std::function<void(ServerConfig&)>& configure = {});
    void seed();

    Reply post(const std::string& path, const Fields& fields);
    Reply postRaw(const std::string& path, const std::string& body);
    httplib::Result get(const std::string& path);
    void advance(long long seconds);

    // Common parameters as the client sends them, for a guest or a seeded identity.
    Fields guest(long long uid) const;
    Fields facebook(long long uid, const std::string& fid, const std::string& token) const;
    Fields googlePlus(long long uid, const std::string& gid, const std::string& token) const;
    // A new guest; returns its uid.
    long long newGuest();
    // Logs a seeded identity in; returns the uid.
    long long loginFacebook(const std::string& fid);
    // The common parameters of a seeded Facebook identity's player.
    Fields asFacebook(long long uid, const std::string& fid) const;

    static Fields with(Fields base, const Fields& extra);

    std::filesystem::path folder_;
    bool postgresReset_ = false;
    ServerConfig config_;
    std::unique_ptr<GameServer> server_;
    std::unique_ptr<httplib::Client> client_;
};

} // namespace tk::server::testing
