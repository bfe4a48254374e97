// The embedded engine: one SQLite file in WAL mode, every commit flushed (synchronous=FULL).

#include <sqlite3.h>

#include "server/Database.h"

namespace tk::server {

namespace {

// Owns one prepared statement handed over by SqliteEngine::compile and finalizes it on
// destruction. Parameter indexes start at 1, result columns at 0, as SQLite counts them.
class SqliteStatement : public Statement {
public:
    explicit SqliteStatement(sqlite3_stmt* handle) : handle_(handle) {}
    ~SqliteStatement() override { sqlite3_finalize(handle_); }

    void bind(int index, int64_t value) override { sqlite3_bind_int64(handle_, index, value); }
    void bind(int index, const std::string& value) override {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's string may be gone
        // before step runs.
        sqlite3_bind_text(handle_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    void bindNull(int index) override { sqlite3_bind_null(handle_, index); }

    // True while a row is ready to read, false once the statement has run to its end. Any other
    // result, a busy database included, becomes a DatabaseError.
    bool step() override {
        int rc = sqlite3_step(handle_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // Copied before sqlite3_reset, since a later SQLite call may overwrite the connection's
        // message.
        std::string message = sqlite3_errmsg(sqlite3_db_handle(handle_));
        sqlite3_reset(handle_);
        throw DatabaseError(message);
    }

    // sqlite3_reset alone keeps the old bindings. Clearing them makes a parameter that is not
    // bound again NULL instead of the last run's value.
    void reset() override {
        sqlite3_reset(handle_);
        sqlite3_clear_bindings(handle_);
    }

    int64_t integer(int column) const override { return sqlite3_column_int64(handle_, column); }
    std::string text(int column) const override {
        // sqlite3_column_text comes first because it may convert the value to UTF-8, and
        // sqlite3_column_bytes then measures that form. NULL becomes an empty string, so isNull is
        // needed to tell the two apart.
        auto* data = reinterpret_cast<const char*>(sqlite3_column_text(handle_, column));
        return data ? std::string(data, static_cast<size_t>(sqlite3_column_bytes(handle_, column)))
                    : std::string();
    }
    bool isNull(int column) const override { return sqlite3_column_type(handle_, column) == SQLITE_NULL; }

private:
    sqlite3_stmt* handle_;
};

class SqliteEngine : public Engine {
public:
    explicit SqliteEngine(const std::string& path) {
        // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use
        // this engine at the same time.
        if (sqlite3_open_v2(path.c_str(), &handle_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open usually still yields a handle, which holds the message and has to be
            // closed; it is null when SQLite could not allocate it.
            std::string message = handle_ ? sqlite3_errmsg(handle_) : "out of memory";
            sqlite3_close(handle_);
            handle_ = nullptr;
            throw DatabaseError("cannot open " + path + ": " + message);
        }
        sqlite3_busy_timeout(handle_, 5000);
        // An answered save is on disk: FULL flushes the log at every commit (the server commits
        // its requests in groups, so one flush serves many).
        execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    }
    // sqlite3_close refuses while statements are unfinalized, so the compiled statements must be
    // destroyed before the engine.
    ~SqliteEngine() override { sqlite3_close(handle_); }

    std::unique_ptr<Statement> compile(const std::string& sql) override {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
            SQLITE_OK)
            throw DatabaseError(std::string(sqlite3_errmsg(handle_)) + " in: " + sql);
        return std::make_unique<SqliteStatement>(statement);
    }

    void execute(const std::string& sql) override {
        char* error = nullptr;
        if (sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw DatabaseError(message);
        }
    }

    int64_t lastInsertId() override { return sqlite3_last_insert_rowid(handle_); }
    int changes() override { return sqlite3_changes(handle_); }
    bool inTransaction() override { return !sqlite3_get_autocommit(handle_); }
    // IMMEDIATE takes the write lock at the start, so a transaction that reads first cannot fail
    // later when it turns to writing.
    std::string beginSql() const override { return "BEGIN IMMEDIATE"; }
    bool shared() const override { return false; }

    int schemaVersion() override {
        auto statement = compile("PRAGMA user_version");
        const int version = statement->step() ? static_cast<int>(statement->integer(0)) : 0;
        statement->reset();
        return version;
    }
    void setSchemaVersion(int version) override {
        execute("PRAGMA user_version = " + std::to_string(version));
    }

private:
    sqlite3* handle_ = nullptr;
};

} // namespace

std::unique_ptr<Engine> openSqlite(const std::string& path) {
    return std::make_unique<SqliteEngine>(path);
}

} // namespace tk::server
