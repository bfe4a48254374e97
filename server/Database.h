#pragma once
// The storage beneath the routes: one connection to one of two engines, SQLite (a file, the
// embedded default) or PostgreSQL (a "postgresql://" URL, shared by several server processes).
// Statements are written once, with "?" parameters, and prepared and cached by their text (every
// value goes in through a bound parameter, never through the text); queries reset their statement
// when they go out of scope; transactions; and the versioned schema (Database::migrate).

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace tk::server {

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const std::string& message, bool retry = false)
        : std::runtime_error(message), retry(retry) {}
    // A conflict with a concurrent transaction (serialization failure, deadlock): the whole
    // transaction may be run again.
    bool retry;
};

// One prepared statement of an engine. Used through a Query.
class Statement {
public:
    virtual ~Statement() = default;
    virtual void bind(int index, int64_t value) = 0;
    virtual void bind(int index, const std::string& value) = 0;
    virtual void bindNull(int index) = 0;
    virtual bool step() = 0;
    virtual void reset() = 0;
    virtual int64_t integer(int column) const = 0;
    virtual std::string text(int column) const = 0;
    virtual bool isNull(int column) const = 0;

    bool inUse = false; // a Query holds it
};

// A prepared statement while it is used: bind, step, read columns. It resets the statement when it
// goes out of scope, so no statement left half-read keeps a read transaction open (which would hold
// back every checkpoint of SQLite's write-ahead log for as long as the connection lives).
class Query {
public:
    Query(Statement& statement, std::unique_ptr<Statement> own = {});
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query();

    // Binding starts over after each reset; indexes are 1-based.
    Query& bind(int index, int64_t value) {
        statement_.bind(index, value);
        return *this;
    }
    Query& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
    Query& bind(int index, const std::string& value) {
        statement_.bind(index, value);
        return *this;
    }
    Query& bind(int index, const char* value) { return bind(index, std::string(value)); }
    Query& bindNull(int index) {
        statement_.bindNull(index);
        return *this;
    }

    // Binds every argument in order, from index 1.
    template <typename... Args> Query& with(const Args&... args) {
        int index = 1;
        (bind(index++, args), ...);
        return *this;
    }

    bool step() { return statement_.step(); } // true while a row is there
    void run()                                // steps to the end, for statements without rows
    {
        while (step()) {
        }
    }
    void reset() { statement_.reset(); }

    int64_t integer(int column) const { return statement_.integer(column); }
    std::string text(int column) const { return statement_.text(column); }
    bool isNull(int column) const { return statement_.isNull(column); }

private:
    Statement& statement_;
    std::unique_ptr<Statement> own_; // a second copy, when the cached one was in use
};

// What an engine provides.
class Engine {
public:
    virtual ~Engine() = default;
    virtual std::unique_ptr<Statement> compile(const std::string& sql) = 0;
    virtual void execute(const std::string& sql) = 0; // statements without parameters or rows
    virtual int64_t lastInsertId() = 0;
    virtual int changes() = 0;
    virtual bool inTransaction() = 0;
    virtual std::string beginSql() const = 0; // a transaction that writes
    virtual int schemaVersion() = 0;
    virtual void setSchemaVersion(int version) = 0;
    // The schema's text for this engine (the migrations are written for SQLite).
    virtual std::string schemaText(const std::string& sql) const { return sql; }
    virtual bool shared() const = 0; // several server processes may use the database at once
    // Holds off other processes migrating the same database (between the two calls).
    virtual void lockSchema(bool /*on*/) {}
    // After a failure: connects again when the connection was lost; true when it did (the
    // prepared statements are gone then).
    virtual bool reconnect() { return false; }
};

class Database {
public:
    // A file path opens SQLite; "postgresql://..." (or "postgres://...") opens PostgreSQL.
    explicit Database(const std::string& target);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // A cached statement, ready for binding; reset again when the query goes out of scope. A
    // statement already in use by another query is prepared afresh for this one.
    Query prepare(const std::string& sql);
    void execute(const std::string& sql) { engine_->execute(sql); }
    int64_t lastInsertId() { return engine_->lastInsertId(); }
    int changes() { return engine_->changes(); }
    bool inTransaction() { return engine_->inTransaction(); }
    // Starts a transaction that writes (BEGIN IMMEDIATE, or serializable on PostgreSQL).
    void begin() { engine_->execute(engine_->beginSql()); }
    bool shared() const { return engine_->shared(); }
    // After a failure: a lost connection (a database server restarted) is opened again.
    void recover() {
        if (engine_->reconnect())
            statements_.clear();
    }

    // Brings the schema to the newest version; returns the version now in force.
    int migrate();
    int schemaVersion() { return engine_->schemaVersion(); }

    static bool isPostgresUrl(const std::string& target);

private:
    std::unique_ptr<Engine> engine_;
    std::map<std::string, std::unique_ptr<Statement>> statements_;
};

// A writing transaction on construction; rolled back on destruction unless commit() ran.
class Transaction {
public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

std::unique_ptr<Engine> openSqlite(const std::string& path);
std::unique_ptr<Engine> openPostgres(const std::string& url);

} // namespace tk::server
