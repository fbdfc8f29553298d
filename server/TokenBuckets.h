#pragma once
// Rate limits as token buckets, one per key (a device or a client address): a
// bucket holds up to `burst` tokens, refills at `perSecond`, and each request takes
// one. A request that finds no token is refused with the seconds until the next.
//
// Buckets live in memory, per server process, in shards with a lock each so the
// request threads rarely meet; a bucket that has refilled to full is no different
// from none and is dropped when its shard grows, so idle keys cost nothing.
#include <array>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillserver {

struct RateLimit {
    double perSecond = 0;
    double burst = 0;
    // No limit at all (perSecond 0).
    bool unlimited() const { return perSecond <= 0; }
};

class TokenBuckets {
public:
    explicit TokenBuckets(RateLimit limit) : limit_(limit) {}

    // Takes a token for `key` at `nowSeconds` (any steady clock): 0 when admitted,
    // else the whole seconds until a token is back (at least 1).
    int admit(std::string_view key, double nowSeconds);

private:
    struct Bucket {
        double tokens = 0;
        double updated = 0;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
        size_t pruneAt = 1024;
    };
    static constexpr size_t kShards = 64;
    void prune(Shard& shard, double nowSeconds) const;

    RateLimit limit_;
    std::array<Shard, kShards> shards_;
};

}  // namespace quillserver
