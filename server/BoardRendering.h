#pragma once
// The part of a getrank.php answer every player gets alike, the prize pool and the
// list of leaders with their prizes, rendered once and shared by the requests that
// come while it stays the same; only a player's own standing and the time left are
// written per request. The leaders are kept while their version stays (the store
// then need not send them); the pool moves with every run, and a new pool renders
// the kept leaders again with their new prizes.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/TournamentStore.h"

namespace quillserver {

class BoardRendering {
public:
    struct Shared {
        int64_t day = 0;
        uint64_t version = 0;
        std::vector<LeaderboardRow> leaders;
        int64_t lastScoreTied = 0;
        int64_t pool = 0;
        // "PrizePool" and "RankingList", as plist lines inside "RankData".
        std::string lines;
    };

    // The version of the rendering kept for `day`, if any (for the store's query).
    std::optional<uint64_t> knownVersion(int64_t day) const;
    // The rendering of `board` (`day`): the kept one when the store found the board
    // unchanged, else a new one, kept for those who come next. Nothing when the board
    // came unchanged but the kept rendering is gone: ask the store for all of it.
    std::shared_ptr<const Shared> rendering(int64_t day, const DayBoard& board);

    // The whole answer for one player.
    static std::string answer(const Shared& shared, const DayBoard& board, int64_t secondsToClose);

private:
    static std::shared_ptr<const Shared> render(int64_t day, uint64_t version, std::vector<LeaderboardRow> leaders,
                                                int64_t lastScoreTied, int64_t pool);

    mutable std::mutex mutex_;
    std::shared_ptr<const Shared> kept_;
};

}  // namespace quillserver
