/*
 * Runs a real game server for each test on a free local port with a fixed clock and seed, and
 * talks to it over HTTP. startServer builds the configuration, the server and a client; post turns
 * fields into JSON and hands them to postRaw, which unpacks the reply envelope. The guest,
 * facebook and googlePlus helpers build the common fields of a request, and with lays further
 * fields over them.
 */
#include "ServerFixture.h"

#include <cstdlib>
#include <random>

namespace tk::server::testing {

// Gives "" for a missing key and for a value that is not a string, so callers can't tell these
// from an empty text.
std::string field(const cJSON* object, const char* key) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    return cJSON_IsString(item) ? item->valuestring : "";
}

std::string Reply::text(const char* key) const {
    return field(detail, key);
}

// Meant for one thread each: parallel tests create their own clients. The time limits turn a
// hanging server into a failed request.
std::unique_ptr<httplib::Client> testClient(int port) {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_connection_timeout(kClientSeconds);
    client->set_read_timeout(kClientSeconds);
    client->set_write_timeout(kClientSeconds);
    client->set_tcp_nodelay(true);
    return client;
}

// An unset variable and an empty one both give null, which keeps the tests on SQLite.
const char* postgresUrl() {
    const char* url = std::getenv("TK_SERVER_TEST_POSTGRES");
    return url && *url ? url : nullptr;
}

// May be called again within a test to restart with other settings. The folder is created once, so
// stored data outlives the restart.
void ServerTest::startServer(const std::function<void(ServerConfig&)>& configure) {
    if (folder_.empty()) {
        std::random_device device;
        folder_ = std::filesystem::temp_directory_path() / ("tk-server-test-" + std::to_string(device()));
        std::filesystem::create_directories(folder_);
    }
    // The old client and server go first, so the database is closed before the new server opens
    // it.
    client_.reset();
    server_.reset();
    config_ = defaultConfig();
    // Port 0 lets the system choose, so test runs side by side don't collide.
    config_.port = 0;
    config_.databasePath = (folder_ / "server.sqlite").string();
    if (const char* postgres = postgresUrl()) {
        // One database for the suite: each test starts with an empty schema.
        if (!postgresReset_) {
            // This wipes the public schema, so the variable must name a database that can be lost.
            // It runs once per fixture; a restart within a test keeps its data.
            Database(postgres).execute("DROP SCHEMA public CASCADE; CREATE SCHEMA public");
            postgresReset_ = true;
        }
        config_.databasePath = postgres;
    }
    config_.randomSeed = 7;
    // A Tuesday noon, standing still: time moves only when a test advances it.
    config_.fixedTime = 1797940800; // 2026-12-22 12:00 UTC
    config_.game.rareOfferRate = 0;
    // Runs last, so a test can override any value set above.
    if (configure)
        configure(config_);
    // The port is known only once the server has started, hence the client is made after it.
    server_ = std::make_unique<GameServer>(config_);
    server_->start();
    client_ = testClient(server_->port());
}

// The server must be gone before its files are removed. The error code keeps a failed removal from
// throwing.
void ServerTest::TearDown() {
    client_.reset();
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

// rfind with position 0 tests only for the prefix, so the rest of the summary may vary.
void ServerTest::seed() {
    ASSERT_EQ(seedWorld(*server_).rfind("seeded", 0), 0u);
}

// Reply.root owns the parsed tree and detail points into it, so detail is valid only while the
// tree lives. Without a usable answer the test is marked failed and an unfilled Reply returned.
Reply ServerTest::postRaw(const std::string& path, const std::string& body) {
    Reply reply;
    auto result = client_->Post(("/" + path).c_str(), body, "application/json");
    if (!result)
        ADD_FAILURE() << "no answer to " << path;
    if (!result)
        return reply;
    reply.root = Json(cJSON_Parse(result->body.c_str()));
    if (!cJSON_IsArray(reply.root.get())) {
        ADD_FAILURE() << "not an envelope: " << result->body;
        return reply;
    }
    const cJSON* element = nullptr;
    // The envelope is an array of key and value pairs, such as {"key": "header", "value": 0}. They
    // are matched by key, so their order doesn't matter.
    cJSON_ArrayForEach(element, reply.root.get()) {
        std::string key = field(element, "key");
        const cJSON* value = cJSON_GetObjectItem(element, "value");
        if (key == "header")
            reply.header = value->valueint;
        else if (key == "detail")
            reply.detail = value;
        else if (key == "date")
            reply.date = value->valuestring;
    }
    return reply;
}

Reply ServerTest::post(const std::string& path, const Fields& fields) {
    Json object = makeObject();
    for (const auto& [key, value] : fields)
        put(object.get(), key.c_str(), value);
    return postRaw(path, printCompact(object.get()));
}

httplib::Result ServerTest::get(const std::string& path) {
    return client_->Get(("/" + path).c_str());
}

// The clock stands still otherwise, so this is how a test lets time pass.
void ServerTest::advance(long long seconds) {
    Reply reply = post("admin4/clock/", {{"advance", std::to_string(seconds)}});
    ASSERT_EQ(reply.header, 0);
}

// Takes base by value and returns the copy; on a shared key, extra wins.
Fields ServerTest::with(Fields base, const Fields& extra) {
    for (const auto& [key, value] : extra)
        base[key] = value;
    return base;
}

// With uid 0 the server creates a new guest. The "-1" entries are placeholders that facebook and
// googlePlus replace.
Fields ServerTest::guest(long long uid) const {
    return {{"device_type", "3"}, {"user_agent", "test"},       {"country", "JP"}, {"language", "en"},
            {"sns", "0"},         {"uid", std::to_string(uid)}, {"fid", "-1"},     {"access_token", "-1"},
            {"gid", "-1"},        {"g_access_token", "-1"}};
}

Fields ServerTest::facebook(long long uid, const std::string& fid, const std::string& token) const {
    return with(guest(uid), {{"sns", "1"}, {"fid", fid}, {"access_token", token}});
}

Fields ServerTest::googlePlus(long long uid, const std::string& gid, const std::string& token) const {
    return with(guest(uid), {{"sns", "2"}, {"gid", gid}, {"g_access_token", token}});
}

long long ServerTest::newGuest() {
    Reply reply = post("user4/guest_login/", guest(0));
    EXPECT_EQ(reply.header, 0);
    return reply.number("uid");
}

namespace {
// Maps each fid to its development token; at() throws for a fid that is not listed.
const std::map<std::string, std::string> kTokens = {
    {"100001", "fb-dev-token-aiko"},   {"100002", "fb-dev-token-ben"},   {"100003", "fb-dev-token-chloe"},
    {"100004", "fb-dev-token-dmitri"}, {"100005", "fb-dev-token-elena"}, {"100006", "fb-dev-token-farid"}};
}

Fields ServerTest::asFacebook(long long uid, const std::string& fid) const {
    return facebook(uid, fid, kTokens.at(fid));
}

// Logs in with uid 0 and returns the uid the server has for this account, which asFacebook needs
// for later requests.
long long ServerTest::loginFacebook(const std::string& fid) {
    Reply reply = post("user4/login/", facebook(0, fid, kTokens.at(fid)));
    EXPECT_EQ(reply.header, 0) << fid;
    return reply.number("uid");
}

} // namespace tk::server::testing
