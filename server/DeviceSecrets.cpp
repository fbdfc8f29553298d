/*
 * Answers secret lookups from a shared map, or from the store on a miss. The store's hex text is
 * decoded before it is kept, and damaged text is answered like an unknown device. Lookups share
 * the lock; keep takes it alone.
 */
#include "server/DeviceSecrets.h"

#include "engine/core/Log.h"
#include "server/RequestSignature.h"

namespace quillserver {

void DeviceSecrets::secretOf(const std::string& uid, StoreAnswer<std::optional<std::string>> done) {
    {
        std::shared_lock lock(mutex_);
        auto found = kept_.find(uid);
        if (found != kept_.end()) return done(found->second);
    }
    // The callback uses this object, which must therefore outlive a pending store request.
    store_.deviceSecret(uid, [this, uid, done = std::move(done)](std::optional<std::string> stored) {
        if (!stored) return done(std::nullopt);
        if (stored->empty()) return done(std::string());
        std::optional<std::string> bytes = hex::decode(*stored);
        if (!bytes || bytes->empty()) {
            engine::log("DeviceSecrets: the stored secret of a device is damaged; its requests are refused");
            return done(std::string());
        }
        keep(uid, *bytes);
        done(std::move(bytes));
    });
}

void DeviceSecrets::remember(const std::string& uid, const std::string& secretHex) {
    if (std::optional<std::string> bytes = hex::decode(secretHex)) keep(uid, std::move(*bytes));
}

void DeviceSecrets::keep(const std::string& uid, std::string secret) {
    std::unique_lock lock(mutex_);
    // Clearing before the insert keeps the map within kMaxKept entries.
    if (kept_.size() >= kMaxKept) kept_.clear();
    kept_[uid] = std::move(secret);
}

}  // namespace quillserver
