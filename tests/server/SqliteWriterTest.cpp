// The group-commit writer: a failed change is undone alone, never with its batch.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "server/SqliteWriter.h"
#include "tests/support/TempDir.h"

namespace {

using quillserver::SqliteConnection;
using quillserver::SqliteWriter;

int64_t rowsIn(const std::string& path) {
    auto db = SqliteConnection::open(path);
    auto count = db->statement("SELECT COUNT(*) FROM runs");
    return db->singleInteger(count).value_or(-1);
}

TEST(SqliteWriter, AFailedChangeIsUndoneAloneAndTheRestCommit) {
    testsupport::TempDir dir;
    std::string path = dir.file("writer.db");
    auto setup = SqliteConnection::open(path);
    ASSERT_TRUE(setup && setup->execute("PRAGMA journal_mode=WAL") &&
                setup->execute("CREATE TABLE runs(id INTEGER PRIMARY KEY)"));
    SqliteWriter writer(SqliteConnection::open(path), 64 * 1024 * 1024);

    // Many threads at once, so changes share batches; every third one writes its
    // row and then fails.
    std::vector<std::thread> threads;
    std::vector<int> committed(60, -1);
    for (int i = 0; i < 60; ++i) {
        threads.emplace_back([&, i] {
            committed[static_cast<size_t>(i)] = writer.write([i](SqliteConnection& db) {
                auto insert = db.statement("INSERT INTO runs(id) VALUES(?)");
                insert.bind(static_cast<int64_t>(i));
                insert.next();
                return insert.ok() && i % 3 != 0;
            });
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < 60; ++i) EXPECT_EQ(committed[static_cast<size_t>(i)], i % 3 != 0) << "change " << i;
    EXPECT_EQ(rowsIn(path), 40);
}

}  // namespace
