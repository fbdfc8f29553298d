#pragma once
// The leaderboards, devices, reported run tickets and the run ticket key in one
// SQLite file (WAL, so rank requests read while reports are written).
//
// Reads (boards, tickets, secrets, nonces) answer at once on the calling thread;
// changes answer on the writer's thread when their batch is committed. The boards
// are read from memory (DayBoards), which the writer keeps in step with the file.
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

#include "server/DayBoards.h"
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

    void recordRun(int64_t day, const std::string& uid, const std::string& name, int64_t bet, int64_t win,
                   StoreAnswer<bool> done) override;
    void recordName(int64_t day, const std::string& uid, const std::string& name, StoreAnswer<bool> done) override;
    void board(int64_t day, const std::string& uid, int listed, std::optional<uint64_t> knownVersion,
               StoreAnswer<std::optional<DayBoard>> done) override;
    void collectPrizes(int64_t firstDay, int64_t lastDay, const std::string& uid,
                       StoreAnswer<std::optional<int64_t>> done) override;
    void registerDevice(const std::string& uid, const std::string& secretHex, int64_t now,
                        StoreAnswer<std::optional<Registration>> done) override;
    void deviceSecret(const std::string& uid, StoreAnswer<std::optional<std::string>> done) override;
    void useNonce(const std::string& uid, const std::string& nonce, int64_t now,
                  StoreAnswer<std::optional<bool>> done) override;
    const std::string& runTicketKey() const override { return runTicketKey_; }
    void findRun(const std::string& id, StoreAnswer<RunLookup> done) override;
    void recordTicketedRun(const RunTicket& ticket, const std::string& name, int64_t bet, int64_t win,
                           StoreAnswer<std::optional<RunClaim>> done) override;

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
    DayBoards boards_;
    std::string runTicketKey_;
};

}  // namespace quillserver
