// The SQLite store as a file on disk: it belongs to one server, and its
// write-ahead log stays under its bound while writers and readers keep at it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "server/SqliteConnection.h"
#include "server/SqliteTournamentStore.h"
#include "tests/server/StoreCalls.h"
#include "tests/support/TempDir.h"

namespace {

using quillserver::SqliteTournamentStore;

long long fileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

TEST(SqliteStore, AFileBelongsToOneStoreAtATime) {
    testsupport::TempDir dir;
    const std::string path = dir.file("t.db");
    auto first = SqliteTournamentStore::open(path, 2);
    ASSERT_TRUE(first);
    EXPECT_FALSE(SqliteTournamentStore::open(path, 2)) << "a second owner would split the reports";
    first.reset();
    EXPECT_TRUE(SqliteTournamentStore::open(path, 2)) << "the lock goes with its owner";
}

TEST(SqliteStore, TheLogStaysUnderItsBoundWithReadersAlwaysPresent) {
    testsupport::TempDir dir;
    const std::string path = dir.file("load.db");
    constexpr int64_t kBound = 1024 * 1024;
    auto store = SqliteTournamentStore::open(path, 8, SqliteTournamentStore::Durability::Normal, kBound);
    ASSERT_TRUE(store);

    // Writers report without pause while readers read the board without pause, so
    // some read is always open: the case where a log that only copies back grows
    // for ever.
    std::atomic<bool> stop{false};
    std::atomic<long long> writes{0}, reads{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < 8; ++w) {
        threads.emplace_back([&, w] {
            for (long long n = 0; !stop; ++n) {
                std::string uid = "p" + std::to_string(w) + "-" + std::to_string(n % 500);
                bool stored = servertest::awaitStore<bool>([&](auto done) {
                    store->recordRun(100, uid, "Player " + std::to_string(n), 1000 + n, n % 7919, done);
                });
                if (stored) ++writes;
            }
        });
    }
    for (int r = 0; r < 8; ++r) {
        threads.emplace_back([&, r] {
            while (!stop) {
                auto board = servertest::awaitStore<std::optional<quillserver::DayBoard>>(
                    [&](auto done) { store->board(100, "p0-" + std::to_string(r), 50, std::nullopt, done); });
                if (board) ++reads;
            }
        });
    }
    // A count of reports, not a time: a busy machine takes longer but sees the same log.
    // Even a few hundred reports write several times the bound into an unchecked log.
    constexpr long long kWrites = 2000;
    long long largestLog = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (writes < kWrites && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        largestLog = std::max(largestLog, fileSize(path + "-wal"));
    }
    stop = true;
    for (std::thread& thread : threads) thread.join();

    ASSERT_GE(writes.load(), kWrites) << "the store took more than 90 s for " << kWrites << " reports";
    ASSERT_GT(reads.load(), 500);
    EXPECT_LE(largestLog, kBound) << writes.load() << " writes";
    // A log that reached its restart size was copied back and started again.
    if (largestLog > kBound / 4) {
        EXPECT_GT(fileSize(path), 64 * 1024) << "the log was never copied back";
    }
}

TEST(SqliteStore, TheBoardInMemoryFollowsEveryCommitAlsoWhenItIsFirstReadDuringThem) {
    testsupport::TempDir dir;
    auto store = SqliteTournamentStore::open(dir.file("t.db"), 4, SqliteTournamentStore::Durability::Normal);
    ASSERT_TRUE(store);
    // Writers report while the day's board is read for the first time: every bet must
    // count once, whether it came before the board was loaded or after.
    std::atomic<long long> betTotal{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 6; ++w) {
        writers.emplace_back([&, w] {
            for (int n = 0; n < 150; ++n) {
                const int64_t bet = 100 + w * 10 + n;
                bool stored = servertest::awaitStore<bool>(
                    [&](auto done) { store->recordRun(7, "p" + std::to_string(w), "P", bet, w * 1000 + n, done); });
                if (stored) betTotal += bet;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto first = servertest::awaitStore<std::optional<quillserver::DayBoard>>(
        [&](auto done) { store->board(7, "p0", 50, std::nullopt, done); });
    ASSERT_TRUE(first);
    for (std::thread& writer : writers) writer.join();
    auto last = servertest::awaitStore<std::optional<quillserver::DayBoard>>(
        [&](auto done) { store->board(7, "p5", 50, std::nullopt, done); });
    ASSERT_TRUE(last);
    EXPECT_EQ(last->totalBet, betTotal.load());
    ASSERT_EQ(last->leaders.size(), 6u);
    EXPECT_EQ(last->leaders[0].uid, "p5");
    EXPECT_EQ(last->leaders[0].score, 5 * 1000 + 149);
    EXPECT_EQ(last->player->playersAhead, 0);
    // A fresh store reads the same from the file.
    store.reset();
    auto reopened = SqliteTournamentStore::open(dir.file("t.db"), 2);
    auto fromFile = servertest::awaitStore<std::optional<quillserver::DayBoard>>(
        [&](auto done) { reopened->board(7, "p5", 50, std::nullopt, done); });
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->totalBet, betTotal.load());
}

// A run writes the player's row and best only when they change; the file must still
// hold every best and the latest name, as a restarted server reads them.
TEST(SqliteStore, TheFileKeepsEachPlayersBestAndLatestName) {
    testsupport::TempDir dir;
    auto store = SqliteTournamentStore::open(dir.file("t.db"), 2, SqliteTournamentStore::Durability::Normal);
    ASSERT_TRUE(store);
    struct Run {
        const char* uid;
        const char* name;
        int64_t win;
    };
    const Run runs[] = {
        {"p1", "Ann", 500},    // first run
        {"p1", "Ann", 300},    // worse, same name: nothing to write but the bet
        {"p1", "Annie", 200},  // worse under a new name
        {"p1", "Annie", 800},  // better
        {"p2", "Bo", 800},
    };
    for (const Run& run : runs) {
        ASSERT_TRUE(servertest::awaitStore<bool>(
            [&](auto done) { store->recordRun(7, run.uid, run.name, 100, run.win, done); }))
            << run.name << " " << run.win;
    }
    ASSERT_TRUE(servertest::awaitStore<bool>([&](auto done) { store->recordName(7, "p2", "Bob", done); }));
    store.reset();

    auto reopened = SqliteTournamentStore::open(dir.file("t.db"), 2);
    ASSERT_TRUE(reopened);
    auto board = servertest::awaitStore<std::optional<quillserver::DayBoard>>(
        [&](auto done) { reopened->board(7, "p1", 50, std::nullopt, done); });
    ASSERT_TRUE(board);
    EXPECT_EQ(board->totalBet, 500);
    ASSERT_EQ(board->leaders.size(), 2u);
    EXPECT_EQ(board->leaders[0].uid, "p2");
    EXPECT_EQ(board->leaders[0].name, "Bob");
    EXPECT_EQ(board->leaders[0].score, 800);
    EXPECT_EQ(board->leaders[1].uid, "p1");
    EXPECT_EQ(board->leaders[1].name, "Annie");
    EXPECT_EQ(board->leaders[1].score, 800);
}

// A file from before run tickets proved themselves: its tables as that server made
// them, one ticket issued and not reported, one reported.
TEST(SqliteStore, AFileFromBeforeSignedTicketsOpensAndItsStoredTicketsCountOnce) {
    testsupport::TempDir dir;
    const std::string path = dir.file("old.db");
    {
        auto db = quillserver::SqliteConnection::open(path);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->execute(R"sql(
CREATE TABLE players(uid TEXT PRIMARY KEY, name TEXT NOT NULL, last_day INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE scores(day INTEGER NOT NULL, uid TEXT NOT NULL, best INTEGER NOT NULL, PRIMARY KEY(day, uid))
  WITHOUT ROWID;
CREATE INDEX scores_by_rank ON scores(day, best DESC, uid DESC);
CREATE TABLE days(day INTEGER PRIMARY KEY, total_bet INTEGER NOT NULL DEFAULT 0, settled INTEGER NOT NULL DEFAULT 0);
CREATE TABLE prizes(day INTEGER NOT NULL, uid TEXT NOT NULL, amount INTEGER NOT NULL, paid INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(day, uid)) WITHOUT ROWID;
CREATE TABLE devices(uid TEXT PRIMARY KEY, secret TEXT NOT NULL, registered_at INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE runs(id TEXT PRIMARY KEY, uid TEXT NOT NULL, issued_at INTEGER NOT NULL, day INTEGER NOT NULL,
  reported INTEGER NOT NULL DEFAULT 0) WITHOUT ROWID;
CREATE INDEX runs_by_day ON runs(day);
INSERT INTO runs VALUES('6b49d2000123456789abcdef01234567', 'p1', 1800000000, 20833, 0);
INSERT INTO runs VALUES('6b49d20089abcdef0123456789abcdef', 'p1', 1800000000, 20833, 1);
)sql"));
    }
    const quillserver::RunTicket waiting{"6b49d2000123456789abcdef01234567", "p1", 1800000000, 20833, false};
    std::string key;
    {
        auto store = SqliteTournamentStore::open(path, 2);
        ASSERT_TRUE(store) << "the old file opens as it is";
        key = store->runTicketKey();
        EXPECT_EQ(key.size(), 32u);
        auto found =
            servertest::awaitStore<quillserver::RunLookup>([&](auto done) { store->findRun(waiting.id, done); });
        ASSERT_TRUE(found.ok);
        ASSERT_TRUE(found.ticket);
        EXPECT_EQ(found.ticket->uid, "p1");
        EXPECT_EQ(found.ticket->issuedAt, 1800000000);
        EXPECT_FALSE(found.ticket->reported);
        using Claim = std::optional<quillserver::RunClaim>;
        auto claim = [&](const quillserver::RunTicket& ticket) {
            return servertest::awaitStore<Claim>(
                [&](auto done) { store->recordTicketedRun(ticket, "Ann", 100, 40, done); });
        };
        EXPECT_EQ(claim(waiting), quillserver::RunClaim::Recorded);
        EXPECT_EQ(claim(waiting), quillserver::RunClaim::AlreadyReported);
        quillserver::RunTicket reported = waiting;
        reported.id = "6b49d20089abcdef0123456789abcdef";
        EXPECT_EQ(claim(reported), quillserver::RunClaim::AlreadyReported) << "reported before the upgrade";
        auto board = servertest::awaitStore<std::optional<quillserver::DayBoard>>(
            [&](auto done) { store->board(20833, "p1", 50, std::nullopt, done); });
        ASSERT_TRUE(board);
        EXPECT_EQ(board->totalBet, 100) << "one run counted";
    }
    auto reopened = SqliteTournamentStore::open(path, 2);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->runTicketKey(), key) << "the key is made once and kept";
    auto fresh = SqliteTournamentStore::open(dir.file("other.db"), 2);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh->runTicketKey(), key) << "every file its own key";
}

// A key damaged in the file cannot check the tickets issued under it; the store
// refuses to open rather than silently making a new one.
TEST(SqliteStore, ADamagedRunTicketKeyKeepsTheFileFromOpening) {
    testsupport::TempDir dir;
    const std::string path = dir.file("t.db");
    ASSERT_TRUE(SqliteTournamentStore::open(path, 2));
    for (const char* damaged : {"not hex", "abcd"}) {
        SCOPED_TRACE(damaged);
        {
            auto db = quillserver::SqliteConnection::open(path);
            ASSERT_TRUE(db);
            auto update = db->statement("UPDATE meta SET value = ? WHERE name = 'run_ticket_key'");
            update.bind(std::string(damaged));
            while (update.next()) {
            }
            ASSERT_TRUE(update.ok());
            ASSERT_EQ(db->changes(), 1);
        }
        EXPECT_FALSE(SqliteTournamentStore::open(path, 2));
    }
}

}  // namespace
