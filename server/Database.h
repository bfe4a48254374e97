#pragma once
// A small RAII layer over SQLite: one connection, prepared statements cached by their SQL text
// (every value goes in through a bound parameter, never through the text), transactions, and the
// versioned schema (Database::migrate).

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace tk::server {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One prepared statement, owned by the database's cache. Used through a Query.
class Statement {
public:
    explicit Statement(sqlite3_stmt* handle) : handle_(handle) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    sqlite3_stmt* handle() const { return handle_; }
    bool inUse = false;  // a Query holds it

private:
    sqlite3_stmt* handle_;
};

// A prepared statement while it is used: bind, step, read columns. It resets the statement when it
// goes out of scope, so no statement left half-read keeps a read transaction open (which would hold
// back every checkpoint of the write-ahead log for as long as the connection lives).
class Query {
public:
    Query(Statement& statement, std::unique_ptr<Statement> own = {});
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query();

    // Binding starts over after each reset; indexes are 1-based as in SQLite.
    Query& bind(int index, int64_t value);
    Query& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
    Query& bind(int index, const std::string& value);
    Query& bind(int index, const char* value) { return bind(index, std::string(value)); }
    Query& bindNull(int index);

    // Binds every argument in order, from index 1.
    template <typename... Args>
    Query& with(const Args&... args)
    {
        int index = 1;
        (bind(index++, args), ...);
        return *this;
    }

    bool step();  // true while a row is there
    void run();   // steps to the end, for statements without rows
    void reset();

    int64_t integer(int column) const { return sqlite3_column_int64(handle_, column); }
    std::string text(int column) const;
    bool isNull(int column) const { return sqlite3_column_type(handle_, column) == SQLITE_NULL; }

private:
    Statement& statement_;
    std::unique_ptr<Statement> own_;  // a second copy, when the cached one was in use
    sqlite3_stmt* handle_;
};

class Database {
public:
    explicit Database(const std::string& path);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // A cached statement, ready for binding; reset again when the query goes out of scope. A
    // statement already in use by another query is prepared afresh for this one.
    Query prepare(const std::string& sql);
    void execute(const std::string& sql);  // one or more statements without parameters or rows
    int64_t lastInsertId() const { return sqlite3_last_insert_rowid(handle_); }
    int changes() const { return sqlite3_changes(handle_); }
    sqlite3* handle() const { return handle_; }

    // Brings the schema to the newest version; returns the version now in force.
    int migrate();
    int schemaVersion();

private:
    sqlite3_stmt* compile(const std::string& sql);

    sqlite3* handle_ = nullptr;
    std::map<std::string, std::unique_ptr<Statement>> statements_;
};

// BEGIN IMMEDIATE on construction; ROLLBACK on destruction unless commit() ran.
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

}  // namespace tk::server
