#include "tests/server/RecordingStore.h"

namespace servertest {

using namespace quillserver;

void RecordingStore::note(const char* call, bool changed) {
    std::lock_guard lock(mutex_);
    calls_.emplace_back(call, changed);
}

std::vector<std::string> RecordingStore::calls() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& [name, changed] : calls_) names.push_back(name);
    return names;
}

std::vector<std::string> RecordingStore::changes() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& [name, changed] : calls_) {
        if (changed) names.push_back(name);
    }
    return names;
}

void RecordingStore::forget() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

bool RecordingStore::recordRun(int64_t day, const std::string& uid, const std::string& name, int64_t bet, int64_t win) {
    bool done = inner_->recordRun(day, uid, name, bet, win);
    note("recordRun", done);
    return done;
}

bool RecordingStore::recordName(int64_t day, const std::string& uid, const std::string& name) {
    bool done = inner_->recordName(day, uid, name);
    note("recordName", done);
    return done;
}

std::optional<DayBoard> RecordingStore::board(int64_t day, const std::string& uid, int listed) {
    note("board", false);
    return inner_->board(day, uid, listed);
}

std::optional<int64_t> RecordingStore::collectPrizes(int64_t firstDay, int64_t lastDay, const std::string& uid) {
    std::optional<int64_t> paid = inner_->collectPrizes(firstDay, lastDay, uid);
    note("collectPrizes", paid.value_or(0) > 0);
    return paid;
}

std::optional<Registration> RecordingStore::registerDevice(const std::string& uid, const std::string& secretHex,
                                                           int64_t now) {
    std::optional<Registration> result = inner_->registerDevice(uid, secretHex, now);
    note("registerDevice", result == Registration::Registered);
    return result;
}

std::optional<std::string> RecordingStore::deviceSecret(const std::string& uid) {
    note("deviceSecret", false);
    return inner_->deviceSecret(uid);
}

std::optional<bool> RecordingStore::useNonce(const std::string& uid, const std::string& nonce, int64_t now) {
    note("useNonce", false);
    return inner_->useNonce(uid, nonce, now);
}

bool RecordingStore::issueRun(const RunTicket& ticket) {
    bool done = inner_->issueRun(ticket);
    note("issueRun", done);
    return done;
}

bool RecordingStore::findRun(const std::string& id, std::optional<RunTicket>& ticket) {
    note("findRun", false);
    return inner_->findRun(id, ticket);
}

std::optional<RunClaim> RecordingStore::recordTicketedRun(const RunTicket& ticket, const std::string& name, int64_t bet,
                                                          int64_t win) {
    std::optional<RunClaim> claim = inner_->recordTicketedRun(ticket, name, bet, win);
    note("recordTicketedRun", claim == RunClaim::Recorded);
    return claim;
}

}  // namespace servertest
