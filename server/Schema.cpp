// The versioned schema, one list for both engines (written for SQLite; PostgreSQL's engine adapts
// the column types). Each entry moves the database one version up inside one transaction and
// records the new version (SQLite's PRAGMA user_version, PostgreSQL's schema_version table); a database
// already at a version skips the entries below it. New versions are appended, never edited, since stored
// files rely on them.

#include "server/Database.h"

#include <vector>

namespace tk::server {

namespace {

// The position in the list is the version an entry starts from: entry 0 turns an empty database
// into version 1, and the last of the five leads to version 5. Inserting or reordering entries
// would shift these numbers and make existing databases skip or repeat a step. Texts may hold
// several statements, but must keep to wording that schemaText() can adapt, such as the exact
// phrase INTEGER PRIMARY KEY AUTOINCREMENT for numbered keys.
const std::vector<const char*> kMigrations = {
    // 1: players, the simulated social networks, plays, rankings, versus, messages, events, shop.
    R"sql(
CREATE TABLE players (
    uid INTEGER PRIMARY KEY AUTOINCREMENT,
    sns INTEGER NOT NULL DEFAULT 0,
    social_id TEXT,
    name TEXT NOT NULL DEFAULT '',
    nickname TEXT NOT NULL DEFAULT '',
    icon INTEGER NOT NULL DEFAULT 1,
    nn_flg INTEGER NOT NULL DEFAULT 0,
    tutorial_flg INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    last_login_at INTEGER NOT NULL DEFAULT 0,
    login_cnt INTEGER NOT NULL DEFAULT 0,
    last_bonus_day INTEGER NOT NULL DEFAULT -1,
    exp INTEGER NOT NULL DEFAULT 0,
    lv INTEGER NOT NULL DEFAULT 1,
    pearl INTEGER NOT NULL DEFAULT 0,
    milk INTEGER NOT NULL DEFAULT 5,
    reserve_milk INTEGER NOT NULL DEFAULT 0,
    milk_at INTEGER NOT NULL DEFAULT 0,
    best_score INTEGER NOT NULL DEFAULT 0,
    plays INTEGER NOT NULL DEFAULT 0,
    vs_results INTEGER NOT NULL DEFAULT 0,
    win INTEGER NOT NULL DEFAULT 0,
    lose INTEGER NOT NULL DEFAULT 0,
    draw INTEGER NOT NULL DEFAULT 0,
    streak INTEGER NOT NULL DEFAULT 0,
    max_streak INTEGER NOT NULL DEFAULT 0,
    rare_offer TEXT NOT NULL DEFAULT '',
    invited_by INTEGER NOT NULL DEFAULT 0,
    reviewed INTEGER NOT NULL DEFAULT 0,
    wall_post_day INTEGER NOT NULL DEFAULT -1,
    user_agent TEXT NOT NULL DEFAULT '',
    device_token TEXT NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX players_social ON players(sns, social_id) WHERE sns > 0;

CREATE TABLE identities (
    sns INTEGER NOT NULL,
    social_id TEXT NOT NULL,
    token TEXT NOT NULL,
    name TEXT NOT NULL,
    pic TEXT NOT NULL DEFAULT '',
    issued_at INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (sns, social_id)
);
CREATE TABLE friendships (
    sns INTEGER NOT NULL,
    a TEXT NOT NULL,
    b TEXT NOT NULL,
    PRIMARY KEY (sns, a, b)
);

CREATE TABLE weekly_scores (
    uid INTEGER NOT NULL,
    week INTEGER NOT NULL,
    score INTEGER NOT NULL,
    at INTEGER NOT NULL,
    PRIMARY KEY (uid, week)
);

CREATE TABLE plays (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    uid INTEGER NOT NULL,
    kind TEXT NOT NULL,
    vsid INTEGER NOT NULL DEFAULT -1,
    opponent_uid INTEGER NOT NULL DEFAULT 0,
    random_flg INTEGER NOT NULL DEFAULT 0,
    items TEXT NOT NULL DEFAULT '',
    rare TEXT NOT NULL DEFAULT '',
    state TEXT NOT NULL DEFAULT 'open',
    score INTEGER NOT NULL DEFAULT 0,
    used_items TEXT NOT NULL DEFAULT '',
    started_at INTEGER NOT NULL,
    ended_at INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX plays_open ON plays(uid, state);

CREATE TABLE matches (
    vsid INTEGER PRIMARY KEY AUTOINCREMENT,
    a_uid INTEGER NOT NULL,
    b_uid INTEGER NOT NULL,
    random_flg INTEGER NOT NULL DEFAULT 0,
    a1 INTEGER NOT NULL DEFAULT -1, a2 INTEGER NOT NULL DEFAULT -1, a3 INTEGER NOT NULL DEFAULT -1,
    b1 INTEGER NOT NULL DEFAULT -1, b2 INTEGER NOT NULL DEFAULT -1, b3 INTEGER NOT NULL DEFAULT -1,
    created_at INTEGER NOT NULL,
    moved_at INTEGER NOT NULL,
    finished_at INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX matches_a ON matches(a_uid);
CREATE INDEX matches_b ON matches(b_uid);

CREATE TABLE messages (
    mid INTEGER PRIMARY KEY AUTOINCREMENT,
    to_uid INTEGER NOT NULL,
    from_uid INTEGER NOT NULL,
    type INTEGER NOT NULL,
    kind TEXT NOT NULL,
    milk INTEGER NOT NULL DEFAULT 0,
    pearl INTEGER NOT NULL DEFAULT 0,
    note TEXT NOT NULL DEFAULT '',
    created_at INTEGER NOT NULL,
    opened_at INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX messages_inbox ON messages(to_uid, opened_at);

CREATE TABLE gifts (
    from_uid INTEGER NOT NULL,
    to_uid INTEGER NOT NULL,
    type INTEGER NOT NULL,
    at INTEGER NOT NULL,
    PRIMARY KEY (from_uid, to_uid, type)
);

CREATE TABLE events (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    start_at INTEGER NOT NULL,
    end_at INTEGER NOT NULL
);
CREATE TABLE event_points (
    event_id INTEGER NOT NULL,
    uid INTEGER NOT NULL,
    pt INTEGER NOT NULL,
    at INTEGER NOT NULL,
    PRIMARY KEY (event_id, uid)
);

CREATE TABLE brags (
    uid INTEGER NOT NULL,
    target TEXT NOT NULL,
    type TEXT NOT NULL,
    day INTEGER NOT NULL,
    value TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (uid, target, type, day)
);
CREATE TABLE invitations (
    uid INTEGER NOT NULL,
    target TEXT NOT NULL,
    at INTEGER NOT NULL,
    PRIMARY KEY (uid, target)
);

CREATE TABLE products (
    product_id TEXT PRIMARY KEY,
    item_name TEXT NOT NULL,
    qty INTEGER NOT NULL,
    omake_qty INTEGER NOT NULL DEFAULT 0,
    price TEXT NOT NULL,
    sort INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE purchases (
    receipt TEXT PRIMARY KEY,
    uid INTEGER NOT NULL,
    product_id TEXT NOT NULL,
    pearls INTEGER NOT NULL,
    at INTEGER NOT NULL
);

CREATE TABLE app_errors (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    uid INTEGER NOT NULL,
    path TEXT NOT NULL,
    code TEXT NOT NULL,
    message TEXT NOT NULL,
    at INTEGER NOT NULL
);
)sql",
    // 2: the products every server sells, seeded or not.
    R"sql(
INSERT INTO products (product_id, item_name, qty, omake_qty, price, sort) VALUES
    ('com.tumblekit.game.pearl10', '10 Pearls', 10, 0, '$0.99', 1),
    ('com.tumblekit.game.pearl55', '55 Pearls', 55, 10, '$4.99', 2),
    ('com.tumblekit.game.pearl120', '120 Pearls', 120, 20, '$9.99', 3),
    ('com.tumblekit.game.pearl390', '390 Pearls', 390, 30, '$29.99', 4);
)sql",
    // 3: the answer a saved single play was given, for a result resent after its answer was lost.
    R"sql(
ALTER TABLE plays ADD COLUMN answer TEXT NOT NULL DEFAULT '';
)sql",
    // 4: the Google+ tokens minted by refreshes, kept as SHA-256 hashes of the token.
    R"sql(
CREATE TABLE tokens (
    hash TEXT PRIMARY KEY,
    sns INTEGER NOT NULL,
    social_id TEXT NOT NULL,
    issued_at INTEGER NOT NULL
);
)sql",
    // 5: what several server processes on one database share: the clock's offset, maintenance.
    R"sql(
CREATE TABLE server_state (
    name TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
)sql",
};

} // namespace

// Climbs one version per round until the list is used up, then returns the version the database
// reports. A new database runs all five entries; one at version 3 runs only kMigrations[3] and
// kMigrations[4], which add tokens and server_state.
int Database::migrate() {
    // On PostgreSQL a second server process starting at the same time waits here. When it gets the
    // lock it reads the version the first one left and finds nothing more to do. The call stands
    // before the try block because a lock that was not obtained must not be released.
    engine_->lockSchema(true);
    try {
        for (;;) {
            // Each round has its own transaction, so finished steps stay when a later one fails:
            // if the entry for version 4 throws, the database remains at 3 and the next start
            // resumes there.
            Transaction transaction(*this);
            // Read again in every round, under the lock, instead of being counted in memory, so
            // the choice of entry rests on what the database has recorded.
            const int version = schemaVersion();
            // Also covers a database with a higher version than this list knows: it is left as it
            // is and its own number is returned. The break leaves the round without a commit, as
            // nothing was changed in it.
            if (version >= static_cast<int>(kMigrations.size()))
                break;
            // The text passes through the engine first, which on PostgreSQL turns INTEGER columns
            // into BIGINT and numbered keys into identity columns.
            execute(engine_->schemaText(kMigrations[version]));
            // Recorded in the same transaction as the change itself. If the two were committed
            // apart, a crash between them would make the next start run the entry again, and its
            // CREATE TABLE or ALTER TABLE would fail on what already exists.
            engine_->setSchemaVersion(version + 1);
            transaction.commit();
            // Statements kept from before were prepared against the older tables, so they are
            // dropped and prepared anew when next needed. This waits for the commit, so a step
            // that failed does not get here.
            statements_.clear();
        }
    } catch (...) {
        // The session's advisory lock outlives a failed transaction and would keep other servers
        // waiting, so it is released by hand. The transaction object belongs to the try block and
        // is already destroyed here, which matters because PostgreSQL refuses ordinary commands
        // inside a failed transaction until it is rolled back.
        engine_->lockSchema(false);
        // Passes the original error on, so the caller learns that the schema is not up to date.
        throw;
    }
    engine_->lockSchema(false);
    return schemaVersion();
}

} // namespace tk::server
