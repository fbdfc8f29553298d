/*
 * Detects replays by storing a short salted digest of each uid and nonce in a ring of one-minute
 * buckets. The digest picks one of the shards, each with its own lock and ring, so requests on
 * different shards don't wait for each other.
 */
#include "server/NonceMemory.h"

#include <openssl/evp.h>

#include <cstring>
#include <random>

#include "server/SecureRandom.h"

namespace quillserver {

// 600 seconds give 10 + 1 = 11 buckets; the extra one makes up for the current minute being
// incomplete.
NonceMemory::NonceMemory(int keepSeconds) : keptMinutes_((keepSeconds + 59) / 60 + 1) {
    // A failing system generator still leaves a salt nobody outside can read.
    salt_ = SecureRandom::hex(16).value_or(std::to_string(std::random_device{}()));
    for (Shard& shard : shards_) shard.buckets.resize(static_cast<size_t>(keptMinutes_));
}

uint64_t NonceMemory::digest(std::string_view uid, std::string_view nonce) const {
    std::string message;
    message.reserve(salt_.size() + uid.size() + 1 + nonce.size());
    // The line break separates the parts, so "ab" with "c" and "a" with "bc" hash differently.
    message.append(salt_).append(uid).append(1, '\n').append(nonce);
    unsigned char full[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(message.data(), message.size(), full, &length, EVP_sha256(), nullptr);
    uint64_t out = 0;
    std::memcpy(&out, full, sizeof out);
    return out;
}

bool NonceMemory::useOnce(std::string_view uid, std::string_view nonce, time_t now) {
    uint64_t key = digest(uid, nonce);
    Shard& shard = shards_[key % kShards];
    int64_t minute = static_cast<int64_t>(now) / 60;
    // Held over both the search and the insert, so of two simultaneous uses of one nonce just one
    // succeeds.
    std::lock_guard lock(shard.mutex);
    for (const Bucket& bucket : shard.buckets) {
        // An old bucket keeps its digests until its slot is reused, hence the age test.
        if (bucket.minute > minute - keptMinutes_ && bucket.digests.count(key)) return false;
    }
    Bucket& current = shard.buckets[static_cast<size_t>(((minute % keptMinutes_) + keptMinutes_) % keptMinutes_)];
    if (current.minute != minute) {
        current.minute = minute;
        current.digests.clear();
    }
    current.digests.insert(key);
    return true;
}

}  // namespace quillserver
