#pragma once
// Asks Redis on a connection of its own: PING, and the size of today's sorted set of
// scores (the key layout of RedisTournamentStore).
#include <mutex>
#include <string>

#include "server/RedisConnection.h"
#include "server/StoreProbe.h"

namespace quillserver {

class RedisStoreProbe : public StoreProbe {
public:
    RedisStoreProbe(std::string host, int port, std::string prefix)
        : connection_(std::move(host), port), prefix_(std::move(prefix)) {}
    StoreReading read(int64_t day) override;

private:
    std::mutex mutex_;
    RedisConnection connection_;
    std::string prefix_;
};

}  // namespace quillserver
