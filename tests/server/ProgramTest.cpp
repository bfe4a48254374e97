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

#include "ServerFixture.h"
#include "server/Database.h"

namespace {

// One started program. Each Child that launch hands out goes through finish once, which collects
// the exit status and closes the stream.
struct Child {
    pid_t pid = -1;
    FILE* output = nullptr; // the child's standard output
};

// Starts the server program with the given arguments and its standard output on a pipe, so that a
// test can read what it announces. Standard error stays that of the test.
Child launch(const std::vector<std::string>& args) {
    int ends[2];
    if (pipe(ends) != 0)
        return {};
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        // The duplicate on standard output survives execv. The two original descriptors are closed
        // because the program needs neither.
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        close(ends[1]);
        std::vector<char*> argv;
        std::string program = TK_SERVER_PROGRAM;
        argv.push_back(program.data());
        // execv takes writable char pointers, so the arguments are copied first. The pointers are
        // taken once the vector is complete, because a later growth could move the strings.
        std::vector<std::string> copies = args;
        for (auto& arg : copies)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv failed. _exit ends the forked copy without running the test
        // process's exit handlers or flushing its inherited buffers a second time.
        _exit(127);
    }
    // While the parent held this write end, reading would never reach end of file after the child
    // ended.
    close(ends[1]);
    child.output = fdopen(ends[0], "r");
    return child;
}

