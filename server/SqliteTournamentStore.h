#pragma once
// The leaderboards in one SQLite file (WAL, so rank requests read while a report
// writes). Writers take the database lock at the start of their transaction, so
// concurrent reports and closes never interleave.
#include <memory>
#include <mutex>
#include <string>

#include "server/ResourcePool.h"
#include "server/SqliteConnection.h"
#include "server/TournamentStore.h"

namespace quillserver {

class SqliteTournamentStore : public TournamentStore {
public:
    // How a commit reaches the disk. Normal: a report answered 200 survives a
    // crash of the server; the last moments before a power cut may be lost, the
    // file is never damaged. Full: each commit is flushed to the disk before the
    // answer, which survives a power cut and costs most of the throughput.
    enum class Durability { Normal, Full };

    // Opens or creates the database with `connections` connections; nullptr with a
    // log line when the file cannot be opened or its schema set up.
    static std::unique_ptr<SqliteTournamentStore> open(const std::string& path, int connections = 8,
                                                       Durability durability = Durability::Normal);

    bool recordRun(int64_t day, const std::string& uid, const std::string& name, int64_t bet, int64_t win) override;
    bool recordName(int64_t day, const std::string& uid, const std::string& name) override;
    std::optional<DayBoard> board(int64_t day, const std::string& uid, int listed) override;
    std::optional<int64_t> collectPrizes(int64_t firstDay, int64_t lastDay, const std::string& uid) override;

private:
    SqliteTournamentStore() = default;
    static bool settle(SqliteConnection& db, int64_t day);
    static bool dropDaysBefore(SqliteConnection& db, int64_t day);

    ResourcePool<SqliteConnection> connections_;
    // Writers of this process queue here rather than in SQLite's busy handler,
    // which sleeps in growing steps and makes a crowd of reports slow.
    std::mutex writer_;
};

}  // namespace quillserver
