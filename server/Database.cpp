#include "server/Database.h"

#include <vector>

namespace tk::server {

Statement::~Statement() { sqlite3_finalize(handle_); }

Query::Query(Statement& statement, std::unique_ptr<Statement> own)
    : statement_(statement), own_(std::move(own)), handle_(statement.handle())
{
    if (!own_)
        statement_.inUse = true;
}

Query::~Query()
{
    reset();
    if (!own_)
        statement_.inUse = false;
}

Query& Query::bind(int index, int64_t value)
{
    sqlite3_bind_int64(handle_, index, value);
    return *this;
}

Query& Query::bind(int index, const std::string& value)
{
    sqlite3_bind_text(handle_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
}

Query& Query::bindNull(int index)
{
    sqlite3_bind_null(handle_, index);
    return *this;
}

bool Query::step()
{
    int rc = sqlite3_step(handle_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    std::string message = sqlite3_errmsg(sqlite3_db_handle(handle_));
    sqlite3_reset(handle_);
    throw DatabaseError(message);
}

void Query::run()
{
    while (step()) {
    }
}

void Query::reset()
{
    sqlite3_reset(handle_);
    sqlite3_clear_bindings(handle_);
}

std::string Query::text(int column) const
{
    auto* data = reinterpret_cast<const char*>(sqlite3_column_text(handle_, column));
    return data ? std::string(data, sqlite3_column_bytes(handle_, column)) : std::string();
}

Database::Database(const std::string& path)
{
    if (sqlite3_open_v2(path.c_str(), &handle_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = handle_ ? sqlite3_errmsg(handle_) : "out of memory";
        sqlite3_close(handle_);
        handle_ = nullptr;
        throw DatabaseError("cannot open " + path + ": " + message);
    }
    sqlite3_busy_timeout(handle_, 5000);
    execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
}

Database::~Database()
{
    statements_.clear();
    sqlite3_close(handle_);
}

sqlite3_stmt* Database::compile(const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK)
        throw DatabaseError(std::string(sqlite3_errmsg(handle_)) + " in: " + sql);
    return statement;
}

Query Database::prepare(const std::string& sql)
{
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        auto& slot = statements_[sql];
        slot = std::make_unique<Statement>(compile(sql));
        return Query(*slot);
    }
    if (found->second->inUse) {
        auto own = std::make_unique<Statement>(compile(sql));
        Statement& statement = *own;
        return Query(statement, std::move(own));
    }
    return Query(*found->second);
}

void Database::execute(const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw DatabaseError(message);
    }
}

int Database::schemaVersion()
{
    auto statement = prepare("PRAGMA user_version");
    return statement.step() ? static_cast<int>(statement.integer(0)) : 0;
}

Transaction::Transaction(Database& db) : db_(db) { db_.execute("BEGIN IMMEDIATE"); }

Transaction::~Transaction()
{
    if (!done_) {
        try {
            db_.execute("ROLLBACK");
        } catch (const DatabaseError&) {
            // A failed rollback leaves SQLite to roll back on its own when the connection closes.
        }
    }
}

void Transaction::commit()
{
    db_.execute("COMMIT");
    done_ = true;
}

}  // namespace tk::server
