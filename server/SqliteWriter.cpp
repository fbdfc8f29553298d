#include "server/SqliteWriter.h"

#include <pthread.h>

#include <algorithm>
#include <optional>

#include "engine/core/Log.h"

namespace quillserver {
namespace {
// Bounds the time the first change of a batch waits for the last.
constexpr size_t kMaxBatch = 512;
// Each page in the write-ahead log carries a frame header of this size.
constexpr int64_t kFrameHeaderBytes = 24;
constexpr int kRestartWaitMilliseconds = 20;
constexpr int kRestartsBetweenLogLines = 100;
}  // namespace

SqliteWriter::SqliteWriter(std::unique_ptr<SqliteConnection> db, int64_t restartLogAtBytes)
    : db_(std::move(db)),
      restartLogAtFrames_(std::max<int64_t>(1, restartLogAtBytes / (db_->pageSize() + kFrameHeaderBytes))),
      answerThread_([this] { answer(); }),
      thread_([this] { run(); }) {}

SqliteWriter::~SqliteWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    thread_.join();
    {
        std::lock_guard lock(answersMutex_);
        answered_ = true;
    }
    answersQueued_.notify_all();
    answerThread_.join();
}

void SqliteWriter::submit(Change change, Applied applied, Done done) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(change), std::move(applied), std::move(done)});
    }
    queued_.notify_one();
}

void SqliteWriter::submitRead(Change read, Done done) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(read), {}, std::move(done), false, true});
    }
    queued_.notify_one();
}

bool SqliteWriter::write(Change change) {
    std::mutex mutex;
    std::condition_variable finished;
    std::optional<bool> result;
    submit(std::move(change), [&](bool committed) {
        std::lock_guard lock(mutex);
        result = committed;
        finished.notify_one();
    });
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return result.has_value(); });
    return *result;
}

void SqliteWriter::run() {
    pthread_setname_np(pthread_self(), "quill-writer");
    std::unique_lock lock(mutex_);
    while (true) {
        queued_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping with nothing left to write
        std::deque<Job> batch;
        // A read between batches goes alone, in its place in the queue.
        const bool betweenBatches = jobs_.front().betweenBatches;
        while (!jobs_.empty() && batch.size() < kMaxBatch && jobs_.front().betweenBatches == betweenBatches) {
            batch.push_back(std::move(jobs_.front()));
            jobs_.pop_front();
            if (betweenBatches) break;
        }
        lock.unlock();
        if (betweenBatches) {
            batch.front().committed = batch.front().change(*db_);
        } else {
            commitBatch(batch);
        }
        Answers answers;
        answers.reserve(batch.size());
        for (Job& job : batch) {
            if (job.committed && job.applied) job.applied();
            answers.emplace_back(std::move(job.done), job.committed);
        }
        {
            std::lock_guard answersLock(answersMutex_);
            answers_.push_back(std::move(answers));
        }
        answersQueued_.notify_one();
        keepLogShort();
        lock.lock();
    }
}

void SqliteWriter::answer() {
    pthread_setname_np(pthread_self(), "quill-answers");
    std::unique_lock lock(answersMutex_);
    while (true) {
        answersQueued_.wait(lock, [this] { return answered_ || !answers_.empty(); });
        if (answers_.empty()) return;
        Answers batch = std::move(answers_.front());
        answers_.pop_front();
        lock.unlock();
        for (auto& [done, committed] : batch) {
            if (done) done(committed);
        }
        lock.lock();
    }
}

void SqliteWriter::keepLogShort() {
    if (db_->walFrames() < restartLogAtFrames_) return;
    // Reports wait while the writer does this, so it waits for the readers only
    // briefly: when one holds on (or the copying thread holds the checkpoint), the
    // frames copied so far stay copied and the next batch tries again.
    if (db_->checkpoint(SqliteConnection::Checkpoint::Restart, kRestartWaitMilliseconds, true)) {
        failedRestarts_ = 0;
        return;
    }
    if (++failedRestarts_ % kRestartsBetweenLogLines == 0) {
        engine::log("SqliteWriter: the write-ahead log could not restart %d times in a row (%d frames)",
                    failedRestarts_, db_->walFrames());
    }
}

void SqliteWriter::commitBatch(std::deque<Job>& batch) {
    // Changes rarely fail, so a batch first runs without a savepoint each; when one
    // does fail, the batch is undone and runs again with one savepoint a change, so
    // that the failed change is undone alone.
    if (!db_->run("BEGIN IMMEDIATE")) return;
    bool allRan = true;
    for (Job& job : batch) {
        job.committed = job.change(*db_);
        if (!job.committed) {
            allRan = false;
            break;
        }
    }
    if (!allRan) {
        if (!db_->run("ROLLBACK") || !db_->run("BEGIN IMMEDIATE")) return failBatch(batch);
        for (Job& job : batch) {
            job.committed = false;
            if (!db_->run("SAVEPOINT change")) break;
            job.committed = job.change(*db_);
            if (!job.committed && !db_->run("ROLLBACK TO change")) break;
            if (!db_->run("RELEASE change")) break;
        }
    }
    if (db_->run("COMMIT")) return;
    engine::log("SqliteWriter::commitBatch the commit failed; %zu changes are lost", batch.size());
    if (!db_->run("ROLLBACK")) engine::log("SqliteWriter::commitBatch rollback failed");
    failBatch(batch);
}

void SqliteWriter::failBatch(std::deque<Job>& batch) {
    for (Job& job : batch) job.committed = false;
}

}  // namespace quillserver
