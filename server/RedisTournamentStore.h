#pragma once
// The leaderboards in Redis, for more traffic than one machine holds; any number
// of servers can share one Redis.
//
// Per day D, under the prefix P:
//   P:D:scores   sorted set, uid -> best run win (ZADD GT keeps the best)
//   P:D:names    hash, uid -> name as last reported that day
//   P:D:bet      integer, coins bet in the day's runs
//   P:D:settled  set once when the board is closed
//   P:D:prizes   hash, uid -> prize, written at the close
//   P:D:paid     hash, uid -> 1 once the prize was reported
// Every key expires a week after its board closes. A report and a board read
// each run as one script inside Redis: one round trip, and atomic.
//
// Devices, nonces and tickets:
//   P:device:U      the secret of device U, set once (SET NX), never expiring
//   P:nonce:U:N     nonce N of device U, for ten minutes (SET NX EX)
//   P:run:R         hash of reported ticket R: uid, issued, day, reported; expires a
//                   day after the payment window (an older server stored every
//                   ticket here when it issued it, without reported)
//   P:runticketkey  the key that signs run tickets (hex), set once (SET NX)
//   P:boardversion  counts every change a board may show (runs, renames, closes)
// Every call answers on the thread of the lane it went through.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/RedisLane.h"
#include "server/TournamentStore.h"

namespace quillserver {

class RedisTournamentStore : public TournamentStore {
public:
    // Opens `connections` lanes to host:port (see RedisLane.h); nullptr when Redis
    // cannot be reached.
    static std::unique_ptr<RedisTournamentStore> open(const std::string& host, int port, std::string prefix,
                                                      int connections = 8);

    void recordRun(int64_t day, const std::string& uid, const std::string& name, int64_t bet, int64_t win,
                   StoreAnswer<bool> done) override;
    void recordName(int64_t day, const std::string& uid, const std::string& name, StoreAnswer<bool> done) override;
    void board(int64_t day, const std::string& uid, int listed, std::optional<uint64_t> knownVersion,
               StoreAnswer<std::optional<DayBoard>> done) override;
    void collectPrizes(int64_t firstDay, int64_t lastDay, const std::string& uid,
                       StoreAnswer<std::optional<int64_t>> done) override;
    void registerDevice(const std::string& uid, const std::string& secretHex, int64_t now,
                        StoreAnswer<std::optional<Registration>> done) override;
    void deviceSecret(const std::string& uid, StoreAnswer<std::optional<std::string>> done) override;
    void useNonce(const std::string& uid, const std::string& nonce, int64_t now,
                  StoreAnswer<std::optional<bool>> done) override;
    const std::string& runTicketKey() const override { return runTicketKey_; }
    void findRun(const std::string& id, StoreAnswer<RunLookup> done) override;
    void recordTicketedRun(const RunTicket& ticket, const std::string& name, int64_t bet, int64_t win,
                           StoreAnswer<std::optional<RunClaim>> done) override;

private:
    struct Claim;
    explicit RedisTournamentStore(std::string prefix) : prefix_(std::move(prefix)) {}
    std::string key(int64_t day, const char* kind) const;
    std::string key(const char* kind, const std::string& id) const;
    std::string versionKey() const;
    void settleNext(const std::shared_ptr<Claim>& claim);
    void payPrizes(const std::shared_ptr<Claim>& claim);
    RedisLane& nextLane();
    bool loadRunTicketKey();

    std::string prefix_;
    std::string runTicketKey_;
    std::vector<std::unique_ptr<RedisLane>> lanes_;
    std::atomic<size_t> next_{0};
};

}  // namespace quillserver
