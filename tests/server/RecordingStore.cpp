/*
 * Wraps a real store and keeps two logs of its use: the calls made, and the calls whose answer
 * said something changed. Each call logged here is noted before it goes to the inner store. Where
 * a change is to be logged, the caller's callback is wrapped so that the answer is examined on its
 * way back. One mutex guards both logs and is released before the inner store or a callback runs,
 * so a callback may call this store again.
 */
#include "tests/server/RecordingStore.h"

namespace servertest {

using namespace quillserver;

void RecordingStore::note(const char* call) {
    std::lock_guard lock(mutex_);
    calls_.emplace_back(call);
}

void RecordingStore::noteChange(const char* call) {
    std::lock_guard lock(mutex_);
    changes_.emplace_back(call);
}

// Returns a copy made under the lock, so a test can walk it while server threads go on adding.
std::vector<std::string> RecordingStore::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> RecordingStore::changes() const {
    std::lock_guard lock(mutex_);
    return changes_;
}

// A call still waiting for its answer can add a change after this, with no matching entry in the
// calls.
void RecordingStore::forget() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    changes_.clear();
}

// Each call is noted when it is made, and noted again as a change when its answer
// says it changed something.
void RecordingStore::recordRun(int64_t day, const std::string& uid, const std::string& name, int64_t bet, int64_t win,
                               StoreAnswer<bool> done) {
    note("recordRun");
    // The callback holds a plain `this`, so this object must outlive each answer still to come.
    inner_->recordRun(day, uid, name, bet, win, [this, done](bool stored) {
        // Noted before the answer is passed on: whoever has the answer already finds the change in
        // the log.
        if (stored) noteChange("recordRun");
        done(stored);
    });
}

void RecordingStore::recordName(int64_t day, const std::string& uid, const std::string& name, StoreAnswer<bool> done) {
    note("recordName");
    inner_->recordName(day, uid, name, [this, done](bool stored) {
        if (stored) noteChange("recordName");
        done(stored);
    });
}

void RecordingStore::board(int64_t day, const std::string& uid, int listed, std::optional<uint64_t> knownVersion,
                           StoreAnswer<std::optional<DayBoard>> done) {
    note("board");
    inner_->board(day, uid, listed, knownVersion, std::move(done));
}

void RecordingStore::collectPrizes(int64_t firstDay, int64_t lastDay, const std::string& uid,
                                   StoreAnswer<std::optional<int64_t>> done) {
    note("collectPrizes");
    inner_->collectPrizes(firstDay, lastDay, uid, [this, done](std::optional<int64_t> paid) {
        // No answer and a payment of 0 both count as no change.
        if (paid.value_or(0) > 0) noteChange("collectPrizes");
        done(paid);
    });
}

void RecordingStore::registerDevice(const std::string& uid, const std::string& secretHex, int64_t now,
                                    StoreAnswer<std::optional<Registration>> done) {
    note("registerDevice");
    inner_->registerDevice(uid, secretHex, now, [this, done](std::optional<Registration> result) {
        if (result == Registration::Registered) noteChange("registerDevice");
        done(result);
    });
}

void RecordingStore::deviceSecret(const std::string& uid, StoreAnswer<std::optional<std::string>> done) {
    note("deviceSecret");
    inner_->deviceSecret(uid, std::move(done));
}

void RecordingStore::useNonce(const std::string& uid, const std::string& nonce, int64_t now,
                              StoreAnswer<std::optional<bool>> done) {
    note("useNonce");
    // Passed on unexamined: a nonce shows among the calls, not among the changes.
    inner_->useNonce(uid, nonce, now, std::move(done));
}

void RecordingStore::findRun(const std::string& id, StoreAnswer<RunLookup> done) {
    note("findRun");
    inner_->findRun(id, std::move(done));
}

void RecordingStore::recordTicketedRun(const RunTicket& ticket, const std::string& name, int64_t bet, int64_t win,
                                       StoreAnswer<std::optional<RunClaim>> done) {
    note("recordTicketedRun");
    inner_->recordTicketedRun(ticket, name, bet, win, [this, done](std::optional<RunClaim> claim) {
        // An empty claim compares unequal to Recorded, so a failed call is no change.
        if (claim == RunClaim::Recorded) noteChange("recordTicketedRun");
        done(claim);
    });
}

}  // namespace servertest
