/*
 * Builds the ranking answer from a part shared by the players and a part written for one. A caller
 * passes the version from knownVersion to the store, hands the board it gets to rendering, and
 * gives the result to answer. A null from rendering means the board must be fetched again in full.
 * The mutex guards only the kept pointer; the rendering behind it is const, so requests go on
 * reading it unlocked while another takes its place.
 */
#include "server/BoardRendering.h"

#include <algorithm>

#include "server/LeaderboardRules.h"
#include "server/PlistWriter.h"

namespace quillserver {
namespace {
// Inside <plist><dict><key>RankData</key><dict>.
constexpr int kRankDataDepth = 2;
// A row of the list takes about this much text.
constexpr size_t kRowBytes = 240;
}  // namespace

std::optional<uint64_t> BoardRendering::knownVersion(int64_t day) const {
    std::lock_guard lock(mutex_);
    if (!kept_ || kept_->day != day) return std::nullopt;
    return kept_->version;
}

std::shared_ptr<const BoardRendering::Shared> BoardRendering::rendering(int64_t day, const DayBoard& board) {
    const int64_t pool = LeaderboardRules::prizePool(board.totalBet);
    std::shared_ptr<const Shared> fresh;
    if (board.unchanged) {
        // The kept leaders, or ones a moment newer another request kept meanwhile;
        // none (the day turned over meanwhile) sends the caller back to the store.
        std::shared_ptr<const Shared> kept;
        {
            std::lock_guard lock(mutex_);
            kept = kept_;
        }
        // The store left the leaders out, so they must come from a rendering at least as new as
        // the board it answered with.
        if (!kept || kept->day != day || kept->version < board.version) return nullptr;
        if (kept->pool == pool) return kept;
        // The kept rendering may still be in use by other requests, so its leaders are copied into
        // a new one and it is left untouched.
        fresh = render(day, kept->version, kept->leaders, kept->lastScoreTied, pool);
    } else {
        fresh = render(day, board.version, board.leaders, board.lastScoreTied, pool);
    }
    // Rendering ran without the lock, so another request may have stored its own result meanwhile
    // and kept_ has to be looked at again. Equal versions do replace, which lets a new pool take
    // over.
    std::lock_guard lock(mutex_);
    // An older rendering never replaces a newer one of the same day.
    if (!kept_ || kept_->day != day || kept_->version <= fresh->version) kept_ = fresh;
    return fresh;
}

std::shared_ptr<const BoardRendering::Shared> BoardRendering::render(int64_t day, uint64_t version,
                                                                     std::vector<LeaderboardRow> leaders,
                                                                     int64_t lastScoreTied, int64_t pool) {
    auto shared = std::make_shared<Shared>();
    shared->day = day;
    shared->version = version;
    shared->leaders = std::move(leaders);
    shared->lastScoreTied = lastScoreTied;
    shared->pool = pool;
    PlistWriter plist = PlistWriter::fragment(kRankDataDepth);
    plist.reserve(128 + shared->leaders.size() * kRowBytes);
    plist.key("PrizePool").integer(pool);
    plist.key("RankingList").beginArray();
    const std::vector<LeaderboardRow>& rows = shared->leaders;
    // Each pass handles one group of equal scores, which share rank and bonus. Scores 900, 700,
    // 700, 500 get ranks 1, 2, 2, 4, because the rank is the index of the group's first row plus
    // one.
    for (size_t first = 0; first < rows.size();) {
        size_t end = first;
        while (end < rows.size() && rows[end].score == rows[first].score) ++end;
        // Only the lowest listed score can have tied players below the list.
        int64_t tied = end == rows.size() ? lastScoreTied : static_cast<int64_t>(end - first);
        int64_t rank = static_cast<int64_t>(first) + 1;
        // The bonus depends on everyone who shares the score, listed or not: two rows at the end
        // with lastScoreTied 5 are paid as a tie of five. The max keeps the count from falling
        // below the rows shown.
        int64_t bonus = LeaderboardRules::prizeForTie(pool, rank, std::max<int64_t>(tied, end - first));
        for (size_t i = first; i < end; ++i) {
            plist.beginDict();
            plist.key("name").string(rows[i].name);
            plist.key("score").integer(rows[i].score);
            plist.key("Bonus").integer(bonus);
            plist.key("Ranking").integer(rank);
            plist.endDict();
        }
        first = end;
    }
    plist.endArray();
    shared->lines = plist.finishFragment();
    return shared;
}

std::string BoardRendering::answer(const Shared& shared, const DayBoard& board, int64_t secondsToClose) {
    PlistWriter plist;
    plist.reserve(shared.lines.size() + 512);
    plist.beginDict().key("RankData").beginDict();
    plist.key("UserData").beginDict();
    // A player without a score on this day gets an empty "UserData" dictionary.
    if (board.player) {
        const PlayerStanding& own = *board.player;
        int64_t rank = own.playersAhead + 1;
        plist.key("UserTodayBestScore").integer(own.score);
        // Taking the pool from the shared part keeps this bonus in step with the "PrizePool" and
        // the list sent in the same answer.
        plist.key("UserBonus").integer(LeaderboardRules::prizeForTie(shared.pool, rank, own.playersTied));
        plist.key("UserRanking").integer(rank);
    }
    plist.endDict();
    plist.key("RemainTime").integer(secondsToClose);
    // These lines were written for the depth inside "RankData", so they must go in while that
    // dictionary is the innermost open one.
    plist.raw(shared.lines);
    plist.endDict().endDict();
    return plist.finish();
}

}  // namespace quillserver
