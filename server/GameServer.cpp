/*
 * Runs the server's request pipeline: one writer thread executes queued requests in batches, and
 * answers go out only once the batch's commit has succeeded or failed. postAsync checks a body and
 * answers at once or queues a Job; getAsync queues pages the same way; writeLoop takes batches,
 * runBatch wraps each in a transaction, and runJob gives every API request a savepoint. Admin
 * commands run on the calling thread instead. lock_ guards the database, queueLock_ the queue and
 * stopping_, maintenanceLock_ the maintenance flag and note; where lock_ and maintenanceLock_ are
 * both held, lock_ is taken first.
 */
#include "server/GameServer.h"

#include <chrono>
#include <iostream>
#include <optional>

#include "server/Pages.h"

namespace tk::server {

namespace {

// Keeps lines whole when several threads log at once, since one line is written in several pieces.
std::mutex logMutex;

// Removes one leading slash at most; a path without one is returned unchanged and "/" becomes the
// empty path.
std::string trimPath(const std::string& path) {
    // The client appends the API path to a base URL ending in "/": "/user4/login/" -> "user4/login/".
    return path.size() > 1 && path[0] == '/' ? path.substr(1) : (path == "/" ? std::string() : path);
}

// Maintenance keeps answering this path's purchase registrations: the player has paid already.
constexpr const char* kPurchasePath = "purchase4/apearl/";

} // namespace

// One line per event; control characters from request texts are shown as '?', so a request
// cannot forge log lines.
void logLine(const std::string& line) {
    std::string clean = cutText(line, 1000);
    for (char& c : clean)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    // Taken only after the text has been cut and cleaned, so other threads wait for the output
    // alone.
    std::lock_guard<std::mutex> guard(logMutex);
    std::cerr << "tumblekit-server: " << clean << '\n';
}

// The order matters: the tables must exist before the shared state is read, and the routes must be
// complete before the writer starts, because jobs keep pointers into routes_.
GameServer::GameServer(ServerConfig config)
    : config_(std::move(config)),
      clock_(config_.clockOffsetSeconds, config_.timezoneOffsetSeconds, config_.fixedTime),
      db_(config_.databasePath), maintenance_(config_.maintenance),
      maintenanceNote_(config_.maintenanceNote) {
    db_.migrate();
    // A configured seed of 0 means none was given, and the steady clock supplies one instead.
    random_.seed(config_.randomSeed
                     ? config_.randomSeed
                     : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    addAccountRoutes(routes_);
    addPlayRoutes(routes_);
    addVersusRoutes(routes_);
    addEventRoutes(routes_);
    addMessageRoutes(routes_);
    addSocialRoutes(routes_);
    addShopRoutes(routes_);
    if (db_.shared()) {
        // The first process on the database sets the shared state; later ones take it from there,
        // except that one started in maintenance puts every process in maintenance.
        Transaction transaction(db_);
        // Must come before the inserts: they leave an existing row alone, so a '0' stored by an
        // earlier process would otherwise win over this process's maintenance setting.
        if (maintenance_)
            db_.prepare("UPDATE server_state SET value = '1' WHERE name = 'maintenance'").run();
        // The shift by 8 leaves at most 56 bits of a 64-bit draw, so the number always fits the
        // signed 64-bit value that loadSharedState parses it into.
        for (const auto& [name, value] :
             {std::pair<std::string, std::string>{"clock_offset", std::to_string(clock_.offset())},
              {"maintenance", maintenance_ ? "1" : "0"},
              {"maintenance_note", maintenanceNote_},
              {"random_seed", std::to_string(random_() >> 8)},
              {"draws", "0"}})
            db_.prepare("INSERT INTO server_state (name, value) VALUES (?, ?) ON CONFLICT DO NOTHING")
                .with(name, value)
                .run();
        // Read back inside the same transaction, so this process takes on the values that won,
        // whether its own or those of an earlier process.
        loadSharedState();
        transaction.commit();
    }
    // Started last, since the thread uses the database and the routes straight away.
    writer_ = std::thread([this] { writeLoop(); });
}

// Copies the shared rows into this process's clock, maintenance fields and seed. Each run of a
// batch calls it again, which is how a change made by one process reaches the others. A number
// that does not parse leaves the present value as it was.
void GameServer::loadSharedState() {
    auto state = db_.prepare("SELECT name, value FROM server_state");
    std::lock_guard<std::mutex> guard(maintenanceLock_);
    while (state.step()) {
        const std::string name = state.text(0), value = state.text(1);
        int64_t number = 0;
        if (name == "clock_offset" && parseDecimal(value, number))
            clock_.setOffset(number);
        else if (name == "maintenance")
            maintenance_ = value == "1";
        else if (name == "maintenance_note")
            maintenanceNote_ = value;
        else if (name == "random_seed" && parseDecimal(value, number))
            sharedSeed_ = static_cast<uint64_t>(number);
    }
}

// In a transaction of its own, under the request lock (so never with the maintenance lock held:
// a batch takes that one inside the request lock).
void GameServer::storeSharedState(const std::string& name, const std::string& value) {
    // Only updates: the rows are there because the constructor inserted them.
    std::lock_guard<std::mutex> guard(lock_);
    Transaction transaction(db_);
    db_.prepare("UPDATE server_state SET value = ? WHERE name = ?").with(value, name).run();
    transaction.commit();
}

// Shuts down from the outside in: first the HTTP front, then the writer, which still answers what
// is queued, and last the front's object, which those answers need.
GameServer::~GameServer() {
    stop();
    {
        // Set under the queue's lock so that the writer cannot check the flag, miss the
        // notification and then sleep for good.
        std::lock_guard<std::mutex> guard(queueLock_);
        stopping_ = true;
    }
    queued_.notify_all();
    if (writer_.joinable())
        writer_.join();
    // Answers the writer gave last were posted to the front's connections; they go with it.
    http_.reset();
}

// An empty note keeps the earlier text. Only this process's memory changes; with a shared database
// the next loadSharedState puts the stored values back, so admin stores them as well.
void GameServer::setMaintenance(bool on, const std::string& note) {
    std::lock_guard<std::mutex> guard(maintenanceLock_);
    maintenance_ = on;
    if (!note.empty())
        maintenanceNote_ = note;
}

// The result ends in "/" in both cases, so paths can be appended directly. Without a public URL
// the bound port is used, or the configured one as long as nothing is bound.
std::string GameServer::baseUrl() const {
    if (!config_.publicBaseUrl.empty())
        return config_.publicBaseUrl.back() == '/' ? config_.publicBaseUrl : config_.publicBaseUrl + "/";
    return "http://" + config_.host + ":" + std::to_string(port_ > 0 ? port_ : config_.port) + "/";
}

// Builds an array of three key/value objects in fixed order: header, detail, date. The detail is
// duplicated because the caller keeps ownership of its tree, and a null detail becomes an empty
// object.
std::string GameServer::envelope(int header, const cJSON* detail, int64_t now) const {
    Json root = makeArray();
    Json headerItem = makeObject();
    put(headerItem.get(), "key", "header");
    cJSON_AddNumberToObject(headerItem.get(), "value", header);
    append(root.get(), std::move(headerItem));
    Json detailItem = makeObject();
    put(detailItem.get(), "key", "detail");
    put(detailItem.get(), "value", Json(detail ? cJSON_Duplicate(detail, true) : cJSON_CreateObject()));
    append(root.get(), std::move(detailItem));
    Json dateItem = makeObject();
    put(dateItem.get(), "key", "date");
    put(dateItem.get(), "value", clock_.dateText(now));
    append(root.get(), std::move(dateItem));
    return printCompact(root.get());
}

// Also writes the refusal to the log, so call it only for an answer that is really given. The code
// travels in the envelope's header; callers send it with HTTP status 200.
std::string GameServer::errorAnswer(int header, const std::string& path, const std::string& why,
                                    int64_t now) const {
    logLine("refused " + path + " with " + std::to_string(header) + ": " + why);
    Json detail = makeObject();
    put(detail.get(), "message", why);
    return envelope(header, detail.get(), now);
}

namespace {

// Requests taken into one commit at most; more wait for the next.
constexpr std::size_t kMaxBatch = 512;
// Runs of a batch that conflicts with another process before its requests are refused.
constexpr int kMaxAttempts = 20;

} // namespace

// Blocks until postAsync has delivered the answer, which is why the callback may refer to these
// locals. Do not call it from the writer thread or while holding lock_: the queued job could then
// never run.
Answer GameServer::handlePost(const std::string& path, const std::string& body, const std::string& peer) {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<Answer> answer;
    postAsync(path, body, peer, [&](Answer given) {
        // Notifying under the lock keeps the waiting thread from returning and destroying the
        // condition variable while notify_one still uses it.
        std::lock_guard<std::mutex> guard(mutex);
        answer = std::move(given);
        ready.notify_one();
    });
    std::unique_lock<std::mutex> guard(mutex);
    ready.wait(guard, [&] { return answer.has_value(); });
    return std::move(*answer);
}

// Calls done once for every request, either on this thread for refusals and admin commands or
// later on the writer thread. The cheap checks on size and text come before parsing.
void GameServer::postAsync(const std::string& rawPath, const std::string& body, const std::string& peer,
                           Done done) {
    const std::string path = trimPath(rawPath);
    const int64_t now = clock_.now();
    auto answerNow = [&](std::string text) { done(Answer{200, "application/json", std::move(text)}); };
    // A body of exactly maxBodyBytes is still accepted.
    if (body.size() > config_.maxBodyBytes)
        return answerNow(
            errorAnswer(kBodyTooLarge, path, "body of " + std::to_string(body.size()) + " bytes", now));
    if (std::string why = checkRequestText(body); !why.empty())
        return answerNow(errorAnswer(kBadRequest, path, why, now));
    Json request(cJSON_ParseWithLength(body.data(), body.size()));
    if (!request || !cJSON_IsObject(request.get()))
        return answerNow(
            errorAnswer(kBadRequest, path, request ? "body is not a JSON object" : "malformed JSON", now));
    // Handled before the maintenance check, so the command that ends maintenance gets through
    // while it is on. The rfind with position 0 tests for a prefix.
    if (path.rfind("admin4/", 0) == 0) {
        if (!isLoopbackAddress(peer))
            return answerNow(errorAnswer(kForbidden, path, "admin path from " + peer, now));
        return done(admin(path, request.get()));
    }
    Job job;
    {
        std::lock_guard<std::mutex> guard(maintenanceLock_);
        // Flag and note are copied together and travel with the job, so runJob decides by the
        // state this request was admitted under.
        job.maintenance = maintenance_;
        job.note = maintenanceNote_;
    }
    if (job.maintenance && path != kPurchasePath) {
        Json detail = makeArray();
        Json first = makeObject();
        put(first.get(), "note", job.note);
        append(detail.get(), std::move(first));
        return answerNow(envelope(kMaintenance, detail.get(), now));
    }
    auto route = routes_.find(path);
    if (route == routes_.end())
        return answerNow(errorAnswer(kUnknownPath, path, "unknown path", now));
    job.path = path;
    job.request = std::move(request);
    job.route = &route->second;
    // From here on done is empty and answerNow, which refers to it, must not be used; the last
    // line therefore answers through job.done.
    job.done = std::move(done);
    {
        std::lock_guard<std::mutex> guard(queueLock_);
        if (!stopping_) {
            queue_.push_back(std::move(job));
            queued_.notify_one();
            return;
        }
    }
    // Reached only when the server is stopping. The queue's lock has been released by then, so the
    // callback does not run under it.
    job.done(Answer{200, "application/json", errorAnswer(kServerError, path, "server stopping", now)});
}

// The one consumer of the queue. Requests that arrive while a batch runs pile up and form the next
// one, so many of them can share a single commit under load.
void GameServer::writeLoop() {
    std::unique_lock<std::mutex> guard(queueLock_);
    for (;;) {
        queued_.wait(guard, [&] { return stopping_ || !queue_.empty(); });
        // The wait ends on stopping_ or on a job, so an empty queue here means stopping; while
        // jobs remain, the loop goes on even during shutdown.
        if (queue_.empty())
            return; // stopping, and every queued request was answered
        std::vector<Job> batch;
        // With 600 jobs waiting, this takes 512 and leaves 88 for the next round.
        while (!queue_.empty() && batch.size() < kMaxBatch) {
            batch.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        // Unlocked while the batch runs, so that other threads can go on queueing.
        guard.unlock();
        runBatch(batch);
        // Only after runBatch has returned: a client is not told of success before the commit.
        for (auto& job : batch)
            job.done(std::move(job.answer));
        guard.lock();
    }
}

// Either commits the whole batch or replaces all its answers with an error. The jobs keep their
// parsed requests, so a repeated run starts from the same input and overwrites the answers of the
// run before.
void GameServer::runBatch(std::vector<Job>& batch) {
    std::lock_guard<std::mutex> guard(lock_);
    std::string failure;
    // A conflict with another server process on the same database runs the batch again; nothing
    // of it was answered yet.
    for (int attempt = 1;; ++attempt) {
        try {
            db_.begin();
            // Loaded inside the transaction and on every attempt, so a repeated run sees what the
            // other process changed.
            if (db_.shared())
                loadSharedState();
            for (auto& job : batch) {
                runJob(job);
                // An I/O error, a full disk or no memory may roll the whole transaction back.
                if (!db_.inTransaction())
                    throw DatabaseError("the transaction was rolled back");
            }
            db_.prepare("COMMIT").run();
            return;
        } catch (const DatabaseError& error) {
            failure = error.what();
            rollBack();
            // Only errors marked for retry lead to another run, and the twentieth failure ends the
            // loop.
            if (!error.retry || attempt >= kMaxAttempts)
                break;
        }
    }
    // Nothing of the batch is kept: every request in it, accepted or not, is told so. A lost
    // connection is opened again for the next batch.
    try {
        db_.recover();
    } catch (const DatabaseError&) {
    }
    // Overwrites answers that runJob may already have filled in, since the changes they report
    // were not kept.
    for (auto& job : batch)
        job.answer = job.page
                         ? Answer{500, "text/plain", "server error\n"}
                         : Answer{200, "application/json",
                                  errorAnswer(kServerError, job.path, "database: " + failure, clock_.now())};
}

// Does nothing if the database has already ended the transaction itself. A failing rollback is
// swallowed so that runBatch can go on to decide about a retry.
void GameServer::rollBack() {
    if (db_.inTransaction()) {
        try {
            db_.execute("ROLLBACK");
        } catch (const DatabaseError&) {
        }
    }
}

// One request inside the batch's transaction, in a savepoint that keeps or drops its changes alone.
// DatabaseError when the savepoint itself fails: the batch cannot be trusted then.
void GameServer::runJob(Job& job) {
    const std::string& path = job.path;
    // Pages have neither a request body nor a route, so this branch must return before either is
    // used.
    if (job.page) {
        try {
            job.answer = renderPage(db_, path, baseUrl());
        } catch (const DatabaseError& error) {
            // Passed up so the whole batch runs again; other errors cost only this page its
            // answer.
            if (error.retry)
                throw;
            logLine("page " + path + " failed: " + error.what());
            job.answer = Answer{500, "text/plain", "server error\n"};
        } catch (const std::exception& error) {
            logLine("page " + path + " failed: " + error.what());
            job.answer = Answer{500, "text/plain", "server error\n"};
        }
        return;
    }
    const int64_t now = clock_.now();
    bool keep = false;
    // Opened before the handler runs, so that one request's failure can be undone without touching
    // the others in the batch.
    db_.prepare("SAVEPOINT request").run();
    try {
        Call call(db_, config_, clock_, random_, job.request.get(), path, baseUrl());
        call.now = now;
        call.sharedSeed = sharedSeed_;
        (*job.route)(call);
        if (job.maintenance && path == kPurchasePath && call.header == kOk) {
            // The purchase is kept; the host's store (not the game's pipeline) is told of the
            // maintenance next to the pearls granted, in the purchase answer's own dictionary.
            put(call.detail.get(), "note", job.note);
            call.header = kMaintenance;
            // The header is no longer kOk at this point, so without this flag the purchase would
            // be rolled back below.
            call.keepChanges = true;
        }
        // Handlers change the player in memory and the row is written here. keep is set after
        // savePlayer, so a failed save leads to the rollback.
        if (call.header == kOk || call.keepChanges) {
            if (call.self)
                savePlayer(db_, *call.self);
            keep = true;
        } else {
            std::string why;
            if (const cJSON* message = cJSON_GetObjectItem(call.detail.get(), "message");
                cJSON_IsString(message))
                why = message->valuestring;
            logLine("answered " + path + " with " + std::to_string(call.header) +
                    (why.empty() ? "" : ": " + why));
        }
        if (config_.verbose)
            logLine("POST " + path + " -> " + std::to_string(call.header));
        job.answer.body = envelope(call.header, call.detail.get(), call.now);
    } catch (const RequestError& error) {
        // keep is still false if the handler threw, so whatever it wrote is undone below.
        job.answer.body = errorAnswer(error.code, path, error.what(), now);
    } catch (const DatabaseError& error) {
        if (error.retry)
            throw; // the whole batch runs again
        job.answer.body = errorAnswer(kServerError, path, std::string("database: ") + error.what(), now);
    } catch (const std::exception& error) {
        job.answer.body = errorAnswer(kServerError, path, error.what(), now);
    }
    if (keep) {
        db_.prepare("RELEASE request").run();
        return;
    }
    // Rolling back to a savepoint leaves it open, so it must be released too, or one would stay on
    // the stack for each refused request.
    db_.prepare("ROLLBACK TO request").run();
    db_.prepare("RELEASE request").run();
}

// Runs on the caller's thread, outside the queue, so each branch that writes takes lock_ itself,
// directly or through storeSharedState, and waits for a running batch to finish.
Answer GameServer::admin(const std::string& path, const cJSON* body) {
    Params params(body);
    Json detail = makeObject();
    try {
        if (path == "admin4/clock/") {
            // Without "advance" the call only reports the offset and the time.
            if (params.has("advance")) {
                const int64_t seconds = params.integer("advance");
                if (db_.shared()) {
                    std::lock_guard<std::mutex> guard(lock_);
                    Transaction transaction(db_);
                    // The sum is made in the database, so steps from two processes add up: an
                    // offset of 3600 advanced by 60 becomes 3660, even if this process had not yet
                    // seen the 3600.
                    db_.prepare("UPDATE server_state SET value = CAST(CAST(value AS BIGINT) + ? AS TEXT) "
                                "WHERE name = 'clock_offset'")
                        .with(seconds)
                        .run();
                    loadSharedState();
                    transaction.commit();
                } else {
                    clock_.advance(seconds);
                }
            }
            put(detail.get(), "offset", clock_.offset());
            put(detail.get(), "now", clock_.now());
        } else if (path == "admin4/maintenance/") {
            setMaintenance(params.integer("on") != 0, params.text("note", ""));
            if (db_.shared()) {
                // Copied out in a block of its own so that maintenanceLock_ is free again before
                // storeSharedState takes lock_; holding both in this order could deadlock with a
                // batch.
                std::string on, note;
                {
                    std::lock_guard<std::mutex> guard(maintenanceLock_);
                    on = maintenance_ ? "1" : "0";
                    note = maintenanceNote_;
                }
                storeSharedState("maintenance", on);
                storeSharedState("maintenance_note", note);
            }
            std::lock_guard<std::mutex> guard(maintenanceLock_);
            put(detail.get(), "on", maintenance_ ? 1 : 0);
            put(detail.get(), "note", maintenanceNote_);
        } else if (path == "admin4/event/") {
            // A new event from its first to its last day, both "YYYY-MM-DD" in server time.
            const std::string name = params.text("name");
            const int64_t start = clock_.parseDate(params.text("start_date"));
            const int64_t lastDay = clock_.parseDate(params.text("end_date"));
            // Testing lastDay against start also catches a negative lastDay, because start is
            // known not to be negative by then.
            if (name.empty() || start < 0 || lastDay < start)
                throw RequestError(kBadRequest,
                                   "an event needs a name and start_date <= end_date (YYYY-MM-DD)");
            std::lock_guard<std::mutex> guard(lock_);
            Transaction transaction(db_);
            // The stored end is exclusive, one day after the start of the last day: an event with
            // equal first and last day lasts 86400 seconds. eventRecord subtracts a second to show
            // the last day again.
            db_.prepare("INSERT INTO events (name, start_at, end_at) VALUES (?, ?, ?)")
                .with(name, start, lastDay + 86400)
                .run();
            // Read while lock_ is still held, so no other insert on this connection can come in
            // between.
            put(detail.get(), "id", db_.lastInsertId());
            transaction.commit();
        } else {
            return Answer{200, "application/json",
                          errorAnswer(kUnknownPath, path, "unknown admin path", clock_.now())};
        }
    } catch (const RequestError& error) {
        return Answer{200, "application/json", errorAnswer(error.code, path, error.what(), clock_.now())};
    } catch (const DatabaseError& error) {
        return Answer{200, "application/json", errorAnswer(kServerError, path, error.what(), clock_.now())};
    }
    // Only successful commands get here; the refusals above return early and are logged by
    // errorAnswer.
    logLine(path + " " + printCompact(detail.get()));
    return Answer{200, "application/json", envelope(kOk, detail.get(), clock_.now())};
}

// Pages read the database too: they wait their turn in the writer's queue, never holding an I/O
// thread while a group commits.
void GameServer::getAsync(const std::string& rawPath, Done done) {
    Job job;
    job.path = trimPath(rawPath);
    job.page = true;
    job.done = std::move(done);
    {
        std::lock_guard<std::mutex> guard(queueLock_);
        if (!stopping_) {
            queue_.push_back(std::move(job));
            queued_.notify_one();
            return;
        }
    }
    // Pages carry a real HTTP status, unlike the API answers, which report errors inside the
    // envelope.
    job.done(Answer{503, "text/plain", "server stopping\n"});
}

// Holds lock_ while work runs, so work must not call anything that takes it again, such as
// withDatabase itself, nor wait for a queued request. Changes count only if work returns without
// throwing, as the commit comes after it.
void GameServer::withDatabase(const std::function<void(Database&)>& work) {
    std::lock_guard<std::mutex> guard(lock_);
    Transaction transaction(db_);
    work(db_);
    transaction.commit();
}

// Returns the bound port, or -1 after logging the reason. The callbacks given to the front capture
// this, so the front must not outlive the server.
int GameServer::bind() {
    if (!config_.allowRemote && !isLoopbackAddress(config_.host)) {
        logLine("refusing to listen on " + config_.host + ": not a loopback address (use --allow-remote)");
        return -1;
    }
    HttpLimits limits;
    limits.maxBodyBytes = config_.maxBodyBytes;
    limits.headerSeconds = config_.headerSeconds;
    limits.bodySeconds = config_.bodySeconds;
    limits.idleSeconds = config_.idleSeconds;
    limits.backlog = config_.backlog;
    limits.threads = config_.threads;
    http_ = std::make_unique<HttpFront>(
        limits,
        [this](const std::string& path, std::string body, const std::string& peer, HttpFront::Reply reply) {
            postAsync(path, body, peer, std::move(reply));
        },
        [this](const std::string& path, HttpFront::Reply reply) { getAsync(path, std::move(reply)); },
        [this](const std::string& path, std::size_t announced) {
            // Gets only the announced size, so an oversized upload is refused with the same error
            // code that postAsync uses.
            return Answer{200, "application/json",
                          errorAnswer(kBodyTooLarge, trimPath(path),
                                      "body of " + std::to_string(announced) + " bytes", clock_.now())};
        });
    std::string error;
    port_ = http_->bind(config_.host, config_.port, error);
    if (port_ <= 0) {
        logLine(error);
        port_ = -1;
    }
    return port_;
}

// Does nothing unless bind succeeded before.
void GameServer::serve() {
    if (http_ && port_ > 0)
        http_->run();
}

// Binds on the caller's thread, so a port that cannot be opened is reported as an exception here
// and not lost in the new thread.
void GameServer::start() {
    if (bind() <= 0)
        throw std::runtime_error("cannot listen on " + config_.host + ":" + std::to_string(config_.port));
    thread_ = std::thread([this] { serve(); });
}

// Stops only the HTTP side; the writer keeps answering queued work until the destructor ends it.
// The joinable test lets the destructor call this again after an explicit stop. It must not run on
// thread_ itself, which cannot join itself.
void GameServer::stop() {
    if (http_)
        http_->stop();
    if (thread_.joinable())
        thread_.join();
}

} // namespace tk::server
