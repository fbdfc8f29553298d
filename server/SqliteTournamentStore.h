#pragma once
// The leaderboards, devices and run tickets in one SQLite file (WAL, so rank
// requests read while reports are written).
//
// The file belongs to one server process: open() takes a lock beside it and refuses
// a file another server holds, so reports can never split between two servers that
// each believe they own the data; that server keeps the nonces in memory (several
// servers sharing one store is what the Redis store is for).
//
// The write-ahead log stays under a bound however long the load lasts: a thread
// copies it back into the database every few hundred milliseconds, and the writer,
// between two batches, restarts the log once it passes a quarter of the bound
// (waiting for the readers, whose transactions are short, to leave it).
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/NonceMemory.h"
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
    static constexpr int64_t kDefaultWalLimitBytes = 64 * 1024 * 1024;

    // Opens or creates the database with `connections` connections; nullptr with a
    // log line when the file cannot be opened, its schema set up, or another server
    // holds it.
    static std::unique_ptr<SqliteTournamentStore> open(const std::string& path, int connections = 8,
                                                       Durability durability = Durability::Full,
                                                       int64_t walLimitBytes = kDefaultWalLimitBytes);

    ~SqliteTournamentStore() override;

    bool recordRun(int64_t day, const std::string& uid, const std::string& name, int64_t bet, int64_t win) override;
    bool recordName(int64_t day, const std::string& uid, const std::string& name) override;
    std::optional<DayBoard> board(int64_t day, const std::string& uid, int listed) override;
    std::optional<int64_t> collectPrizes(int64_t firstDay, int64_t lastDay, const std::string& uid) override;
    std::optional<Registration> registerDevice(const std::string& uid, const std::string& secretHex,
                                               int64_t now) override;
    std::optional<std::string> deviceSecret(const std::string& uid) override;
    std::optional<bool> useNonce(const std::string& uid, const std::string& nonce, int64_t now) override;
    bool issueRun(const RunTicket& ticket) override;
    bool findRun(const std::string& id, std::optional<RunTicket>& ticket) override;
    std::optional<RunClaim> recordTicketedRun(const RunTicket& ticket, const std::string& name, int64_t bet,
                                              int64_t win) override;

private:
    SqliteTournamentStore() = default;
    static bool settle(SqliteConnection& db, int64_t day);
    static bool dropDaysBefore(SqliteConnection& db, int64_t day);
    static bool recordOnBoard(SqliteConnection& db, int64_t day, const std::string& uid, const std::string& name,
                              int64_t bet, int64_t win);

    // Held open for the store's life (and released last): its lock keeps other
    // servers off the file.
    struct OwnerLock {
        int fd = -1;
        ~OwnerLock();
    };
    OwnerLock ownerLock_;
    ResourcePool<SqliteConnection> connections_;
    // Every change goes through the writer: one writer per process means no
    // waits in SQLite's busy handler, and queued reports share one commit.
    std::unique_ptr<SqliteWriter> writer_;
    // The WAL is copied back into the database by this thread, so reports seldom
    // wait for a checkpoint's disk flush.
    std::unique_ptr<SqliteConnection> checkpointer_;
    std::thread checkpointThread_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool stopping_ = false;
    NonceMemory nonces_{kNonceKeepSeconds};
};

}  // namespace quillserver
