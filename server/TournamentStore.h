#pragma once
// Where the leaderboards, the registered devices and the run tickets live. Every
// answer is built from the store: several servers can share one Redis store, while a
// SQLite store belongs to the one server that opened it.
//
// Every call answers through its `done` exactly once, either at once on the calling
// thread (a read SQLite serves from memory or its file) or later on a thread of the
// store's own (a commit, a Redis round trip), so the caller never waits; `done` must
// be quick and must not call back into a blocking wait. Each operation is all or
// nothing; false or an empty optional means the store failed (a log line says why)
// and the request answers 503.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillserver {

template <class Result>
using StoreAnswer = std::function<void(Result)>;

struct LeaderboardRow {
    std::string uid;
    std::string name;
    int64_t score = 0;
};

struct PlayerStanding {
    int64_t score = 0;
    // Players with a higher score.
    int64_t playersAhead = 0;
    // Players with this score, the player included.
    int64_t playersTied = 1;
};

// A Lucky Mode run's ticket: issued when the run's first paid spin starts, reported
// once when the run is over. The server checks the tickets it issues by their MAC
// (RunTickets) and does not store them; the store holds the reported ones, and the
// unreported ones an older server stored when it issued them.
struct RunTicket {
    std::string id;
    std::string uid;
    int64_t issuedAt = 0;  // Unix seconds
    int64_t day = 0;       // the UTC day of issue: the board the run counts on
    bool reported = false;
};

enum class Registration { Registered, Taken };
enum class RunClaim { Recorded, AlreadyReported };

// A ticket looked up: `ok` false when the store failed, else the ticket if any.
struct RunLookup {
    bool ok = false;
    std::optional<RunTicket> ticket;
};

struct DayBoard {
    int64_t totalBet = 0;
    // The best players, highest score first; equal scores by descending uid.
    std::vector<LeaderboardRow> leaders;
    // How many players on the whole board share the last listed score.
    int64_t lastScoreTied = 0;
    // The asking player, when on the board.
    std::optional<PlayerStanding> player;
    // Changes whenever the listed leaders may have changed (who is listed, in what
    // order, under what name, how many share the last listed score), so that they can
    // be kept while they are the same; the bet total changes with every run and is
    // always read.
    uint64_t version = 0;
    // The leaders are still at the version the caller knew: `leaders` and
    // `lastScoreTied` are left out.
    bool unchanged = false;
};

class TournamentStore {
public:
    // A nonce is a replay while it was seen for its device this recently.
    static constexpr int kNonceKeepSeconds = 600;

    virtual ~TournamentStore() = default;

    // A finished run: the name is stored, the bet joins the day's pool and the
    // win becomes the player's score when it beats the day's best.
    virtual void recordRun(int64_t day, const std::string& uid, const std::string& name, int64_t bet, int64_t win,
                           StoreAnswer<bool> done) = 0;
    // A new name only; the player joins no board.
    virtual void recordName(int64_t day, const std::string& uid, const std::string& name, StoreAnswer<bool> done) = 0;
    // The day's board with at most `listed` leaders and the player's standing. When
    // the leaders are still at `knownVersion` (a version an earlier answer gave for the
    // same day), the store may leave them out, marked `unchanged`.
    virtual void board(int64_t day, const std::string& uid, int listed, std::optional<uint64_t> knownVersion,
                       StoreAnswer<std::optional<DayBoard>> done) = 0;
    // Closes every board of the days firstDay..lastDay the player is on (once for
    // all players), then pays the player's prizes of those days not paid yet and
    // marks them paid. The total paid now; 0 when there is nothing.
    virtual void collectPrizes(int64_t firstDay, int64_t lastDay, const std::string& uid,
                               StoreAnswer<std::optional<int64_t>> done) = 0;

    // ---- Devices and runs ---------------------------------------------------------
    // Registers `uid` with its secret (hex); Taken, changing nothing, when the id is
    // registered already. A device is never forgotten: an id cannot be registered
    // twice, however long it sleeps.
    virtual void registerDevice(const std::string& uid, const std::string& secretHex, int64_t now,
                                StoreAnswer<std::optional<Registration>> done) = 0;
    // The hex secret of a registered device, "" for an unknown one.
    virtual void deviceSecret(const std::string& uid, StoreAnswer<std::optional<std::string>> done) = 0;
    // True the first time `nonce` comes from `uid` within kNonceKeepSeconds before
    // `now` (and remembers it); false for a replay.
    virtual void useNonce(const std::string& uid, const std::string& nonce, int64_t now,
                          StoreAnswer<std::optional<bool>> done) = 0;
    // The key that signs run tickets (RunTickets::kKeyBytes raw bytes): made once when
    // the store is first opened and kept in it, so tickets outlive a restart and every
    // server sharing the store accepts the others'. Never logged or answered.
    virtual const std::string& runTicketKey() const = 0;
    // The ticket the store holds under `id`: one reported, or one an older server
    // issued and stored.
    virtual void findRun(const std::string& id, StoreAnswer<RunLookup> done) = 0;
    // Keeps the ticket as reported (storing it when the store does not hold it yet)
    // and records the run on its day's board, both or neither; AlreadyReported,
    // changing nothing, when another report came first. Reported tickets are kept
    // past the payment window, so a report of one always finds it reported.
    virtual void recordTicketedRun(const RunTicket& ticket, const std::string& name, int64_t bet, int64_t win,
                                   StoreAnswer<std::optional<RunClaim>> done) = 0;
};

}  // namespace quillserver