// Waits for the program to end and gives its exit code, or the negated signal number when a signal
// killed it: a SIGKILL gives -9. The stream is closed only after the wait, so a child still
// printing on its way out isn't hit by SIGPIPE.
int finish(Child& child) {
    int status = 0;
    waitpid(child.pid, &status, 0);
    if (child.output)
        fclose(child.output);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Blocks until the child has printed a line or closed its output. The newline stays on the text,
// and end of file gives an empty string, so a program that ends silently fails the caller's
// comparison.
std::string readLine(Child& child) {
    char line[512] = {};
    return fgets(line, sizeof line, child.output) ? line : "";
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A random name per test keeps one test's database from being found by another or by a
        // parallel run.
        folder_ = std::filesystem::temp_directory_path() /
                  ("tk-server-program-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder_);
        db_ = (folder_ / "world.sqlite").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
    std::string db_;
};

TEST_F(ProgramTest, SeedsServesOnAnAnnouncedPortAndStopsOnSigterm) {
    Child seed = launch({"seed", "--db", db_});
    EXPECT_EQ(readLine(seed).rfind("seeded", 0), 0u);
    EXPECT_EQ(finish(seed), 0);
    Child again = launch({"seed", "--db", db_});
    EXPECT_EQ(readLine(again).rfind("error:", 0), 0u); // a world is there already
    EXPECT_EQ(finish(again), 1);

    // Port 0 lets the system choose a free port. Reading the line below also waits until the
    // server has got as far as announcing it.
    Child server = launch({"--port", "0", "--db", db_});
    std::string line = readLine(server);
    auto colon = line.find("127.0.0.1:");
    ASSERT_NE(colon, std::string::npos) << line;
    int port = std::stoi(line.substr(colon + 10));
    auto client = tk::server::testing::testClient(port);
    auto answer = client->Post("/user4/login/",
                               R"({"sns":"1","uid":"0","fid":"100001","access_token":"fb-dev-token-aiko"})",
                               "application/json");
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->body.find(R"({"key":"header","value":0})"), std::string::npos);
    EXPECT_NE(answer->body.find("Aiko Tanaka"), std::string::npos);
    kill(server.pid, SIGTERM);
    // Exit code 0, not -SIGTERM, shows that the server handled the signal and returned normally.
    EXPECT_EQ(finish(server), 0);
}

// The exit codes differ: 2 for an option that can't be parsed, 1 for a well-formed address the
// server refuses to serve on.
TEST_F(ProgramTest, RefusesBadOptionsAndRemoteAddresses) {
    Child bad = launch({"--port", "eighty"});
    EXPECT_EQ(finish(bad), 2);
    Child remote = launch({"--host", "0.0.0.0", "--port", "0", "--db", db_});
    EXPECT_EQ(finish(remote), 1);
    Child help = launch({"--help"});
    EXPECT_EQ(readLine(help).rfind("usage: tumblekit-server", 0), 0u);
    EXPECT_EQ(finish(help), 0);
}

TEST_F(ProgramTest, MigrationsRunOnceAndKeepTheData) {
    {
        tk::server::Database db(db_);
        // migrate gives 5 on the second call too, so its result alone doesn't tell whether steps
        // ran again. The row counts below do: still four products, and the player inserted here is
        // kept. The block closes this connection before the database is reopened.
        EXPECT_EQ(db.migrate(), 5);
        db.execute("INSERT INTO players (created_at) VALUES (1)");
    }
    tk::server::Database reopened(db_);
    EXPECT_EQ(reopened.migrate(), 5);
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

} // namespace

// Uses up the first line of the server's output, so it can be called once per server. Gives -1
// when the line holds no address, as when the program ended early.
int portOf(Child& server) {
    std::string line = readLine(server);
    auto colon = line.find("127.0.0.1:");
    return colon == std::string::npos ? -1 : std::stoi(line.substr(colon + 10));
}

// The start of a successful answer. It has no closing bracket because more entries may follow, and
// callers match it at position 0.
const std::string kOk = R"([{"key":"header","value":0})";

// A plain text search for the first string value under the key, ending at the next quote. The 4
// covers the two quotes around the key, the colon and the opening quote: "uid" skips 7 characters.
// A missing key or a value that isn't a string gives "".
std::string detailText(const std::string& body, const std::string& key) {
    auto at = body.find("\"" + key + "\":\"");
    if (at == std::string::npos)
        return "";
    at += key.size() + 4;
    return body.substr(at, body.find('"', at) - at);
}

// Clients that play on the given servers (each request to the next one in turn), a new guest for
// every five plays; every acknowledged result is recorded. They stop at the first failure, or
// after `rounds` guests each.
struct Load {
    struct Saved {
        std::string uid;
        int score;
    };
    // One list per client, sized before the threads start. Each thread appends only to its own and
    // the lists are read after join, so no lock is needed.
    std::vector<std::vector<Saved>> saved;
    // Polled by the test while clients run; running lets a wait end when all clients have stopped
    // early.
    std::atomic<int> acknowledged{0}, running{0};
    std::vector<std::thread> clients;

    // The lambda copies ports because the caller may pass a temporary that is gone once the
    // constructor returns. Call join before the object is destroyed, since destroying a joinable
    // thread terminates the process.
    Load(const std::vector<int>& ports, int count, int rounds)
        : saved(static_cast<size_t>(count)), running(count) {
        for (int c = 0; c < count; ++c)
            clients.emplace_back([this, ports, c, rounds] { play(ports, c, rounds); });
    }

    void play(const std::vector<int>& ports, int c, int rounds) {
        // Lowers the count on each way out of play, early returns included.
        struct Leaving {
            std::atomic<int>& running;
            ~Leaving() { --running; }
        } leaving{running};
        std::vector<std::unique_ptr<httplib::Client>> servers;
        for (int port : ports)
            servers.push_back(tk::server::testing::testClient(port));
        // Clients start on different servers. With two servers, client 0 logs in on the first,
        // starts on the second and sends the result to the first, so a play's start and result
        // reach different processes.
        size_t next = static_cast<size_t>(c);
        // Gives the body on success and an empty string for both a lost connection and a refusal,
        // so callers have one failure to test.
        auto send = [&](const std::string& path, const std::string& body) {
            auto result = servers[next++ % servers.size()]->Post(path.c_str(), body, "application/json");
            return result && result->body.rfind(kOk, 0) == 0 ? result->body : std::string();
        };
        for (int round = 0; round < rounds; ++round) {
            const std::string uid = detailText(send("/user4/guest_login/", R"({"uid":"0"})"), "uid");
            if (uid.empty())
                return;
            const std::string me = R"({"uid":")" + uid + R"(","sns":"0")";
            // Five plays use up the milk of a new guest; a sixth start at once would be refused.
            for (int play = 1; play <= 5; ++play) {
                if (send("/game4/start/", me + R"(,"use_items":"","use_items_rare":""})").empty())
                    return;
                // Distinct within a client: round 2, play 3 gives 23. With the uid it identifies
                // one row in plays.
                const int score = round * 10 + play;
                if (send("/game4/result/",
                         me + R"(,"score":")" + std::to_string(score) + R"(","used_items":""})")
                        .empty())
                    return;
                // Recorded only after the answer arrived. A result cut off by a kill may or may
                // not be stored, so it isn't checked.
                saved[static_cast<size_t>(c)].push_back({uid, score});
                ++acknowledged;
            }
        }
    }

    void join() {
        for (auto& client : clients)
            client.join();
    }

    // Every acknowledged result is saved, once.
    void expectAllSaved(const std::string& target) {
        // Reads the database directly, so it also works once the server is gone. A count of 0
        // would be a lost save, 2 a doubled one.
        tk::server::Database db(target);
        for (const auto& own : saved)
            for (const auto& play : own) {
                auto row =
                    db.prepare("SELECT COUNT(*) FROM plays WHERE uid = ? AND score = ? AND state = 'done'");
                row.with(static_cast<int64_t>(std::stoll(play.uid)), play.score);
                ASSERT_TRUE(row.step());
                EXPECT_EQ(row.integer(0), 1) << "uid " << play.uid << " score " << play.score;
            }
    }
};

// Drops everything in the public schema, since tests share this database. Call it only with no
// server running on it and after checking that postgresUrl isn't null.
void emptyPostgres() {
    tk::server::Database(tk::server::testing::postgresUrl())
        .execute("DROP SCHEMA public CASCADE; CREATE SCHEMA public");
}

// Every save the server acknowledged is in the database after the process is killed mid-load.
void killDuringLoad(const std::string& target) {
    Child server = launch({"--port", "0", "--db", target});
    const int port = portOf(server);
    ASSERT_GT(port, 0);
    // Up to 4 * 1000 * 5 = 20000 results, far beyond the 300 awaited, so requests are still under
    // way when the kill comes.
    Load load({port}, 4, 1000);
    while (load.acknowledged < 300 && load.running > 0)
        std::this_thread::yield();
    EXPECT_GE(load.acknowledged, 300);
    kill(server.pid, SIGKILL);
    // The clients end by themselves, as their next request to the dead server fails.
    load.join();
    EXPECT_EQ(finish(server), -SIGKILL);
    load.expectAllSaved(target);
}

TEST_F(ProgramTest, KillDuringLoadLosesNoAcknowledgedSave) {
    killDuringLoad(db_);
}

TEST_F(ProgramTest, KillDuringLoadLosesNoAcknowledgedSaveOnPostgres) {
    if (!tk::server::testing::postgresUrl())
        GTEST_SKIP() << "needs a PostgreSQL cluster: runs in the server_tests_postgresql suite";
    emptyPostgres();
    killDuringLoad(tk::server::testing::postgresUrl());
}

// Two server processes on one PostgreSQL database, each request of a player to either of them:
// every acknowledged save is there once, a receipt posted to both at once grants its pearls once,
// and a gift opened on both at once is credited once.
TEST_F(ProgramTest, TwoServersShareOnePostgresDatabaseUnderLoad) {
    const char* url = tk::server::testing::postgresUrl();
    if (!url)
        GTEST_SKIP() << "needs a PostgreSQL cluster: runs in the server_tests_postgresql suite";
    emptyPostgres();
    Child seed = launch({"seed", "--db", url});
    EXPECT_EQ(readLine(seed).rfind("seeded", 0), 0u);
    ASSERT_EQ(finish(seed), 0);
    Child first = launch({"--port", "0", "--db", url});
    Child second = launch({"--port", "0", "--db", url});
    const int ports[] = {portOf(first), portOf(second)};
    ASSERT_GT(ports[0], 0);
    ASSERT_GT(ports[1], 0);

    Load load({ports[0], ports[1]}, 4, 6);
    // Meanwhile Aiko's gifts are opened and one player's receipts registered on both at once.
    const std::string aiko = R"("sns":"1","fid":"100001","access_token":"fb-dev-token-aiko")";
    auto client0 = tk::server::testing::testClient(ports[0]);
    auto client1 = tk::server::testing::testClient(ports[1]);
    httplib::Client &a = *client0, &b = *client1;
    auto login = a.Post("/user4/login/", "{\"uid\":\"0\"," + aiko + "}", "application/json");
    ASSERT_TRUE(login && login->body.rfind(kOk, 0) == 0);
    const std::string uid = detailText(login->body, "uid");
    const std::string me = "{\"uid\":\"" + uid + "\"," + aiko;
    auto inbox = a.Post("/shop4/get_message_list/", me + "}", "application/json");
    ASSERT_TRUE(inbox);
    std::vector<std::string> mids;
    // 7 is the length of the searched text, so each piece runs from there to the closing quote.
    for (auto at = inbox->body.find("\"mid\":\""); at != std::string::npos;
         at = inbox->body.find("\"mid\":\"", at + 1))
        mids.push_back(inbox->body.substr(at + 7, inbox->body.find('"', at + 7) - at - 7));
    ASSERT_FALSE(mids.empty());
    int opened = 0, granted = 0;
    // Sends one request to both servers at the same time, the second from its own thread. count
    // runs after the join and on this thread, so the counters need no atomics.
    auto both = [&](const std::string& path, const std::string& body, auto count) {
        std::string answers[2];
        std::thread other([&] {
            auto r = b.Post(path.c_str(), body, "application/json");
            answers[1] = r ? r->body : "";
        });
        auto r = a.Post(path.c_str(), body, "application/json");
        answers[0] = r ? r->body : "";
        other.join();
        count(answers[0]);
        count(answers[1]);
    };
    for (const auto& mid : mids)
        both("/shop4/open_message/", me + ",\"mid\":\"" + mid + "\"}",
             [&](const std::string& answer) { opened += answer.rfind(kOk, 0) == 0; });
    constexpr int kReceipts = 10;
    for (int i = 0; i < kReceipts; ++i)
        both("/purchase4/apearl/",
             "{\"uid\":\"" + uid + "\",\"product_id\":\"com.tumblekit.game.pearl10\",\"receipt\":\"r" +
                 std::to_string(i) + "\"}",
             [&](const std::string& answer) { granted += detailText(answer, "replayed") == "0"; });
    // Of the 20 receipt answers, only those with replayed "0" were counted, so 10 means one grant
    // per receipt.
    load.join();
    EXPECT_EQ(load.acknowledged, 4 * 6 * 5);
    EXPECT_EQ(opened, static_cast<int>(mids.size()));
    EXPECT_EQ(granted, kReceipts);

    kill(first.pid, SIGTERM);
    kill(second.pid, SIGTERM);
    EXPECT_EQ(finish(first), 0);
    EXPECT_EQ(finish(second), 0);
    load.expectAllSaved(url);
    tk::server::Database db(url);
    auto purchases = db.prepare("SELECT COUNT(*), COALESCE(SUM(pearls), 0) FROM purchases WHERE uid = ?");
    purchases.with(static_cast<int64_t>(std::stoll(uid)));
    ASSERT_TRUE(purchases.step());
    EXPECT_EQ(purchases.integer(0), kReceipts);
    // Ten receipts of 10 pearls each: 100 in total, where a double grant would give more.
    EXPECT_EQ(purchases.integer(1), kReceipts * 10);
    auto unopened = db.prepare("SELECT COUNT(*) FROM messages WHERE to_uid = ? AND opened_at = 0");
    unopened.with(static_cast<int64_t>(std::stoll(uid)));
    ASSERT_TRUE(unopened.step());
    EXPECT_EQ(unopened.integer(0), 0);
}

// Processes on one database draw their chances from one sequence: rare offers asked of two
// processes in turn are those one process alone gives, and neither repeats the other's.
TEST_F(ProgramTest, ServersOnOnePostgresDatabaseDrawOneSequenceOfChances) {
    const char* url = tk::server::testing::postgresUrl();
    if (!url)
        GTEST_SKIP() << "needs a PostgreSQL cluster: runs in the server_tests_postgresql suite";
    // Runs 24 item lists against a fresh database with the same seed, in turn over the given
    // number of processes, and writes the offers as one text, such as "r1 - r2 ". The servers are
    // finished before returning, because the next run drops the schema.
    auto offers = [&](int processes) {
        emptyPostgres();
        std::vector<Child> servers;
        std::vector<std::unique_ptr<httplib::Client>> clients;
        for (int i = 0; i < processes; ++i) {
            servers.push_back(
                launch({"--port", "0", "--db", url, "--random-seed", "42", "--rare-rate", "0.5"}));
            clients.push_back(tk::server::testing::testClient(portOf(servers.back())));
        }
        auto login = clients[0]->Post("/user4/guest_login/", R"({"uid":"0"})", "application/json");
        const std::string me =
            R"({"uid":")" + (login ? detailText(login->body, "uid") : "") + R"(","sns":"0"})";
        std::string seen;
        for (int i = 0; i < 24; ++i) {
            auto list =
                clients[static_cast<size_t>(i % processes)]->Post("/game4/itemList/", me, "application/json");
            // Cut at the rare list so that detailText finds its item_id and not one of an ordinary
            // item before it.
            const std::string rare = list ? list->body.substr(list->body.find("\"rare\":")) : "?";
            seen += rare.rfind("\"rare\":[]", 0) == 0 ? "-" : detailText(rare, "item_id");
            seen += " ";
        }
        for (auto& server : servers) {
            kill(server.pid, SIGTERM);
            finish(server);
        }
        return seen;
    };
    const std::string alone = offers(1);
    // The sequence must hold both offers and misses; otherwise the comparison below would also
    // hold for a constant answer.
    EXPECT_NE(alone.find("r"), std::string::npos) << alone;
    EXPECT_NE(alone.find("-"), std::string::npos) << alone;
    EXPECT_EQ(offers(2), alone);
}
