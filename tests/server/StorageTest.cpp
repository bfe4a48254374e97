// The database under load: the write-ahead log is checkpointed as it goes, because no statement
// is left holding a read transaction between requests.

#include <thread>
#include <vector>

#include "ServerFixture.h"

namespace tk::server::testing {

using StorageTest = ServerTest;

TEST_F(StorageTest, TheWriteAheadLogStaysBoundedUnderSustainedLoad) {
    if (postgresUrl())
        GTEST_SKIP() << "SQLite's write-ahead log";
    startServer([](ServerConfig& config) { config.game.maxMilk = 1000000; });
    constexpr int kClients = 4, kPairs = 150;
    std::vector<std::thread> clients;
    std::atomic<int> failures{0};
    const std::string wal = config_.databasePath + "-wal";
    std::atomic<uintmax_t> largestWal{0};
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&] {
            auto client = testClient(server_->port());
            auto send = [&](const std::string& path, const std::string& body) {
                auto result = client->Post(("/" + path).c_str(), body, "application/json");
                if (!result || result->body.rfind("[{\"key\":\"header\",\"value\":0}", 0) != 0)
                    ++failures;
                return result ? result->body : std::string();
            };
            Json login(cJSON_Parse(send("user4/guest_login/", R"({"uid":"0"})").c_str()));
            const std::string uid =
                field(cJSON_GetObjectItem(cJSON_GetArrayItem(login.get(), 1), "value"), "uid");
            const std::string me = R"("uid":")" + uid + R"(","sns":"0","fid":"-1","access_token":"-1")";
            for (int i = 0; i < kPairs; ++i) {
                send("game4/start/", "{" + me + R"(,"use_items":"","use_items_rare":""})");
                send("game4/result/", "{" + me + R"(,"score":"1000","used_items":""})");
                std::error_code ignored;
                uintmax_t size = std::filesystem::file_size(wal, ignored);
                for (uintmax_t seen = largestWal; size != static_cast<uintmax_t>(-1) && size > seen &&
                                                  !largestWal.compare_exchange_weak(seen, size);) {
                }
            }
        });
    }
    for (auto& client : clients)
        client.join();
    EXPECT_EQ(failures, 0);
    // The automatic checkpoint starts the log over every 1000 pages (4 MB); 1,200 commits that
    // are never checkpointed leave several times that.
    EXPECT_LT(largestWal, 6u << 20);
}

} // namespace tk::server::testing

namespace tk::server::testing {

// Requests answered together in one commit keep or lose their changes each on their own: refused
// guest logins (made, then found mistyped) among accepted ones leave exactly the accepted guests.
TEST_F(StorageTest, ARefusedRequestRollsBackAloneInsideItsGroup) {
    constexpr int kClients = 8, kEach = 40;
    std::atomic<int> accepted{0}, refused{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            auto client = testClient(server_->port());
            for (int i = 0; i < kEach; ++i) {
                const bool bad = (i + c) % 2 == 0;
                auto result = client->Post("/user4/guest_login/",
                                           bad ? R"({"uid":"0","device_token_id":[1]})" : R"({"uid":"0"})",
                                           "application/json");
                if (result && result->body.rfind(R"([{"key":"header","value":0})", 0) == 0)
                    ++accepted;
                else if (result && result->body.rfind(R"([{"key":"header","value":-1000})", 0) == 0)
                    ++refused;
            }
        });
    for (auto& client : clients)
        client.join();
    EXPECT_EQ(accepted, kClients * kEach / 2);
    EXPECT_EQ(refused, kClients * kEach / 2);
    int64_t players = -1;
    server_->withDatabase([&](Database& db) {
        auto count = db.prepare("SELECT COUNT(*) FROM players");
        players = count.step() ? count.integer(0) : -1;
    });
    EXPECT_EQ(players, accepted);
}

} // namespace tk::server::testing

namespace tk::server::testing {

// PostgreSQL restarted, or the server's session ended by an administrator: the request that finds
// the connection lost is refused as a server error, the next one is answered on a new connection.
TEST_F(StorageTest, ALostPostgresConnectionIsOpenedAgain) {
    if (!postgresUrl())
        GTEST_SKIP() << "needs a PostgreSQL cluster: runs in the server_tests_postgresql suite";
    ASSERT_GT(newGuest(), 0);
    Database(postgresUrl())
        .execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                 "WHERE pid <> pg_backend_pid() AND datname = current_database()");
    ::testing::internal::CaptureStderr();
    const int first = post("user4/guest_login/", {{"uid", "0"}}).header;
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(first == 0 || first == -1003) << first;
    EXPECT_EQ(post("user4/guest_login/", {{"uid", "0"}}).header, 0);
    EXPECT_EQ(post("user4/guest_login/", {{"uid", "0"}}).header, 0);
}

} // namespace tk::server::testing
