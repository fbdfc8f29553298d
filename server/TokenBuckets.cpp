/*
 * Admits or refuses a request by working out the refill of its key's bucket at the moment of
 * asking, so no timer runs. The key's hash picks a shard, whose lock covers the lookup, the refill
 * and the sweep of refilled buckets.
 */
#include "server/TokenBuckets.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace quillserver {

int TokenBuckets::admit(std::string_view key, double nowSeconds) {
    if (limit_.unlimited()) return 0;
    Shard& shard = shards_[std::hash<std::string_view>{}(key) % kShards];
    std::lock_guard lock(shard.mutex);
    auto found = shard.buckets.find(std::string(key));
    if (found == shard.buckets.end()) {
        if (shard.buckets.size() >= shard.pruneAt) prune(shard, nowSeconds);
        found = shard.buckets.emplace(std::string(key), Bucket{limit_.burst, nowSeconds}).first;
    }
    Bucket& bucket = found->second;
    bucket.tokens = std::min(limit_.burst, bucket.tokens + (nowSeconds - bucket.updated) * limit_.perSecond);
    bucket.updated = nowSeconds;
    if (bucket.tokens >= 1) {
        bucket.tokens -= 1;
        return 0;
    }
    // perSecond is above 0 here, as unlimited limits returned early. With perSecond 0.5 and 0.25
    // tokens left, the missing 0.75 takes 1.5 seconds, rounded up to 2 so the client does not come
    // back too soon.
    return std::max(1, static_cast<int>(std::ceil((1 - bucket.tokens) / limit_.perSecond)));
}

void TokenBuckets::prune(Shard& shard, double nowSeconds) const {
    for (auto it = shard.buckets.begin(); it != shard.buckets.end();) {
        const Bucket& bucket = it->second;
        bool full = bucket.tokens + (nowSeconds - bucket.updated) * limit_.perSecond >= limit_.burst;
        it = full ? shard.buckets.erase(it) : std::next(it);
    }
    // Grow the threshold with the keys that are really active, so a shard of busy
    // clients is not swept on every new one.
    shard.pruneAt = std::max<size_t>(1024, shard.buckets.size() * 2);
}

}  // namespace quillserver
