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
    store_.deviceSecret(uid, [this, uid, done = std::move(done)](std::optional<std::string> stored) {
        if (!stored) return done(std::nullopt);
        if (stored->empty()) return done(std::string());
        std::optional<std::string> bytes = hex::decode(*stored);
        if (!bytes || bytes->empty()) {
            engine::log("DeviceSecrets: the stored secret of a device is damaged; its requests are refused");
            return done(std::string());
        }
        remember(uid, *stored);
        done(std::move(bytes));
    });
}

void DeviceSecrets::remember(const std::string& uid, const std::string& secretHex) {
    std::optional<std::string> bytes = hex::decode(secretHex);
    if (!bytes) return;
    std::unique_lock lock(mutex_);
    if (kept_.size() >= kMaxKept) kept_.clear();
    kept_[uid] = std::move(*bytes);
}

}  // namespace quillserver
