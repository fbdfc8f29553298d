/*
 * Wraps one SQLite handle: opens it, runs SQL on it and keeps prepared statements for reuse. A
 * query gets its cached statement from statement(), binds values in parameter order, steps with
 * next() and reads columns; the Statement's destructor then resets it for the next use. A failed
 * prepare, bind or step is logged at once and stays visible in ok(), so callers can chain binds
 * and check once at the end. The handle is opened without SQLite's own mutex, so only one thread
 * at a time may use a connection and its statements.
 */
#include "server/SqliteConnection.h"

#include "engine/core/Log.h"

namespace quillserver {

std::unique_ptr<SqliteConnection> SqliteConnection::open(const std::string& path) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        engine::log("SqliteConnection::open cannot open %s: %s", path.c_str(), db ? sqlite3_errmsg(db) : "no memory");
        // A failed open usually still yields a handle, which holds the message just logged, so it
        // is closed after the log line; closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
    std::unique_ptr<SqliteConnection> connection(new SqliteConnection(db));
    // Replaces SQLite's own automatic checkpoint, which would run inside a commit.
    // (The wal_autocheckpoint pragma would put that one back in its place.)
    sqlite3_wal_hook(db, &SqliteConnection::onWalCommit, connection.get());
    return connection;
}

// SQLite calls this after a commit in WAL mode with the log's total frame count, not the frames
// just added. A result other than SQLITE_OK would come back as an error from the commit.
int SqliteConnection::onWalCommit(void* self, sqlite3*, const char*, int frames) {
    static_cast<SqliteConnection*>(self)->walFrames_ = frames;
    return SQLITE_OK;
}

int64_t SqliteConnection::pageSize() {
    auto query = statement("PRAGMA page_size");
    return singleInteger(query).value_or(4096);
}

bool SqliteConnection::checkpoint(Checkpoint mode, int waitMilliseconds, bool quiet) {
    int logFrames = 0, copied = 0;
    // The busy timeout is what limits the wait for readers, so it is changed for this one call and
    // put back before the result is looked at.
    if (waitMilliseconds != kBusyTimeoutMilliseconds) sqlite3_busy_timeout(db_, waitMilliseconds);
    int result = sqlite3_wal_checkpoint_v2(
        db_, nullptr, mode == Checkpoint::Restart ? SQLITE_CHECKPOINT_RESTART : SQLITE_CHECKPOINT_PASSIVE, &logFrames,
        &copied);
    if (waitMilliseconds != kBusyTimeoutMilliseconds) sqlite3_busy_timeout(db_, kBusyTimeoutMilliseconds);
    if (result == SQLITE_OK) {
        // The next commit writes the log from its start, and the hook reports nothing until then,
        // so the count is cleared by hand.
        if (mode == Checkpoint::Restart) walFrames_ = 0;
        return true;
    }
    if (quiet) return false;
    engine::log("SqliteConnection::checkpoint %s stopped at %d of %d frames: %s",
                mode == Checkpoint::Restart ? "restart" : "copy", copied, logFrames, sqlite3_errmsg(db_));
    return false;
}

SqliteConnection::~SqliteConnection() {
    // sqlite3_close refuses a handle that still has unfinalized statements, so these go first.
    for (auto& [sql, prepared] : prepared_) sqlite3_finalize(prepared);
    sqlite3_close(db_);
}

bool SqliteConnection::execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        engine::log("SqliteConnection::execute \"%s\" failed: %s", sql, error ? error : "unknown error");
        sqlite3_free(error);
        return false;
    }
    return true;
}

bool SqliteConnection::run(const char* sql) {
    Statement prepared = statement(sql);
    while (prepared.next()) {
    }
    return prepared.ok();
}

// The cache is keyed by the address of the SQL text: every caller passes a string
// literal, so one text is prepared once per connection.
SqliteConnection::Statement SqliteConnection::statement(const char* sql) {
    // Two live Statements for one text would share a sqlite3_stmt, and the end of one would reset
    // the other; let the first go before asking again.
    auto found = prepared_.find(sql);
    if (found == prepared_.end()) {
        sqlite3_stmt* prepared = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) != SQLITE_OK) {
            engine::log("SqliteConnection::statement cannot prepare \"%s\": %s", sql, sqlite3_errmsg(db_));
            return Statement(*this, nullptr);
        }
        found = prepared_.emplace(sql, prepared).first;
    }
    return Statement(*this, found->second);
}

// Nothing means either no row or a failure; query.ok() tells them apart.
std::optional<int64_t> SqliteConnection::singleInteger(Statement& query) {
    if (!query.next()) return std::nullopt;
    return query.integer(0);
}

int64_t SqliteConnection::changes() const { return sqlite3_changes64(db_); }

void SqliteConnection::logError(const char* operation) const {
    engine::log("SqliteConnection::%s failed: %s", operation, sqlite3_errmsg(db_));
}

SqliteConnection::Statement::Statement(SqliteConnection& connection, sqlite3_stmt* statement)
    : connection_(connection), statement_(statement), ok_(statement != nullptr) {}

SqliteConnection::Statement::~Statement() {
    if (statement_) {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
}

SqliteConnection::Statement& SqliteConnection::Statement::bind(int64_t value) {
    if (ok_ && sqlite3_bind_int64(statement_, nextParameter_++, value) != SQLITE_OK) {
        connection_.logError("Statement::bind");
        ok_ = false;
    }
    return *this;
}

SqliteConnection::Statement& SqliteConnection::Statement::bind(const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary string may be bound.
    if (ok_ && sqlite3_bind_text(statement_, nextParameter_++, value.data(), static_cast<int>(value.size()),
                                 SQLITE_TRANSIENT) != SQLITE_OK) {
        connection_.logError("Statement::bind");
        ok_ = false;
    }
    return *this;
}

bool SqliteConnection::Statement::next() {
    if (!ok_) return false;
    // SQLite restarts a finished statement when it is stepped again, so a caller stops at the
    // first false.
    int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result != SQLITE_DONE) {
        connection_.logError("Statement::next");
        ok_ = false;
    }
    return false;
}

int64_t SqliteConnection::Statement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::string SqliteConnection::Statement::text(int column) const {
    // Fetching the text first makes the byte count below that of its UTF-8 form; a NULL column
    // gives an empty string.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

}  // namespace quillserver
