// Throughput and latency of the development server under load. The server runs in a child process
// with its database on disk (a temporary folder); this process is the load: benchmark threads, each
// a keep-alive HTTP client of its own player. Time per iteration is one request's (or one start and
// save's) latency; the counters add the request rate and the 50th and 99th percentiles.
// Run: ./dev bench, or build/release/bench/server/bench_server [--benchmark_filter=Login].

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

#include "server/GameServer.h"

using namespace tk::server;

namespace {

int serverPort = 0;
pid_t serverPid = 0;
std::filesystem::path folder;

// Forks the server before any thread exists; returns once it listens.
void startServerProcess()
{
    folder = std::filesystem::temp_directory_path() / ("tk-server-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        std::abort();
    serverPid = fork();
    if (serverPid == 0) {
        close(pipeEnds[0]);
        ServerConfig config = defaultConfig();
        config.port = 0;
        config.databasePath = (folder / "bench.sqlite").string();
        config.game.maxMilk = 1000000000;  // every play can start: the bench measures the server, not milk
        GameServer server(config);
        int port = server.bind();
        if (write(pipeEnds[1], &port, sizeof port) != sizeof port)
            _exit(1);
        close(pipeEnds[1]);
        server.serve();
        _exit(0);
    }
    close(pipeEnds[1]);
    if (read(pipeEnds[0], &serverPort, sizeof serverPort) != sizeof serverPort || serverPort <= 0)
        std::abort();
    close(pipeEnds[0]);
}

void stopServerProcess()
{
    kill(serverPid, SIGKILL);
    waitpid(serverPid, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string body(const std::vector<std::pair<std::string, std::string>>& fields)
{
    Json object = makeObject();
    for (const auto& [key, value] : fields)
        put(object.get(), key.c_str(), value);
    return printCompact(object.get());
}

thread_local std::string lastFailure;
thread_local bool lastWasUnanswered = false;

int header(const httplib::Result& result)
{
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

std::string field(const httplib::Result& result, const char* key)
{
    Json root(cJSON_Parse(result->body.c_str()));
    const cJSON* detail = cJSON_GetObjectItem(cJSON_GetArrayItem(root.get(), 1), "value");
    const cJSON* item = cJSON_GetObjectItem(detail, key);
    return cJSON_IsString(item) ? item->valuestring : "";
}

// Each thread's percentiles; the report shows their average over the threads.
void report(benchmark::State& state, std::vector<double>& own)
{
    state.SetItemsProcessed(state.iterations());
    if (own.empty())
        return;
    std::sort(own.begin(), own.end());
    state.counters["p50_ms"] = benchmark::Counter(own[own.size() / 2], benchmark::Counter::kAvgThreads);
    state.counters["p99_ms"] =
        benchmark::Counter(own[std::min(own.size() - 1, own.size() * 99 / 100)], benchmark::Counter::kAvgThreads);
}

template <typename Work>
void measure(benchmark::State& state, Work work)
{
    httplib::Client client("127.0.0.1", serverPort);
    client.set_tcp_nodelay(true);
    client.set_keep_alive(true);
    auto login = client.Post("/user4/guest_login/", body({{"uid", "0"}, {"user_agent", "bench"}}), "application/json");
    if (header(login) != 0) {
        state.SkipWithError("guest login failed");
        return;
    }
    const std::string uid = field(login, "uid");
    std::vector<double> own;
    int64_t reconnects = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        bool done = work(client, uid);
        // A kept-alive connection the server closed while this client waited (at the start of a
        // run, longer than the server's keep-alive) is opened again, as HTTP clients do.
        if (!done && lastWasUnanswered && reconnects < 16) {
            ++reconnects;
            done = work(client, uid);
        }
        if (!done) {
            state.SkipWithError(("request failed, " + lastFailure).c_str());
            break;
        }
        own.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    report(state, own);
    state.counters["reconnects"] = benchmark::Counter(static_cast<double>(reconnects), benchmark::Counter::kAvgThreads);
}

void BM_Login(benchmark::State& state)
{
    measure(state, [](httplib::Client& client, const std::string& uid) {
        return header(client.Post("/user4/guest_login/", body({{"uid", uid}, {"user_agent", "bench"}}),
                                  "application/json")) == 0;
    });
}

void BM_StartAndSaveResult(benchmark::State& state)
{
    std::mt19937 random(static_cast<unsigned>(state.thread_index()));
    measure(state, [&](httplib::Client& client, const std::string& uid) {
        if (header(client.Post("/game4/start/", body({{"uid", uid}, {"use_items", ""}, {"use_items_rare", ""}}),
                               "application/json")) != 0)
            return false;
        std::string score = std::to_string(100000 + random() % 900000);
        return header(client.Post("/game4/result/", body({{"uid", uid}, {"score", score}, {"used_items", ""}}),
                                  "application/json")) == 0;
    });
}

}  // namespace

BENCHMARK(BM_Login)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();
BENCHMARK(BM_StartAndSaveResult)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();

int main(int argc, char** argv)
{
    startServerProcess();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stopServerProcess();
    return 0;
}
