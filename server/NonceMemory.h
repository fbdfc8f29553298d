#pragma once
// The nonces each device used in the last ten minutes, in the memory of the one
// server that owns a SQLite store (the Redis store keeps them in Redis, shared by
// every server).
//
// A nonce is kept as 8 bytes of a salted SHA-256 of the device and the nonce, in
// one-minute buckets: a check looks through the buckets of the last `keepSeconds`
// (rounded up to whole minutes, so a nonce is kept a little longer, never shorter),
// and a bucket is emptied for reuse once it is older. Memory follows the request
// rate (about 16 bytes a request kept), not the number of devices; the salt is
// drawn at start so nobody can make two nonces meet on purpose.
#include <array>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quillserver {

class NonceMemory {
public:
    explicit NonceMemory(int keepSeconds);

    // True the first time `nonce` is seen for `uid` within the kept time, and
    // remembers it; false for a replay.
    bool useOnce(std::string_view uid, std::string_view nonce, time_t now);

private:
    static constexpr size_t kShards = 16;
    struct Bucket {
        int64_t minute = -1;
        std::unordered_set<uint64_t> digests;
    };
    struct Shard {
        std::mutex mutex;
        std::vector<Bucket> buckets;
    };
    uint64_t digest(std::string_view uid, std::string_view nonce) const;

    int keptMinutes_;
    std::string salt_;
    std::array<Shard, kShards> shards_;
};

}  // namespace quillserver
