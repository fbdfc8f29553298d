#include "server/RedisLane.h"

namespace quillserver {
namespace {
// Bounds one batch, so the first request of a batch never waits long for the last.
constexpr size_t kMaxBatch = 256;
}  // namespace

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

std::optional<std::vector<RedisReply>> RedisLane::pipeline(const std::vector<RedisCommand>& commands) {
    Request request{&commands, std::nullopt};
    std::unique_lock lock(mutex_);
    requests_.push_back(&request);
    queued_.notify_one();
    answered_.wait(lock, [&request] { return request.done; });
    return std::move(request.replies);
}

void RedisLane::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        queued_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
        if (requests_.empty()) return;  // stopping with nothing left to send
        std::deque<Request*> batch;
        while (!requests_.empty() && batch.size() < kMaxBatch) {
            batch.push_back(requests_.front());
            requests_.pop_front();
        }
        lock.unlock();
        send(batch);
        lock.lock();
        for (Request* request : batch) request->done = true;
        answered_.notify_all();
    }
}

void RedisLane::send(std::deque<Request*>& batch) {
    std::vector<const RedisCommand*> commands;
    for (const Request* request : batch) {
        for (const RedisCommand& command : *request->commands) commands.push_back(&command);
    }
    std::optional<std::vector<RedisReply>> replies = connection_.pipeline(commands);
    if (!replies) return;  // every request of the batch fails; the next batch reconnects
    size_t next = 0;
    for (Request* request : batch) {
        std::vector<RedisReply> own;
        for (size_t i = 0; i < request->commands->size(); ++i) own.push_back(std::move((*replies)[next++]));
        request->replies = std::move(own);
    }
}

}  // namespace quillserver
