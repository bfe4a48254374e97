// The engine for more than one machine: PostgreSQL through libpq. Statements written with "?"
// are sent with $1, $2, ... as server-side prepared statements, values as text (the server infers
// their types from where they stand). Writing transactions are serializable: two server processes
// that change the same rows conflict, and the loser is told to run its transaction again
// (DatabaseError::retry), so no update is lost without a lock around the whole process.

#include <libpq-fe.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <vector>

#include "server/Database.h"

namespace tk::server {

namespace {

// "?" outside quoted text becomes $1, $2, ...
std::string numberedParameters(const std::string& sql) {
    // Copies character by character, numbering the marks from left to right: "a = ? AND b = '?'"
    // becomes "a = $1 AND b = '?'".
    std::string out;
    int next = 1;
    bool quoted = false;
    for (char c : sql) {
        // A doubled quote inside a literal flips the flag twice, so 'it''s ?' still counts as one
        // quoted piece.
        if (c == '\'')
            quoted = !quoted;
        if (c == '?' && !quoted)
            out += "$" + std::to_string(next++);
        else
            out += c;
    }
    return out;
}

// Takes over the result and frees it, so the caller must not touch it afterwards. A null result
// carries no SQLSTATE: the text then comes from the connection and the error is not marked for
// retry.
[[noreturn]] void fail(PGconn* connection, PGresult* result, const std::string& context) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    // 40001 serialization failure, 40P01 deadlock: the transaction may run again.
    const bool retry = state && (std::string(state) == "40001" || std::string(state) == "40P01");
    // Cleared only now because the SQLSTATE pointer refers to memory inside the result; the
    // message is already a copy.
    if (result)
        PQclear(result);
    throw DatabaseError(message + (context.empty() ? "" : " in: " + context), retry);
}

class PostgresEngine;

// One named prepared statement plus the values for its next run. Binding only stores text; the
// first step() sends it, further steps walk the rows already received, and reset() makes the
// object ready for another run.
class PostgresStatement : public Statement {
public:
    PostgresStatement(PostgresEngine& engine, std::string name, int parameters)
        : engine_(engine), name_(std::move(name)), values_(static_cast<size_t>(parameters)) {}
    ~PostgresStatement() override;

    void bind(int index, int64_t value) override { slot(index) = std::to_string(value); }
    void bind(int index, const std::string& value) override { slot(index) = value; }
    // An empty optional is sent as SQL NULL, which keeps it distinct from a bound empty string.
    void bindNull(int index) override { slot(index).reset(); }
    bool step() override;
    // Forgets the bound values along with the rows, so each run after a reset must bind again; a
    // parameter left out goes as NULL.
    void reset() override {
        if (result_)
            PQclear(result_);
        result_ = nullptr;
        row_ = -1;
        for (auto& value : values_)
            value.reset();
    }
    int64_t integer(int column) const override {
        // Valid only after step() has returned true, since row_ is -1 before that.
        const char* text = PQgetvalue(result_, row_, column);
        if (text[0] == 't' && text[1] == 0)
            return 1; // a boolean
        // False arrives as "f" and SQL NULL as an empty text; neither holds digits, so both read
        // as 0. Use isNull() to tell NULL from a stored zero.
        return std::strtoll(text, nullptr, 10);
    }
    std::string text(int column) const override {
        return std::string(PQgetvalue(result_, row_, column),
                           static_cast<size_t>(PQgetlength(result_, row_, column)));
    }
    bool isNull(int column) const override { return PQgetisnull(result_, row_, column) != 0; }

private:
    // Parameters count from 1, the vector from 0: with two parameters, 1 and 2 are accepted while
    // 0 and 3 throw.
    std::optional<std::string>& slot(int index) {
        if (index < 1 || static_cast<size_t>(index) > values_.size())
            throw DatabaseError("no parameter " + std::to_string(index));
        return values_[static_cast<size_t>(index - 1)];
    }

    // Must outlive the statement, whose destructor still uses the engine's connection.
    PostgresEngine& engine_;
    std::string name_;
    std::vector<std::optional<std::string>> values_;
    PGresult* result_ = nullptr;
    int row_ = -1;
};

class PostgresEngine : public Engine {
public:
    explicit PostgresEngine(const std::string& url) : connection_(PQconnectdb(url.c_str())) {
        if (!connection_ || PQstatus(connection_) != CONNECTION_OK) {
            std::string message = connection_ ? PQerrorMessage(connection_) : "out of memory";
            while (!message.empty() && message.back() == '\n')
                message.pop_back();
            // libpq hands back a connection object even when connecting failed, and it must be
            // released here because the destructor does not run for a constructor that throws. The
            // message was copied first.
            PQfinish(connection_);
            connection_ = nullptr;
            throw DatabaseError("cannot connect to PostgreSQL: " + message);
        }
        // Keeps notices away, such as the one CREATE TABLE IF NOT EXISTS gives for a table that is
        // already there.
        execute("SET client_min_messages = warning");
    }
    ~PostgresEngine() override { PQfinish(connection_); }

    PGconn* connection() { return connection_; }
    void counted(PGresult* result) {
        // libpq gives the row count as text, "3" for an update of three rows, and an empty text
        // for commands without a count, which becomes 0.
        const char* tuples = PQcmdTuples(result);
        changes_ = tuples && *tuples ? std::atoi(tuples) : 0;
    }

