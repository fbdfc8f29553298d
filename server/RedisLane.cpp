/*
 * Passes requests from a locked queue to one worker thread. submit() queues under mutex_; run()
 * takes up to kMaxBatch requests and releases the lock; send() joins their commands into one
 * pipeline and splits the replies again, and run() then calls each callback.
 */
#include "server/RedisLane.h"

#include <pthread.h>

namespace quillserver {
namespace {
// Bounds one batch, so the first request of a batch never waits long for the last.
constexpr size_t kMaxBatch = 256;
}  // namespace

// thread_ is declared last, so the connection, mutex and queue exist before run() starts using
// them.
RedisLane::RedisLane(std::string host, int port) : connection_(std::move(host), port), thread_([this] { run(); }) {}

RedisLane::~RedisLane() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    thread_.join();
}

bool RedisLane::connect() {
    std::lock_guard lock(mutex_);
    return connection_.connect();
}

void RedisLane::submit(std::vector<RedisCommand> commands, std::function<void(Replies)> done) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({std::move(commands), std::move(done), std::nullopt});
    }
    queued_.notify_one();
}

// Must not be called from a done callback: that runs on the lane's thread, which would then wait
// for itself.
RedisLane::Replies RedisLane::pipeline(std::vector<RedisCommand> commands) {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    Replies replies;
    submit(std::move(commands), [&](Replies got) {
        std::lock_guard lock(mutex);
        replies = std::move(got);
        done = true;
        // Notified under the lock, so the waiter cannot return and destroy answered while this
        // call still uses it.
        answered.notify_one();
    });
    std::unique_lock lock(mutex);
    answered.wait(lock, [&] { return done; });
    return replies;
}

void RedisLane::run() {
    pthread_setname_np(pthread_self(), "quill-redis");
    std::unique_lock lock(mutex_);
    while (true) {
        queued_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
        if (requests_.empty()) return;  // stopping with nothing left to send
        std::deque<Request> batch;
        while (!requests_.empty() && batch.size() < kMaxBatch) {
            batch.push_back(std::move(requests_.front()));
            requests_.pop_front();
        }
        // Unlocked while sending, so others can queue the next batch and callbacks may call
        // submit().
        lock.unlock();
        send(batch);
        for (Request& request : batch) request.done(std::move(request.replies));
        lock.lock();
    }
}

void RedisLane::send(std::deque<Request>& batch) {
    std::vector<const RedisCommand*> commands;
    for (const Request& request : batch) {
        for (const RedisCommand& command : request.commands) commands.push_back(&command);
    }
    std::optional<std::vector<RedisReply>> replies = connection_.pipeline(commands);
    if (!replies) return;  // every request of the batch fails; the next batch reconnects
    size_t next = 0;
    for (Request& request : batch) {
        std::vector<RedisReply> own;
        // Requests of 3 and 2 commands take replies 0 to 2 and 3 to 4. pipeline() returns one
        // reply per command, so next stays in range.
        for (size_t i = 0; i < request.commands.size(); ++i) own.push_back(std::move((*replies)[next++]));
        request.replies = std::move(own);
    }
}

}  // namespace quillserver
