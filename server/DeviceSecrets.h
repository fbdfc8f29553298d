#pragma once
// The secrets of registered devices, looked up in the store once and then kept in
// memory: a device's secret never changes once registered (a second registration is
// refused), so a kept secret is never stale. Unknown devices are not kept, so a
// flood of made-up ids cannot fill the memory; the address limit bounds them.
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "server/TournamentStore.h"

namespace quillserver {

class DeviceSecrets {
public:
    explicit DeviceSecrets(TournamentStore& store) : store_(store) {}

    // `done` gets the secret's 32 bytes, "" for an unknown device, or nothing when the
    // store failed; at once when the secret is kept.
    void secretOf(const std::string& uid, StoreAnswer<std::optional<std::string>> done);
    // A device just registered with `secretHex`.
    void remember(const std::string& uid, const std::string& secretHex);

private:
    void keep(const std::string& uid, std::string secret);

    // Far above the devices one server sees in a day; the memory is dropped whole
    // when it is reached and refills from the store.
    static constexpr size_t kMaxKept = 1'000'000;

    TournamentStore& store_;
    std::shared_mutex mutex_;
    std::unordered_map<std::string, std::string> kept_;
};

}  // namespace quillserver
