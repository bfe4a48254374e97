// Throughput and latency of the development server under load, beside the floor the machine sets.
// The server runs in a child process with its database on disk (a temporary folder); this process
// is the load: benchmark threads, each a keep-alive HTTP connection of its own player. Time per
// iteration is one request's (or one start and save's) latency; the counters add the rate and the
// 50th, 99th and 99.9th percentiles over every connection's requests.
//
// The anchors, measured in the same run on the same disk: a plain HTTP server (the same front)
// whose every POST commits one SQLite insert with synchronous=FULL (Anchor_PostAndInsert), and the raw loop
// of such commits without HTTP (Anchor_CommitLoop). The server's saves are durable too (one flush per group
// of requests), so its pairs per second compare with them directly. Run: ./dev bench, or
// build/release/bench/server/bench_server [--benchmark_filter=Pair]; with the PostgreSQL engine:
// tests/server/with-postgres.sh build/release/bench/server/bench_server.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>

#include "server/GameServer.h"

using namespace tk::server;

namespace {

std::filesystem::path folder;

struct ChildServer {
    pid_t pid = 0;
    int port = 0;
};
ChildServer gameServer, anchorServer, postgresServer;

// The PostgreSQL engine is measured when a database is given (tests/server/with-postgres.sh
// starts a throwaway cluster and names it): its schema is emptied first.
const char* postgresUrl() {
    const char* url = std::getenv("TK_SERVER_TEST_POSTGRES");
    return url && *url ? url : nullptr;
}

// Forks a server before any thread exists; returns once it listens. The child reports its port
// through a pipe and serves until killed.
template <typename Serve> ChildServer forkServer(Serve serve) {
    int ends[2];
    if (pipe(ends) != 0)
        std::abort();
    ChildServer child;
    child.pid = fork();
    if (child.pid == 0) {
        close(ends[0]);
        serve([&](int port) {
            if (write(ends[1], &port, sizeof port) != sizeof port)
                _exit(1);
            close(ends[1]);
        });
        _exit(0);
    }
    close(ends[1]);
    if (read(ends[0], &child.port, sizeof child.port) != sizeof child.port || child.port <= 0)
        std::abort();
    close(ends[0]);
    return child;
}

void startServers() {
    folder = std::filesystem::temp_directory_path() / ("tk-server-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    gameServer = forkServer([](auto announce) {
        ServerConfig config = defaultConfig();
        config.port = 0;
        config.databasePath = (folder / "bench.sqlite").string();
        config.game.maxMilk = 1000000000; // every play can start: the bench measures the server, not milk
        GameServer server(config);
        announce(server.bind());
        server.serve();
    });
    if (const char* url = postgresUrl()) {
        Database(url).execute("DROP SCHEMA public CASCADE; CREATE SCHEMA public");
        postgresServer = forkServer([url](auto announce) {
            ServerConfig config = defaultConfig();
            config.port = 0;
            config.databasePath = url;
            config.game.maxMilk = 1000000000;
            GameServer server(config);
            announce(server.bind());
            server.serve();
        });
    }
    // The anchor: the plainest durable HTTP service on the same front, one autocommitted insert
    // per POST.
    anchorServer = forkServer([](auto announce) {
        sqlite3* db = nullptr;
        sqlite3_open((folder / "anchor.sqlite").string().c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE saves (id INTEGER PRIMARY KEY, body TEXT NOT NULL)",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO saves (body) VALUES (?)", -1, &insert, nullptr);
        std::mutex lock;
        HttpFront http(
            HttpLimits{},
            [&](const std::string&, std::string body, const std::string&, HttpFront::Reply reply) {
                int rc;
                {
                    std::lock_guard<std::mutex> guard(lock);
                    sqlite3_bind_text(insert, 1, body.data(), static_cast<int>(body.size()),
                                      SQLITE_TRANSIENT);
                    rc = sqlite3_step(insert);
                    sqlite3_reset(insert);
                }
                reply(Answer{200, "text/plain", rc == SQLITE_DONE ? "ok" : "failed"});
            },
            [](const std::string&, HttpFront::Reply reply) {
                reply(Answer{404, "text/plain", ""});
            },
            [](const std::string&, std::size_t) {
                return Answer{413, "text/plain", ""};
            });
        std::string error;
        announce(http.bind("127.0.0.1", 0, error));
        http.run();
    });
}

