/*
 * Handles each game call in a fixed order: record it, run reactions, apply a scripted failure,
 * then answer. Calls arrive through HostCalls, where the constructor installs the object. Reports
 * go the other way, through the main-thread queue to StoreEventHandler, so they take effect only
 * when the queue is drained.
 */
#include "tests/support/ScriptedHost.h"

#include <stdexcept>

#include "bridge/HostCalls.h"
#include "bridge/StoreEventHandler.h"
#include "engine/core/MainThread.h"

namespace testsupport {

ScriptedHost::ScriptedHost() {
    HostCalls::setHost(this);
}

ScriptedHost::~ScriptedHost() {
    // Detaches only itself: a host installed later stays in place.
    if (HostCalls::host() == this) HostCalls::setHost(nullptr);
}

std::optional<std::string> ScriptedHost::call(const std::string& operation, const std::vector<std::string>& arguments) {
    calls_.push_back({operation, arguments});
    // Reactions for the operation run first, then those for its first argument, so easyJavaCall
    // with "watchRewardAD" can trigger both. They run even when the call is then made to fail.
    for (const std::string& name : {operation, arguments.empty() ? std::string() : arguments.front()})
        if (auto reaction = reactions_.find(name); !name.empty() && reaction != reactions_.end())
            reaction->second(calls_.back());
    // Failure::None falls through to the normal answer, so it cancels an earlier fail().
    if (auto failure = failures_.find(operation); failure != failures_.end()) {
        if (failure->second == Failure::Throw) throw std::runtime_error("scripted host failure in " + operation);
        if (failure->second == Failure::NoAnswer) return std::nullopt;
    }
    if (operation == "easyJavaStringCall" && !arguments.empty()) {
        auto scripted = answers_.find(arguments.front());
        return scripted != answers_.end() ? scripted->second : std::string();
    }
    return std::string();
}

std::vector<std::string> ScriptedHost::commands() const {
    std::vector<std::string> out;
    for (const Call& c : calls_)
        if (c.operation == "easyJavaCall" && !c.arguments.empty()) out.push_back(c.arguments.front());
    return out;
}

// An empty `firstArgument` counts every call of the operation.
size_t ScriptedHost::count(const std::string& operation, const std::string& firstArgument) const {
    size_t n = 0;
    for (const Call& c : calls_)
        if (c.operation == operation &&
            (firstArgument.empty() || (!c.arguments.empty() && c.arguments.front() == firstArgument)))
            ++n;
    return n;
}

void ScriptedHost::sendReport(const std::string& command, const std::string& parameter) {
    engine::MainThreadQueue::shared().post([command, parameter] {
        if (command == "marketPurchase") {
            StoreEventHandler::onMarketPurchase(parameter);
        } else if (command == "marketRefund") {
            StoreEventHandler::onMarketRefund(parameter);
        } else {
            StoreEventHandler::easyCallCPP(command, parameter);
        }
    });
}

}  // namespace testsupport
