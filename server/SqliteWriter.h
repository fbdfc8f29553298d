#pragma once
// The one writer of a SQLite store: requests hand it their changes, and it commits
// everything queued meanwhile in a single transaction (group commit), so a crowd of
// reports costs one commit, not one each. Once a batch is committed (or has failed),
// each committed change's `applied` runs on the writer's thread, in commit order,
// before the next batch (for what must follow the file step by step), and every
// change's `done` runs on a completion thread; nobody waits for either, and the
// writer goes on with the next batch while the answers go out.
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
#include <utility>
#include <vector>

#include "server/SqliteConnection.h"

namespace quillserver {

class SqliteWriter {
public:
    using Change = std::function<bool(SqliteConnection&)>;
    using Applied = std::function<void()>;
    using Done = std::function<void(bool committed)>;

    SqliteWriter(std::unique_ptr<SqliteConnection> db, int64_t restartLogAtBytes);
    ~SqliteWriter();
    SqliteWriter(const SqliteWriter&) = delete;
    SqliteWriter& operator=(const SqliteWriter&) = delete;

    // Runs `change` in the next batch; `done` gets whether it was committed.
    void submit(Change change, Done done) { submit(std::move(change), {}, std::move(done)); }
    void submit(Change change, Applied applied, Done done);
    // Runs `read` on the writer's connection between two batches, outside any
    // transaction: it sees exactly what is committed and applied so far.
    void submitRead(Change read, Done done);
    // submit() and wait for the commit (tools and tests).
    [[nodiscard]] bool write(Change change);

private:
    struct Job {
        Change change;
        Applied applied;
        Done done;
        bool committed = false;
        bool betweenBatches = false;
    };
    using Answers = std::vector<std::pair<Done, bool>>;
    void run();
    void answer();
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
    std::mutex answersMutex_;
    std::condition_variable answersQueued_;
    std::deque<Answers> answers_;
    bool answered_ = false;  // the writer has stopped: the completion thread may too
    std::thread answerThread_;
    std::thread thread_;
};

}  // namespace quillserver
