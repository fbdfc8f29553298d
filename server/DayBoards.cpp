/*
 * Keeps daily rankings in memory and answers board reads from them. load fills a day once,
 * recordRun and recordName apply later changes, and board reads leaders and standing under the
 * same mutex. One version counter covers the loaded days together: a caller that names the current
 * version gets no leaders, so a change that may alter a list has to move it.
 */
#include "server/DayBoards.h"

#include <algorithm>
#include <mutex>

#include "server/LeaderboardRules.h"

namespace quillserver {

// order_of_key counts the entries that sort before the key, and the key here sorts before others
// of its score. With scores 90, 80, 80, 70, ahead of 80 is 1 and ahead of 79 is 3, so 2 players
// share 80.
int64_t DayBoards::ahead(const Ranking& ranking, int64_t score) {
    // Every entry with a better score orders before (score, the largest uid) and
    // every entry with this score after it.
    // Longer than any device id, of the byte no UTF-8 text holds.
    static const std::string kLargestUid(256, '\xff');
    return static_cast<int64_t>(ranking.order_of_key(Entry{score, kLargestUid}));
}

bool DayBoards::isLoaded(int64_t day) {
    std::lock_guard lock(mutex_);
    return days_.count(day) != 0;
}

void DayBoards::load(int64_t day, std::vector<LeaderboardRow> rows, int64_t totalBet) {
    std::lock_guard lock(mutex_);
    auto [found, added] = days_.try_emplace(day);
    // A loaded day already has the runs recorded since, which the same rows read again must not
    // overwrite.
    if (!added) return;
    Day& loaded = found->second;
    loaded.totalBet = totalBet;
    for (LeaderboardRow& row : rows) {
        loaded.ranking.insert(Entry{row.score, row.uid});
        loaded.best[row.uid] = row.score;
        names_[row.uid] = std::move(row.name);
    }
}

std::optional<DayBoard> DayBoards::board(int64_t day, const std::string& uid, int listed,
                                         std::optional<uint64_t> knownVersion) {
    std::lock_guard lock(mutex_);
    auto found = days_.find(day);
    if (found == days_.end()) return std::nullopt;
    const Day& board = found->second;
    DayBoard answer;
    answer.version = version_;
    // An empty knownVersion never equals the counter, so such a caller gets the full list.
    answer.unchanged = knownVersion == version_;
    // The bet total is sent even for an unchanged board, because a run can raise it without moving
    // the version.
    answer.totalBet = board.totalBet;
    if (!answer.unchanged) {
        for (auto it = board.ranking.begin(); it != board.ranking.end() && listed-- > 0; ++it) {
            auto name = names_.find(it->uid);
            answer.leaders.push_back({it->uid, name == names_.end() ? std::string() : name->second, it->best});
        }
        if (!answer.leaders.empty()) {
            const int64_t last = answer.leaders.back().score;
            answer.lastScoreTied = ahead(board.ranking, last - 1) - ahead(board.ranking, last);
        }
    }
    if (auto own = board.best.find(uid); own != board.best.end()) {
        PlayerStanding standing;
        standing.score = own->second;
        standing.playersAhead = ahead(board.ranking, own->second);
        // Scores are whole numbers, so asking for one point less counts this score's holders too.
        // The player is among them, so the result is at least 1.
        standing.playersTied = ahead(board.ranking, own->second - 1) - standing.playersAhead;
        answer.player = standing;
    }
    return answer;
}

bool DayBoards::touchesListed(const Ranking& ranking, const Entry& entry) {
    const auto listed = static_cast<size_t>(LeaderboardRules::kListedLeaders);
    // order_of_key is zero-based: with 3 listed, positions 0 to 2 are on the list. The size test
    // also protects find_by_order below, which needs an entry at listed - 1.
    if (ranking.order_of_key(entry) < listed || ranking.size() <= listed) return true;
    // A score equal to the last listed one changes how many share it.
    return entry.best >= ranking.find_by_order(listed - 1)->best;
}

void DayBoards::recordRun(int64_t day, const std::string& uid, const std::string& name, int64_t bet, int64_t win) {
    std::lock_guard lock(mutex_);
    auto found = days_.find(day);
    // Only the names of players on a loaded board are kept.
    if (found == days_.end()) {
        // The player may be on another loaded day, whose list shows the same name.
        if (auto known = names_.find(uid); known != names_.end()) known->second = name;
        ++version_;
        return;
    }
    Day& board = found->second;
    board.totalBet = std::min(board.totalBet + bet, LeaderboardRules::kMaxTotalBet);
    bool listedChanged = names_[uid] != name;
    names_[uid] = name;
    auto [best, added] = board.best.try_emplace(uid, win);
    if (added || win > best->second) {
        if (!added) {
            // The old place is checked before the entry goes and the new one after it is inserted,
            // since either can alter the list or its last tie. The erase needs the old score, as
            // it is part of the key, so best changes only afterwards.
            listedChanged |= touchesListed(board.ranking, Entry{best->second, uid});
            board.ranking.erase(Entry{best->second, uid});
            best->second = win;
        }
        board.ranking.insert(Entry{win, uid});
        listedChanged |= touchesListed(board.ranking, Entry{win, uid});
    }
    if (listedChanged) ++version_;
}

void DayBoards::recordName(const std::string& uid, const std::string& name) {
    std::lock_guard lock(mutex_);
    ++version_;
    if (auto known = names_.find(uid); known != names_.end()) known->second = name;
}

void DayBoards::dropDaysBefore(int64_t day) {
    std::lock_guard lock(mutex_);
    ++version_;
    // lower_bound gives the first day not before `day`, so `day` itself stays.
    days_.erase(days_.begin(), days_.lower_bound(day));
}

}  // namespace quillserver
