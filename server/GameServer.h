#pragma once
// The development game server: HTTP on one address, one JSON object per POST, each request atomic
// in the database (SQLite, or PostgreSQL shared by several processes), answers in the client's
// envelope
//   [{"key":"header","value":0},{"key":"detail","value":{...}},{"key":"date","value":"2026-12-22"}].
// One writer thread runs the queued requests against the database, each in a savepoint of its own
// (a refused request rolls back alone), and commits them together with one flush to disk before
// any of them is answered: an answer means the change is on disk (group commit).

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "server/Call.h"
#include "server/Database.h"
#include "server/HttpFront.h"
#include "server/ServerClock.h"
#include "server/ServerConfig.h"

namespace tk::server {

class GameServer {
public:
    // Opens (and migrates) the database; DatabaseError when it cannot.
    explicit GameServer(ServerConfig config);
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;
    ~GameServer();

    // Binds the configured address; returns the port, or -1 with a log line (a port another
    // program listens on is refused). Refuses a non-loopback address unless the config allows it.
    int bind();
    void serve(); // answers until stop(); after bind()
    void start(); // bind() and serve() on a thread of its own; throws when binding fails
    void stop();
    int port() const { return port_; }

    ServerClock& clock() { return clock_; }
    void setMaintenance(bool on, const std::string& note);

    // Answers one API request as the HTTP front does (also used by tests and the load program).
    // postAsync calls done once the answer is ready (on the writer's thread for requests that
    // reach the database, after their batch is on disk); handlePost waits for it.
    using Done = std::function<void(Answer)>;
    void postAsync(const std::string& path, const std::string& body, const std::string& peer, Done done);
    Answer handlePost(const std::string& path, const std::string& body, const std::string& peer);
    // A GET page, answered through done like postAsync.
    void getAsync(const std::string& path, Done done);

    // Runs a function inside one transaction, under the request lock (the seed uses it).
    void withDatabase(const std::function<void(Database&)>& work);

private:
    struct Job {
        std::string path;
        Json request;
        const Handler* route = nullptr;
        bool page = false; // a GET page, not an API request
        bool maintenance = false;
        std::string note;
        Done done;
        Answer answer;
    };
    void writeLoop();
    void runBatch(std::vector<Job>& batch);
    void runJob(Job& job);
    void rollBack();
    // Several processes on one database share the clock's offset and maintenance through it.
    void loadSharedState();
    void storeSharedState(const std::string& name, const std::string& value);

    std::string envelope(int header, const cJSON* detail, int64_t now) const;
    std::string errorAnswer(int header, const std::string& path, const std::string& why, int64_t now) const;
    Answer admin(const std::string& path, const cJSON* body);
    std::string baseUrl() const;

    ServerConfig config_;
    ServerClock clock_;
    std::mutex lock_; // one batch (or page, or seed) at a time against the database
    Database db_;
    std::mt19937_64 random_;
    std::optional<uint64_t> sharedSeed_; // the database's, when processes share it
    Routes routes_;
    bool maintenance_;
    std::string maintenanceNote_;
    std::mutex maintenanceLock_;
    std::mutex queueLock_;
    std::condition_variable queued_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::thread writer_;
    std::unique_ptr<HttpFront> http_;
    std::thread thread_;
    int port_ = -1;
};

void logLine(const std::string& line);

} // namespace tk::server