void stopServers() {
    for (ChildServer* child : {&gameServer, &anchorServer, &postgresServer}) {
        if (child->pid <= 0)
            continue;
        kill(child->pid, SIGKILL);
        waitpid(child->pid, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string body(const std::vector<std::pair<std::string, std::string>>& fields) {
    Json object = makeObject();
    for (const auto& [key, value] : fields)
        put(object.get(), key.c_str(), value);
    return printCompact(object.get());
}

thread_local std::string lastFailure;
thread_local bool lastWasUnanswered = false;

int header(const httplib::Result& result) {
    lastWasUnanswered = !result;
    if (!result) {
        lastFailure = "no answer: " + httplib::to_string(result.error());
        return -1;
    }
    lastFailure = result->body.substr(0, 200);
    Json root(cJSON_Parse(result->body.c_str()));
    const cJSON* value = cJSON_GetObjectItem(cJSON_GetArrayItem(root.get(), 0), "value");
    return cJSON_IsNumber(value) ? value->valueint : -1;
}

std::string field(const httplib::Result& result, const char* key) {
    Json root(cJSON_Parse(result->body.c_str()));
    const cJSON* detail = cJSON_GetObjectItem(cJSON_GetArrayItem(root.get(), 1), "value");
    const cJSON* item = cJSON_GetObjectItem(detail, key);
    return cJSON_IsString(item) ? item->valuestring : "";
}

// Latencies of every thread of the run; the last thread to finish reports the percentiles.
std::mutex latencyLock;
std::vector<double> latencies;
std::atomic<int> finishedThreads{0};

void report(benchmark::State& state, std::vector<double>& own) {
    state.SetItemsProcessed(state.iterations());
    std::lock_guard<std::mutex> guard(latencyLock);
    latencies.insert(latencies.end(), own.begin(), own.end());
    if (++finishedThreads < state.threads() || latencies.empty())
        return;
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double share) {
        return latencies[std::min(latencies.size() - 1,
                                  static_cast<size_t>(static_cast<double>(latencies.size()) * share))];
    };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["p999_ms"] = at(0.999);
}

void beginRun(benchmark::State& state) {
    if (state.thread_index() == 0) {
        std::lock_guard<std::mutex> guard(latencyLock);
        latencies.clear();
        finishedThreads = 0;
    }
}

template <typename Setup, typename Work>
void measure(benchmark::State& state, int port, Setup setup, Work work) {
    beginRun(state);
    httplib::Client client("127.0.0.1", port);
    client.set_tcp_nodelay(true);
    client.set_keep_alive(true);
    client.set_read_timeout(30);
    std::string who;
    if (!setup(client, who)) {
        state.SkipWithError(("setup failed, " + lastFailure).c_str());
        std::vector<double> none;
        report(state, none);
        return;
    }
    std::vector<double> own;
    int64_t reconnects = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        bool done = work(client, who);
        // A kept-alive connection the server closed while this client waited (at the start of a
        // run, longer than the server's keep-alive) is opened again, as HTTP clients do.
        if (!done && lastWasUnanswered && reconnects < 16) {
            ++reconnects;
            done = work(client, who);
        }
        if (!done) {
            state.SkipWithError(("request failed, " + lastFailure).c_str());
            break;
        }
        own.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    report(state, own);
    state.counters["reconnects"] = benchmark::Counter(static_cast<double>(reconnects));
}

bool newGuest(httplib::Client& client, std::string& uid) {
    auto login =
        client.Post("/user4/guest_login/", body({{"uid", "0"}, {"user_agent", "bench"}}), "application/json");
    if (header(login) != 0)
        return false;
    uid = field(login, "uid");
    return true;
}

void Server_Login(benchmark::State& state) {
    measure(state, gameServer.port, newGuest, [](httplib::Client& client, const std::string& uid) {
        return header(client.Post("/user4/guest_login/", body({{"uid", uid}, {"user_agent", "bench"}}),
                                  "application/json")) == 0;
    });
}

// One play: its start and its result, both durable before they are answered.
void pairs(benchmark::State& state, int port) {
    std::mt19937 random(static_cast<unsigned>(state.thread_index()));
    measure(state, port, newGuest, [&](httplib::Client& client, const std::string& uid) {
        if (header(client.Post("/game4/start/",
                               body({{"uid", uid}, {"use_items", ""}, {"use_items_rare", ""}}),
                               "application/json")) != 0)
            return false;
        std::string score = std::to_string(100000 + random() % 900000);
        return header(client.Post("/game4/result/",
                                  body({{"uid", uid}, {"score", score}, {"used_items", ""}}),
                                  "application/json")) == 0;
    });
}

void Server_StartAndResultPair(benchmark::State& state) {
    pairs(state, gameServer.port);
}
void Postgres_StartAndResultPair(benchmark::State& state) {
    pairs(state, postgresServer.port);
}

void Anchor_PostAndInsert(benchmark::State& state) {
    measure(
        state, anchorServer.port, [](httplib::Client&, std::string&) { return true; },
        [](httplib::Client& client, const std::string&) {
            auto result = client.Post("/save", R"({"uid":"1","score":"123456"})", "application/json");
            lastWasUnanswered = !result;
            lastFailure = result ? result->body : "no answer";
            return result && result->body == "ok";
        });
}

// The disk's floor: one autocommitted insert after another, each flushed (synchronous=FULL).
void Anchor_CommitLoop(benchmark::State& state) {
    const std::string path = (folder / "commit-loop.sqlite").string();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                 "CREATE TABLE IF NOT EXISTS saves (id INTEGER PRIMARY KEY, body TEXT NOT NULL)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO saves (body) VALUES ('{\"uid\":\"1\",\"score\":\"123456\"}')", -1,
                       &insert, nullptr);
    for (auto _ : state) {
        if (sqlite3_step(insert) != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        sqlite3_reset(insert);
    }
    state.SetItemsProcessed(state.iterations());
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

} // namespace

BENCHMARK(Server_Login)->Threads(1)->Threads(16)->Threads(64)->UseRealTime();
BENCHMARK(Server_StartAndResultPair)
    ->Threads(1)
    ->Threads(16)
    ->Threads(64)
    ->Threads(256)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(Anchor_PostAndInsert)
    ->Threads(1)
    ->Threads(16)
    ->Threads(64)
    ->Threads(256)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(Anchor_CommitLoop)->UseRealTime()->MinTime(2);

int main(int argc, char** argv) {
    startServers();
    if (postgresServer.port > 0)
        benchmark::RegisterBenchmark("Postgres_StartAndResultPair", Postgres_StartAndResultPair)
            ->Threads(1)
            ->Threads(16)
            ->Threads(64)
            ->Threads(256)
            ->UseRealTime()
            ->MinTime(2);
    else
        std::fprintf(stderr,
                     "bench_server: PostgreSQL not measured: run it through tests/server/with-postgres.sh\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stopServers();
    return 0;
}
