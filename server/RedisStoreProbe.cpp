/*
 * Sends PING and ZCARD in one pipeline under a mutex, so concurrent readings take turns, and
 * returns the default reading when the connection fails.
 */
#include "server/RedisStoreProbe.h"

namespace quillserver {

StoreReading RedisStoreProbe::read(int64_t day) {
    StoreReading reading;
    std::lock_guard lock(mutex_);
    auto replies = connection_.pipeline(
        std::vector<RedisCommand>{{"PING"}, {"ZCARD", prefix_ + ":" + std::to_string(day) + ":scores"}});
    if (!replies || replies->size() != 2) return reading;
    reading.answers = replyText((*replies)[0].get()) == "PONG";
    const redisReply* players = (*replies)[1].get();
    // Redis answers 0 for a missing sorted set.
    if (reading.answers && players->type == REDIS_REPLY_INTEGER) reading.boardPlayers = players->integer;
    return reading;
}

}  // namespace quillserver
