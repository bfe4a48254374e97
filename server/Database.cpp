/*
 * Hands out prepared statements and scopes transactions over whichever engine the target names. A
 * Query marks its cached statement as in use until destroyed, and prepare reads that mark to
 * choose between reusing it and compiling another.
 */
#include "server/Database.h"

namespace tk::server {

Query::Query(Statement& statement, std::unique_ptr<Statement> own)
    : statement_(statement), own_(std::move(own)) {
    if (!own_)
        statement_.inUse = true;
}

Query::~Query() {
    statement_.reset();
    if (!own_)
        statement_.inUse = false;
}

bool Database::isPostgresUrl(const std::string& target) {
    return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

Database::Database(const std::string& target)
    : engine_(isPostgresUrl(target) ? openPostgres(target) : openSqlite(target)) {}

Database::~Database() {
    // Releases the statements while the engine that compiled them still exists.
    statements_.clear();
}

Query Database::prepare(const std::string& sql) {
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        auto& slot = statements_[sql];
        slot = engine_->compile(sql);
        return Query(*slot);
    }
    // Running the same SQL inside a loop over its own rows would otherwise disturb the statement
    // being stepped.
    if (found->second->inUse) {
        auto own = engine_->compile(sql);
        Statement& statement = *own;
        return Query(statement, std::move(own));
    }
    return Query(*found->second);
}

Transaction::Transaction(Database& db) : db_(db) {
    db_.begin();
}

Transaction::~Transaction() {
    if (!done_ && db_.inTransaction()) {
        try {
            db_.execute("ROLLBACK");
        } catch (const DatabaseError&) {
            // A failed rollback leaves the engine to roll back on its own when the connection closes.
        }
    }
}

void Transaction::commit() {
    // If this throws, done_ stays false and the destructor rolls back any transaction still open.
    db_.execute("COMMIT");
    done_ = true;
}

} // namespace tk::server
