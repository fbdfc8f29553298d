#pragma once
// The leaderboards in one SQLite file (WAL, so rank requests read while reports
// are written). Changes take the database lock at the start of their batch, so
// reports and closes never interleave, also with other servers on the same file.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/ResourcePool.h"
#include "server/SqliteConnection.h"
#include "server/SqliteWriter.h"
#include "server/TournamentStore.h"

namespace quillserver {

class SqliteTournamentStore : public TournamentStore {
public:
    // How a commit reaches the disk. Full: each batch is flushed to the disk
    // before its reports are answered, so a 200 survives a power cut (group commit
    // keeps this cheap). Normal: a 200 survives a crash of the server, the last
    // moments before a power cut may be lost; the file is never damaged.
    enum class Durability { Normal, Full };

    // Opens or creates the database with `connections` connections; nullptr with a
    // log line when the file cannot be opened or its schema set up.
    static std::unique_ptr<SqliteTournamentStore> open(const std::string& path, int connections = 8,
                                                       Durability durability = Durability::Full);

    ~SqliteTournamentStore() override;

    bool recordRun(int64_t day, const std::string& uid, const std::string& name, int64_t bet, int64_t win) override;
    bool recordName(int64_t day, const std::string& uid, const std::string& name) override;
    std::optional<DayBoard> board(int64_t day, const std::string& uid, int listed) override;
    std::optional<int64_t> collectPrizes(int64_t firstDay, int64_t lastDay, const std::string& uid) override;

private:
    SqliteTournamentStore() = default;
    static bool settle(SqliteConnection& db, int64_t day);
    static bool dropDaysBefore(SqliteConnection& db, int64_t day);

    ResourcePool<SqliteConnection> connections_;
    // Every change goes through the writer: one writer per process means no
    // waits in SQLite's busy handler, and queued reports share one commit.
    std::unique_ptr<SqliteWriter> writer_;
    // The WAL is copied back into the database by this thread, so no report
    // waits for a checkpoint's disk flush.
    std::unique_ptr<SqliteConnection> checkpointer_;
    std::thread checkpointThread_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool stopping_ = false;
};

}  // namespace quillserver
