#pragma once
// One SQLite connection with its prepared statements.
//
// Every query goes through `statement`, which prepares each text once and hands
// it back reset, so values only ever reach SQLite as bound parameters.
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quillserver {

class SqliteConnection {
public:
    // Opens (creating) the database file; nullptr with a log line on failure.
    static std::unique_ptr<SqliteConnection> open(const std::string& path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs fixed SQL without parameters (schema, pragmas), compiled anew each time.
    [[nodiscard]] bool execute(const char* sql);
    // Runs one fixed statement without parameters that runs often (transactions,
    // savepoints), prepared once like statement(); `sql` must be a string literal.
    [[nodiscard]] bool run(const char* sql);

    // A bound statement; steps until done or the next row.
    class Statement {
    public:
        Statement(SqliteConnection& connection, sqlite3_stmt* statement);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        Statement& bind(int64_t value);
        Statement& bind(const std::string& value);
        // True while a row is available; false at the end or on an error (see ok()).
        bool next();
        bool ok() const { return ok_; }
        int64_t integer(int column) const;
        std::string text(int column) const;

    private:
        SqliteConnection& connection_;
        sqlite3_stmt* statement_;
        int nextParameter_ = 1;
        bool ok_ = true;
    };

    // `sql` must be a string literal (it keys the cache). A statement that failed
    // to prepare reports !ok() and yields no rows.
    Statement statement(const char* sql);
    // The first column of the first row, if the statement ran and returned one.
    std::optional<int64_t> singleInteger(Statement& statement);
    int64_t changes() const;

    // Frames in the write-ahead log after this connection's last commit.
    int walFrames() const { return walFrames_; }
    int64_t pageSize();
    enum class Checkpoint { Passive, Restart };
    // Copies the log into the database; Restart also waits for the readers to leave
    // the log, at most `waitMilliseconds`, so that the next commit writes it from the
    // start. False when it could not finish (logged unless `quiet`).
    bool checkpoint(Checkpoint mode, int waitMilliseconds = kBusyTimeoutMilliseconds, bool quiet = false);
    static constexpr int kBusyTimeoutMilliseconds = 10000;

private:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    void logError(const char* operation) const;

    static int onWalCommit(void* self, sqlite3*, const char*, int frames);

    sqlite3* db_;
    std::map<const char*, sqlite3_stmt*> prepared_;
    int walFrames_ = 0;
};

}  // namespace quillserver
