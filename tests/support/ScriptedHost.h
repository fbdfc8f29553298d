#pragma once
// A host for tests: it records every call the game makes, answers string commands
// from a script, can be told to fail an operation (throw or answer nothing), and
// sends the host's reports the way a real host does, on the main thread (posted to
// engine::MainThreadQueue; the test or the director drains it).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bridge/Host.h"

namespace testsupport {

class ScriptedHost : public Host {
public:
    struct Call {
        std::string operation;
        std::vector<std::string> arguments;
        bool operator==(const Call&) const = default;
    };
    enum class Failure { None, Throw, NoAnswer };

    // Installs itself with HostCalls; the destructor detaches it.
    ScriptedHost();
    ~ScriptedHost() override;
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    std::optional<std::string> call(const std::string& operation, const std::vector<std::string>& arguments) override;

    // The answer to easyJavaStringCall(command); unscripted commands answer "".
    void answer(const std::string& command, const std::string& text) { answers_[command] = text; }
    // Makes every later call of `operation` fail the given way.
    void fail(const std::string& operation, Failure how) { failures_[operation] = how; }
    // Runs `reaction` after each later call of `operation` (or of the command of that
    // name), as a real host would answer later, e.g. "watchRewardAD" with
    // sendReport("watchAdComplete", "true").
    void react(const std::string& operationOrCommand, std::function<void(const Call&)> reaction) {
        reactions_[operationOrCommand] = std::move(reaction);
    }

    const std::vector<Call>& calls() const { return calls_; }
    // The commands sent through easyJavaCall, in order.
    std::vector<std::string> commands() const;
    size_t count(const std::string& operation, const std::string& firstArgument = {}) const;
    void clear() { calls_.clear(); }

    // Posts a report to the main thread: "watchAdComplete" and any other command
    // through easyCallCPP, "marketPurchase" and "marketRefund" through their own entries.
    static void sendReport(const std::string& command, const std::string& parameter);

private:
    std::vector<Call> calls_;
    std::map<std::string, std::string> answers_;
    std::map<std::string, Failure> failures_;
    std::map<std::string, std::function<void(const Call&)>> reactions_;
};

}  // namespace testsupport
