#pragma once
// One Redis connection shared by many requests. Requests queue their commands; the
// lane's thread sends everything queued as one pipeline, reads the replies in order
// and hands each request its own through its callback. While one batch is on the
// wire the next one gathers, so a crowd of requests costs a few round trips
// instead of one each, and no request thread waits for a connection of its own.
//
// A request's commands stay together in the pipeline, so a MULTI ... EXEC it
// sends is never split by another request's commands.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/RedisConnection.h"

namespace quillserver {

class RedisLane {
public:
    RedisLane(std::string host, int port);
    ~RedisLane();
    RedisLane(const RedisLane&) = delete;
    RedisLane& operator=(const RedisLane&) = delete;

    // Connects now, before the first request, so a server does not start on an
    // unreachable Redis.
    bool connect();
    using Replies = std::optional<std::vector<RedisReply>>;
    // Sends `commands` with the next batch; `done` gets their replies in order, or
    // nothing when the connection failed, on the lane's thread.
    void submit(std::vector<RedisCommand> commands, std::function<void(Replies)> done);
    // submit() and wait (start-up and tests).
    Replies pipeline(std::vector<RedisCommand> commands);

private:
    struct Request {
        std::vector<RedisCommand> commands;
        std::function<void(Replies)> done;
        Replies replies;
    };
    void run();
    void send(std::deque<Request>& batch);

    RedisConnection connection_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Request> requests_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace quillserver
