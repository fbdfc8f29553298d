#pragma once
// One connection to Redis that sends commands in pipelines.
//
// Commands go as argument vectors, so a player's name or id is always one
// argument, whatever bytes it holds. A connection that failed (server gone,
// timeout) reconnects on its next use.
#include <hiredis/hiredis.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillserver {

struct RedisReplyDeleter {
    void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using RedisReply = std::unique_ptr<redisReply, RedisReplyDeleter>;
using RedisCommand = std::vector<std::string>;

class RedisConnection {
public:
    RedisConnection(std::string host, int port) : host_(std::move(host)), port_(port) {}
    ~RedisConnection();
    RedisConnection(const RedisConnection&) = delete;
    RedisConnection& operator=(const RedisConnection&) = delete;

    // Sends every command, then reads one reply each; nothing when the
    // connection failed on the way (a log line says why).
    std::optional<std::vector<RedisReply>> pipeline(const std::vector<RedisCommand>& commands);
    std::optional<std::vector<RedisReply>> pipeline(const std::vector<const RedisCommand*>& commands);
    bool connect();

private:
    void drop();

    std::string host_;
    int port_;
    redisContext* context_ = nullptr;
};

// Reading replies: the text of a bulk or status reply, or nothing.
std::optional<std::string> replyText(const redisReply* reply);
bool replyIsError(const redisReply* reply);

}  // namespace quillserver
