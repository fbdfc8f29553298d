#pragma once
// Where the leaderboards, the registered devices and the run tickets live. Every
// answer is built from the store: several servers can share one Redis store, while a
// SQLite store belongs to the one server that opened it.
//
// Each operation is all or nothing; false or an empty optional means the store
// failed (a log line says why) and the request answers 503.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillserver {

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
// once when the run is over.
struct RunTicket {
    std::string id;
    std::string uid;
    int64_t issuedAt = 0;  // Unix seconds
    int64_t day = 0;       // the UTC day of issue: the board the run counts on
    bool reported = false;
};

enum class Registration { Registered, Taken };
enum class RunClaim { Recorded, AlreadyReported };

struct DayBoard {
    int64_t totalBet = 0;
    // The best players, highest score first; equal scores by descending uid.
    std::vector<LeaderboardRow> leaders;
    // How many players on the whole board share the last listed score.
    int64_t lastScoreTied = 0;
    // The asking player, when on the board.
    std::optional<PlayerStanding> player;
};

class TournamentStore {
public:
    // A nonce is a replay while it was seen for its device this recently.
    static constexpr int kNonceKeepSeconds = 600;

    virtual ~TournamentStore() = default;

    // A finished run: the name is stored, the bet joins the day's pool and the
    // win becomes the player's score when it beats the day's best.
    [[nodiscard]] virtual bool recordRun(int64_t day, const std::string& uid, const std::string& name, int64_t bet,
                                         int64_t win) = 0;
    // A new name only; the player joins no board.
    [[nodiscard]] virtual bool recordName(int64_t day, const std::string& uid, const std::string& name) = 0;
    // The day's board with at most `listed` leaders and the player's standing.
    [[nodiscard]] virtual std::optional<DayBoard> board(int64_t day, const std::string& uid, int listed) = 0;
    // Closes every board of the days firstDay..lastDay the player is on (once for
    // all players), then pays the player's prizes of those days not paid yet and
    // marks them paid. The total paid now; 0 when there is nothing.
    [[nodiscard]] virtual std::optional<int64_t> collectPrizes(int64_t firstDay, int64_t lastDay,
                                                               const std::string& uid) = 0;

    // ---- Devices and runs ---------------------------------------------------------
    // Registers `uid` with its secret (hex); Taken, changing nothing, when the id is
    // registered already. A device is never forgotten: an id cannot be registered
    // twice, however long it sleeps.
    [[nodiscard]] virtual std::optional<Registration> registerDevice(const std::string& uid,
                                                                     const std::string& secretHex, int64_t now) = 0;
    // The hex secret of a registered device, "" for an unknown one.
    [[nodiscard]] virtual std::optional<std::string> deviceSecret(const std::string& uid) = 0;
    // True the first time `nonce` comes from `uid` within kNonceKeepSeconds before
    // `now` (and remembers it); false for a replay.
    [[nodiscard]] virtual std::optional<bool> useNonce(const std::string& uid, const std::string& nonce,
                                                       int64_t now) = 0;
    [[nodiscard]] virtual bool issueRun(const RunTicket& ticket) = 0;
    // Fills `ticket` with the ticket `id`, or leaves it empty when there is none.
    [[nodiscard]] virtual bool findRun(const std::string& id, std::optional<RunTicket>& ticket) = 0;
    // Marks the ticket reported and records the run on its day's board, both or
    // neither; AlreadyReported, changing nothing, when another report came first.
    [[nodiscard]] virtual std::optional<RunClaim> recordTicketedRun(const RunTicket& ticket, const std::string& name,
                                                                    int64_t bet, int64_t win) = 0;
};

}  // namespace quillserver
