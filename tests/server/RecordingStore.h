#pragma once
// A real tournament store behind a log of the calls that reach it: a refused
// request must show up here as no call at all, or as no call that changed anything.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/TournamentStore.h"

namespace servertest {

class RecordingStore : public quillserver::TournamentStore {
public:
    explicit RecordingStore(std::unique_ptr<quillserver::TournamentStore> inner) : inner_(std::move(inner)) {}

    // Every call so far, by name ("recordRun" ...), in order.
    std::vector<std::string> calls() const;
    // The calls that changed a board, a prize, a device or a ticket.
    std::vector<std::string> changes() const;
    void forget();

    bool recordRun(int64_t day, const std::string& uid, const std::string& name, int64_t bet, int64_t win) override;
    bool recordName(int64_t day, const std::string& uid, const std::string& name) override;
    std::optional<quillserver::DayBoard> board(int64_t day, const std::string& uid, int listed) override;
    std::optional<int64_t> collectPrizes(int64_t firstDay, int64_t lastDay, const std::string& uid) override;
    std::optional<quillserver::Registration> registerDevice(const std::string& uid, const std::string& secretHex,
                                                            int64_t now) override;
    std::optional<std::string> deviceSecret(const std::string& uid) override;
    std::optional<bool> useNonce(const std::string& uid, const std::string& nonce, int64_t now) override;
    bool issueRun(const quillserver::RunTicket& ticket) override;
    bool findRun(const std::string& id, std::optional<quillserver::RunTicket>& ticket) override;
    std::optional<quillserver::RunClaim> recordTicketedRun(const quillserver::RunTicket& ticket,
                                                           const std::string& name, int64_t bet, int64_t win) override;

private:
    void note(const char* call, bool changed);

    std::unique_ptr<quillserver::TournamentStore> inner_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, bool>> calls_;
};

}  // namespace servertest
