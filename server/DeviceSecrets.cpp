#include "server/DeviceSecrets.h"

#include "engine/core/Log.h"
#include "server/RequestSignature.h"

namespace quillserver {

std::optional<std::string> DeviceSecrets::secretOf(const std::string& uid) {
    {
        std::shared_lock lock(mutex_);
        auto found = kept_.find(uid);
        if (found != kept_.end()) return found->second;
    }
    std::optional<std::string> stored = store_.deviceSecret(uid);
    if (!stored) return std::nullopt;
    if (stored->empty()) return std::string();
    std::optional<std::string> bytes = hex::decode(*stored);
    if (!bytes || bytes->empty()) {
        engine::log("DeviceSecrets: the stored secret of a device is damaged; its requests are refused");
        return std::string();
    }
    remember(uid, *stored);
    return bytes;
}

void DeviceSecrets::remember(const std::string& uid, const std::string& secretHex) {
    std::optional<std::string> bytes = hex::decode(secretHex);
    if (!bytes) return;
    std::unique_lock lock(mutex_);
    if (kept_.size() >= kMaxKept) kept_.clear();
    kept_[uid] = std::move(*bytes);
}

}  // namespace quillserver
