#pragma once
// Where the leaderboards live. The server keeps nothing between requests: every
// answer is built from the store, so several servers can share one store.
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
};

}  // namespace quillserver
