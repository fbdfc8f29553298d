#pragma once
// The rules of the daily Lucky Mode leaderboard.
//
// - A day is a UTC calendar day; its board closes at 00:00 UTC.
// - A player's score for the day is the best single run win of the day.
// - Players are ranked by score; equal scores share a rank (1, 2, 2, 4).
// - The prize pool is 100,000 coins plus 5 % of every coin bet in the day's runs.
// - At the close the top ten places share the pool: 30, 20, 12, 9, 7, 6, 5, 4, 4
//   and 3 %. Players tied across places split those places' shares evenly, so a
//   tie never pays more in total than the places it covers. Amounts are whole
//   coins, rounded down.
#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace quillserver {

struct ScoredPlayer {
    std::string uid;
    int64_t score = 0;
};

struct Prize {
    std::string uid;
    int64_t amount = 0;
};

class LeaderboardRules {
public:
    static constexpr int64_t kDaySeconds = 86400;
    static constexpr int64_t kBasePool = 100000;
    static constexpr int64_t kPoolPercentOfBets = 5;
    static constexpr std::array<int64_t, 10> kPlaceSharePercent{30, 20, 12, 9, 7, 6, 5, 4, 4, 3};
    static constexpr int64_t kPrizedPlaces = static_cast<int64_t>(kPlaceSharePercent.size());
    // Unpaid prizes wait this many days; older boards are dropped.
    static constexpr int64_t kKeptDays = 7;
    // Rows of "RankingList".
    static constexpr int kListedLeaders = 50;
    // The day's bet total stops growing here, far above any real day, so the
    // prize arithmetic can never overflow.
    static constexpr int64_t kMaxTotalBet = 1'000'000'000'000'000'000;

    static int64_t dayOf(time_t now);
    // Seconds until the board of `now`'s day closes (1 to 86400).
    static int64_t secondsToClose(time_t now);
    static int64_t prizePool(int64_t totalBet);
    // What each of `tiedPlayers` players sharing `firstPlace` (1-based) wins.
    static int64_t prizeForTie(int64_t pool, int64_t firstPlace, int64_t tiedPlayers);
    // The prizes of a closed board. `contenders` are the board's best players in
    // descending score order: at least every player placed in the top ten and
    // everyone tied with the tenth.
    static std::vector<Prize> closingPrizes(int64_t pool, const std::vector<ScoredPlayer>& contenders);
};

}  // namespace quillserver
