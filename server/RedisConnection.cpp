/*
 * Sends Redis commands through a hiredis context and returns their replies in command order.
 * pipeline() connects when no context is held, queues every command, then reads the replies. A
 * failure at any of these steps frees the context, so the next call starts on a new connection.
 * There is no lock here, so callers must take turns.
 */
#include "server/RedisConnection.h"

#include "engine/core/Log.h"

namespace quillserver {

RedisConnection::~RedisConnection() { drop(); }

bool RedisConnection::connect() {
    if (context_) return true;
    timeval timeout{2, 0};
    context_ = redisConnectWithTimeout(host_.c_str(), port_, timeout);
    if (!context_ || context_->err) {
        // A failed connect usually still gives a context, which holds the error text, so it is
        // logged before drop() frees it.
        engine::log("RedisConnection::connect cannot reach %s:%d: %s", host_.c_str(), port_,
                    context_ ? context_->errstr : "no memory");
        drop();
        return false;
    }
    // A stalled server fails the request instead of holding a request thread for ever.
    redisSetTimeout(context_, timeout);
    return true;
}

void RedisConnection::drop() {
    if (context_) redisFree(context_);
    context_ = nullptr;
}

std::optional<std::vector<RedisReply>> RedisConnection::pipeline(const std::vector<RedisCommand>& commands) {
    std::vector<const RedisCommand*> each;
    for (const RedisCommand& command : commands) each.push_back(&command);
    return pipeline(each);
}

std::optional<std::vector<RedisReply>> RedisConnection::pipeline(const std::vector<const RedisCommand*>& commands) {
    if (!connect()) return std::nullopt;
    for (const RedisCommand* each : commands) {
        const RedisCommand& command = *each;
        std::vector<const char*> argv;
        std::vector<size_t> lengths;
        for (const std::string& argument : command) {
            argv.push_back(argument.data());
            lengths.push_back(argument.size());
        }
        // hiredis copies the arguments into its output buffer here, so argv and lengths need not
        // outlive this round of the loop.
        if (redisAppendCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data()) != REDIS_OK) {
            engine::log("RedisConnection::pipeline cannot queue %s", command.empty() ? "" : command[0].c_str());
            drop();
            return std::nullopt;
        }
    }
    std::vector<RedisReply> replies;
    for (size_t i = 0; i < commands.size(); ++i) {
        void* reply = nullptr;
        if (redisGetReply(context_, &reply) != REDIS_OK || !reply) {
            engine::log("RedisConnection::pipeline lost %s:%d: %s", host_.c_str(), port_, context_->errstr);
            // Replies still outstanding would be taken for answers to later commands, so the
            // connection is not reused. Redis may have run some of these commands all the same.
            drop();
            return std::nullopt;
        }
        replies.emplace_back(static_cast<redisReply*>(reply));
    }
    return replies;
}

std::optional<std::string> replyText(const redisReply* reply) {
    if (!reply || (reply->type != REDIS_REPLY_STRING && reply->type != REDIS_REPLY_STATUS)) return std::nullopt;
    return std::string(reply->str, reply->len);
}

// pipeline() does not fail on an error reply, so such errors show only when a caller checks.
bool replyIsError(const redisReply* reply) { return !reply || reply->type == REDIS_REPLY_ERROR; }

}  // namespace quillserver
