// The SQLite store as a file on disk: it belongs to one server, and its
// write-ahead log stays under its bound while writers and readers keep at it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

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

}  // namespace
