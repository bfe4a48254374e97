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

class Statement {
public:
    explicit Statement(sqlite3_stmt* handle) : handle_(handle) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Binding starts over after each reset; indexes are 1-based as in SQLite.
    Statement& bind(int index, int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
    Statement& bind(int index, const std::string& value);
    Statement& bind(int index, const char* value) { return bind(index, std::string(value)); }
    Statement& bindNull(int index);

    // Binds every argument in order, from index 1.
    template <typename... Args>
    Statement& with(const Args&... args)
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
    sqlite3_stmt* handle_;
};

class Database {
public:
    explicit Database(const std::string& path);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // A cached statement, reset and ready for binding. Valid until the next call with the same SQL.
    Statement& prepare(const std::string& sql);
    void execute(const std::string& sql);  // one or more statements without parameters or rows
    int64_t lastInsertId() const { return sqlite3_last_insert_rowid(handle_); }
    int changes() const { return sqlite3_changes(handle_); }

    // Brings the schema to the newest version; returns the version now in force.
    int migrate();
    int schemaVersion();

private:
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
