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

    void recordRun(int64_t day, const std::string& uid, const std::string& name, int64_t bet, int64_t win,
                   quillserver::StoreAnswer<bool> done) override;
    void recordName(int64_t day, const std::string& uid, const std::string& name,
                    quillserver::StoreAnswer<bool> done) override;
    void board(int64_t day, const std::string& uid, int listed, std::optional<uint64_t> knownVersion,
               quillserver::StoreAnswer<std::optional<quillserver::DayBoard>> done) override;
    void collectPrizes(int64_t firstDay, int64_t lastDay, const std::string& uid,
                       quillserver::StoreAnswer<std::optional<int64_t>> done) override;
    void registerDevice(const std::string& uid, const std::string& secretHex, int64_t now,
                        quillserver::StoreAnswer<std::optional<quillserver::Registration>> done) override;
    void deviceSecret(const std::string& uid, quillserver::StoreAnswer<std::optional<std::string>> done) override;
    void useNonce(const std::string& uid, const std::string& nonce, int64_t now,
                  quillserver::StoreAnswer<std::optional<bool>> done) override;
    const std::string& runTicketKey() const override { return inner_->runTicketKey(); }
    void findRun(const std::string& id, quillserver::StoreAnswer<quillserver::RunLookup> done) override;
    void recordTicketedRun(const quillserver::RunTicket& ticket, const std::string& name, int64_t bet, int64_t win,
                           quillserver::StoreAnswer<std::optional<quillserver::RunClaim>> done) override;

private:
    void note(const char* call);
    void noteChange(const char* call);

    std::unique_ptr<quillserver::TournamentStore> inner_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<std::string> changes_;
};

}  // namespace servertest