    std::unique_ptr<Statement> compile(const std::string& sql) override {
        const std::string text = numberedParameters(sql);
        // The counter only grows, so a name is not used twice by one engine, even across a
        // reconnect.
        const std::string name = "s" + std::to_string(++statements_);
        int parameters = 0;
        for (size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + 1))
            ++parameters;
        lost_ = false; // statements of the old session are all dropped before the first new one
        PGresult* result = PQprepare(connection_, name.c_str(), text.c_str(), 0, nullptr);
        if (!result || PQresultStatus(result) != PGRES_COMMAND_OK)
            fail(connection_, result, sql);
        PQclear(result);
        return std::make_unique<PostgresStatement>(*this, name, parameters);
    }

    // PQexec accepts several commands separated by semicolons, which whole migration scripts need;
    // a prepared statement can hold only one.
    void execute(const std::string& sql) override {
        PGresult* result = PQexec(connection_, sql.c_str());
        const auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        // The error quotes at most 200 characters, so a failing script does not fill the message.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            fail(connection_, result, sql.size() > 200 ? sql.substr(0, 200) + "..." : sql);
        PQclear(result);
    }

    int64_t lastInsertId() override {
        // lastval() is the latest sequence value drawn in this session, whatever the table. Read
        // it straight after the insert; it fails if the session has drawn none yet.
        PGresult* result = PQexec(connection_, "SELECT lastval()");
        if (!result || PQresultStatus(result) != PGRES_TUPLES_OK)
            fail(connection_, result, "SELECT lastval()");
        const int64_t id = std::strtoll(PQgetvalue(result, 0, 0), nullptr, 10);
        PQclear(result);
        return id;
    }

    int changes() override { return changes_; }
    // A transaction that failed but was not rolled back counts as open too, since it still has to
    // be ended.
    bool inTransaction() override { return PQtransactionStatus(connection_) != PQTRANS_IDLE; }
    std::string beginSql() const override { return "BEGIN ISOLATION LEVEL SERIALIZABLE"; }
    bool shared() const override { return true; }

    int schemaVersion() override {
        execute("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
        PGresult* result = PQexec(connection_, "SELECT version FROM schema_version");
        if (!result || PQresultStatus(result) != PGRES_TUPLES_OK)
            fail(connection_, result, "SELECT version FROM schema_version");
        // A table without rows is a new database and counts as version 0.
        const int version = PQntuples(result) > 0 ? std::atoi(PQgetvalue(result, 0, 0)) : 0;
        PQclear(result);
        return version;
    }

    void setSchemaVersion(int version) override {
        // Delete and insert together keep the table at one row. Run both inside a transaction, or
        // a failure in between leaves no version at all.
        execute("DELETE FROM schema_version");
        execute("INSERT INTO schema_version (version) VALUES (" + std::to_string(version) + ")");
    }

    // SQLite's column types in PostgreSQL's words: 64-bit integers, identity keys.
    std::string schemaText(const std::string& sql) const override {
        // The longer phrase goes first: once INTEGER had turned into BIGINT, this pattern would no
        // longer match and the key columns would lose their numbering.
        std::string text = std::regex_replace(sql, std::regex("INTEGER PRIMARY KEY AUTOINCREMENT"),
                                              "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        return std::regex_replace(text, std::regex("\\bINTEGER\\b"), "BIGINT");
    }

    bool reconnect() override {
        if (PQstatus(connection_) == CONNECTION_OK)
            return false;
        PQreset(connection_);
        lost_ = true; // the old statements' names are gone with the old session
        return true;
    }
    bool lost() const { return lost_; }

    void lockSchema(bool on) override {
        // The advisory lock belongs to the session, not to a transaction: a commit or rollback
        // does not release it, and the unlock must come from the same connection.
        execute(on ? "SELECT pg_advisory_lock(7460271)" : "SELECT pg_advisory_unlock(7460271)");
    }

private:
    PGconn* connection_;
    int statements_ = 0;
    int changes_ = 0;
    bool lost_ = false;
};

PostgresStatement::~PostgresStatement() {
    reset();
    if (engine_.lost())
        return;
    // The prepared statement lives as long as the connection; deallocating is a round trip the
    // connection's end makes unnecessary, except for copies made while the cached one was in use.
    PGresult* result = PQexec(engine_.connection(), ("DEALLOCATE " + name_).c_str());
    if (result)
        PQclear(result);
}

bool PostgresStatement::step() {
    // Only the first call after a reset runs the statement.
    if (!result_) {
        // These pointers lead into values_, which must stay unchanged until the call below
        // returns.
        std::vector<const char*> values;
        for (const auto& value : values_)
            values.push_back(value ? value->c_str() : nullptr);
        // No lengths are passed because text parameters end at their null byte; the last 0 asks
        // for results as text, which integer() and text() rely on.
        result_ = PQexecPrepared(engine_.connection(), name_.c_str(), static_cast<int>(values.size()),
                                 values.data(), nullptr, nullptr, 0);
        const auto status = result_ ? PQresultStatus(result_) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            PGresult* failed = result_;
            // fail() frees the result, so the member is emptied first; otherwise the next reset()
            // would free it again.
            result_ = nullptr;
            fail(engine_.connection(), failed, name_);
        }
        engine_.counted(result_);
    }
    // With one row the first call gives 0 < 1, true, and the second 1 < 1, false. An insert
    // without returned rows gives false at once, though it has run.
    return ++row_ < PQntuples(result_);
}

} // namespace

std::unique_ptr<Engine> openPostgres(const std::string& url) {
    return std::make_unique<PostgresEngine>(url);
}

} // namespace tk::server
