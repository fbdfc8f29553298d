#pragma once
// The one writer of a SQLite store: requests hand it their changes, and it commits
// everything queued meanwhile in a single transaction (group commit), so a crowd of
// reports costs one commit, not one each. A change's `done` runs on the writer's
// thread once its batch is committed (or has failed); nobody waits for it.
//
// A change that fails is undone alone and reports false; the others of the batch
// still commit. (A batch runs without savepoints first; when a change fails, the
// batch is undone and runs again with a savepoint a change. A change may therefore
// run twice: it touches only the database and results of its own.)
//
// Between two batches, once the write-ahead log holds `restartLogAtBytes`, the
// writer checkpoints it and restarts it from its beginning; nothing else writes
// meanwhile, so the log cannot outgrow what one batch adds to that size.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "server/SqliteConnection.h"

namespace quillserver {

class SqliteWriter {
public:
    using Change = std::function<bool(SqliteConnection&)>;
    using Done = std::function<void(bool committed)>;

    SqliteWriter(std::unique_ptr<SqliteConnection> db, int64_t restartLogAtBytes);
    ~SqliteWriter();
    SqliteWriter(const SqliteWriter&) = delete;
    SqliteWriter& operator=(const SqliteWriter&) = delete;

    // Runs `change` in the next batch; `done` gets whether it was committed.
    void submit(Change change, Done done);
    // submit() and wait for the commit (tools and tests).
    [[nodiscard]] bool write(Change change);

private:
    struct Job {
        Change change;
        Done done;
        bool committed = false;
    };
    void run();
    void commitBatch(std::deque<Job>& batch);
    static void failBatch(std::deque<Job>& batch);
    void keepLogShort();

    std::unique_ptr<SqliteConnection> db_;
    int64_t restartLogAtFrames_;
    int failedRestarts_ = 0;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace quillserver
