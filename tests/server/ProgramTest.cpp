// The tumblekit-server program as `./dev run` starts it: seed, serve on a free port announced on
// standard output, answer, stop on SIGTERM.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "server/Database.h"

namespace {

struct Child {
    pid_t pid = -1;
    FILE* output = nullptr;  // the child's standard output
};

Child launch(const std::vector<std::string>& args)
{
    int ends[2];
    if (pipe(ends) != 0)
        return {};
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        close(ends[1]);
        std::vector<char*> argv;
        std::string program = TK_SERVER_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (auto& arg : copies)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(ends[1]);
    child.output = fdopen(ends[0], "r");
    return child;
}

int finish(Child& child)
{
    int status = 0;
    waitpid(child.pid, &status, 0);
    if (child.output)
        fclose(child.output);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::string readLine(Child& child)
{
    char line[512] = {};
    return fgets(line, sizeof line, child.output) ? line : "";
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("tk-server-program-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder_);
        db_ = (folder_ / "world.sqlite").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
    std::string db_;
};

TEST_F(ProgramTest, SeedsServesOnAnAnnouncedPortAndStopsOnSigterm)
{
    Child seed = launch({"seed", "--db", db_});
    EXPECT_EQ(readLine(seed).rfind("seeded", 0), 0u);
    EXPECT_EQ(finish(seed), 0);
    Child again = launch({"seed", "--db", db_});
    EXPECT_EQ(readLine(again).rfind("error:", 0), 0u);  // a world is there already
    EXPECT_EQ(finish(again), 1);

    Child server = launch({"--port", "0", "--db", db_});
    std::string line = readLine(server);
    auto colon = line.find("127.0.0.1:");
    ASSERT_NE(colon, std::string::npos) << line;
    int port = std::stoi(line.substr(colon + 10));
    httplib::Client client("127.0.0.1", port);
    auto answer = client.Post("/user4/login/",
                              R"({"sns":"1","uid":"0","fid":"100001","access_token":"fb-dev-token-aiko"})",
                              "application/json");
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->body.find(R"({"key":"header","value":0})"), std::string::npos);
    EXPECT_NE(answer->body.find("Aiko Tanaka"), std::string::npos);
    kill(server.pid, SIGTERM);
    EXPECT_EQ(finish(server), 0);
}

TEST_F(ProgramTest, RefusesBadOptionsAndRemoteAddresses)
{
    Child bad = launch({"--port", "eighty"});
    EXPECT_EQ(finish(bad), 2);
    Child remote = launch({"--host", "0.0.0.0", "--port", "0", "--db", db_});
    EXPECT_EQ(finish(remote), 1);
    Child help = launch({"--help"});
    EXPECT_EQ(readLine(help).rfind("usage: tumblekit-server", 0), 0u);
    EXPECT_EQ(finish(help), 0);
}

TEST_F(ProgramTest, MigrationsRunOnceAndKeepTheData)
{
    {
        tk::server::Database db(db_);
        EXPECT_EQ(db.migrate(), 4);
        db.execute("INSERT INTO players (created_at) VALUES (1)");
    }
    tk::server::Database reopened(db_);
    EXPECT_EQ(reopened.migrate(), 4);
    auto products = reopened.prepare("SELECT COUNT(*) FROM products");
    ASSERT_TRUE(products.step());
    EXPECT_EQ(products.integer(0), 4);
    products.reset();
    auto players = reopened.prepare("SELECT COUNT(*) FROM players");
    ASSERT_TRUE(players.step());
    EXPECT_EQ(players.integer(0), 1);
    players.reset();
    EXPECT_THROW(tk::server::Database("/nonexistent-folder/x.sqlite"), tk::server::DatabaseError);
}

}  // namespace

// Every save the server acknowledged is in the database after the process is killed mid-load.
TEST_F(ProgramTest, KillDuringLoadLosesNoAcknowledgedSave)
{
    Child server = launch({"--port", "0", "--db", db_});
    std::string line = readLine(server);
    auto colon = line.find("127.0.0.1:");
    ASSERT_NE(colon, std::string::npos) << line;
    const int port = std::stoi(line.substr(colon + 10));

    struct Saved {
        std::string uid;
        int score;
    };
    constexpr int kClients = 4;
    std::vector<std::vector<Saved>> saved(kClients);
    std::vector<int> guests(kClients, 0);
    std::atomic<int> acknowledged{0}, running{kClients};
    std::vector<std::thread> clients;
    const std::string ok = R"([{"key":"header","value":0})";
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            struct Leaving {
                std::atomic<int>& running;
                ~Leaving() { --running; }
            } leaving{running};
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(5);
            // A new guest for every five plays (a guest has five milk).
            for (int round = 0; round < 1000; ++round) {
                auto login = client.Post("/user4/guest_login/", R"({"uid":"0"})", "application/json");
                if (!login || login->body.rfind(ok, 0) != 0)
                    return;
                auto at = login->body.find(R"("uid":")");
                const std::string uid = login->body.substr(at + 7, login->body.find('"', at + 7) - at - 7);
                ++guests[c];
                const std::string me = R"({"uid":")" + uid + R"(","sns":"0")";
                for (int play = 1; play <= 5; ++play) {
                    auto start = client.Post("/game4/start/", me + R"(,"use_items":"","use_items_rare":""})",
                                             "application/json");
                    if (!start || start->body.rfind(ok, 0) != 0)
                        return;
                    const int score = round * 10 + play;
                    auto result = client.Post("/game4/result/",
                                              me + R"(,"score":")" + std::to_string(score) + R"(","used_items":""})",
                                              "application/json");
                    if (!result || result->body.rfind(ok, 0) != 0)
                        return;
                    saved[c].push_back({uid, score});
                    ++acknowledged;
                }
            }
        });
    }
    while (acknowledged < 300 && running > 0)
        std::this_thread::yield();
    EXPECT_GE(acknowledged, 300);
    kill(server.pid, SIGKILL);
    for (auto& client : clients)
        client.join();
    EXPECT_EQ(finish(server), -SIGKILL);

    tk::server::Database db(db_);
    for (const auto& own : saved)
        for (const auto& play : own) {
            auto row = db.prepare("SELECT COUNT(*) FROM plays WHERE uid = ? AND score = ? AND state = 'done'");
            row.with(static_cast<int64_t>(std::stoll(play.uid)), play.score);
            ASSERT_TRUE(row.step());
            EXPECT_EQ(row.integer(0), 1) << "uid " << play.uid << " score " << play.score;
        }
    auto players = db.prepare("SELECT COUNT(*) FROM players");
    ASSERT_TRUE(players.step());
    int made = 0;
    for (int count : guests)
        made += count;
    EXPECT_GE(players.integer(0), made);
}
