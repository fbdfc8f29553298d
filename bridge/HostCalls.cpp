/*
 * Holds one process-wide host pointer and passes both public call forms through invoke, which
 * turns a throw or a missing answer into an empty optional. callVoid reduces that optional to
 * whether an answer came, and callString reduces it to the text or an empty string. setHost must
 * come before the first call that should reach a host.
 */
#include "bridge/HostCalls.h"

#include <atomic>
#include <exception>
#include <optional>

#include "engine/core/Log.h"

namespace {

std::atomic<Host*>& currentHost() {
    static std::atomic<Host*> host{nullptr};
    return host;
}

// Every host call goes through here: whatever goes wrong on the host's side is
// reported once and becomes "no answer", so game code never sees a host fault.
std::optional<std::string> invoke(const std::string& operation, const std::vector<std::string>& arguments) {
    // Loaded once into a local, so the null test and the call below use the same pointer even if
    // setHost runs in between.
    Host* host = currentHost().load();
    if (!host) {
        engine::log("HostCalls::call no host for %s", operation.c_str());
        return std::nullopt;
    }
    try {
        std::optional<std::string> answer = host->call(operation, arguments);
        // An empty text still counts as an answer: callVoid then returns true, while nullopt gives
        // false.
        if (answer) return answer;
        engine::log("HAS EXCEPTION");
        engine::log("HostCalls::call %s failed in the host", operation.c_str());
    } catch (const std::exception& e) {
        engine::log("HAS EXCEPTION");
        engine::log("HostCalls::call %s threw: %s", operation.c_str(), e.what());
    } catch (...) {
        engine::log("HAS EXCEPTION");
        engine::log("HostCalls::call %s threw", operation.c_str());
    }
    return std::nullopt;
}

}  // namespace

void HostCalls::setHost(Host* host) {
    currentHost().store(host);
}

Host* HostCalls::host() {
    return currentHost().load();
}

bool HostCalls::callVoid(const std::string& operation, const std::vector<std::string>& arguments) {
    return invoke(operation, arguments).has_value();
}

std::string HostCalls::callString(const std::string& operation, const std::vector<std::string>& arguments) {
    return invoke(operation, arguments).value_or(std::string());
}
