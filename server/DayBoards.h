#pragma once
// The boards of the SQLite store in the memory of the server that owns the file:
// every player's best score of a day in an order-statistics tree, their names, the
// day's bet total. A board read takes the leaders and a player's standing from here
// in logarithmic time instead of scanning the scores table. The writer applies every
// committed change before its request is answered, so a read sees every answered
// report, and loads a day from the file the first time it is asked for (on its own
// thread, so a load and the commits around it come in order); days older than the
// kept week are dropped.
#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/TournamentStore.h"

namespace quillserver {

class DayBoards {
public:
    // The board of `day` for `uid`; nothing while the day is not loaded.
    std::optional<DayBoard> board(int64_t day, const std::string& uid, int listed,
                                  std::optional<uint64_t> knownVersion);
    bool isLoaded(int64_t day);
    // A day's rows (uid, name, best) and bet total as the file has them (the
    // writer's thread); a day loaded already is left as it is.
    void load(int64_t day, std::vector<LeaderboardRow> rows, int64_t totalBet);

    // Committed changes (the writer's thread, before the change is answered). Days
    // not loaded yet are left alone: they are read whole when first asked for.
    void recordRun(int64_t day, const std::string& uid, const std::string& name, int64_t bet, int64_t win);
    void recordName(const std::string& uid, const std::string& name);
    // A close drops what it closed (and the week before).
    void dropDaysBefore(int64_t day);

private:
    struct Entry {
        int64_t best;
        std::string uid;
    };
    // Highest score first; equal scores by descending uid, as the list shows them.
    struct Order {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.best != b.best ? a.best > b.best : a.uid > b.uid;
        }
    };
    using Ranking = __gnu_pbds::tree<Entry, __gnu_pbds::null_type, Order, __gnu_pbds::rb_tree_tag,
                                     __gnu_pbds::tree_order_statistics_node_update>;
    struct Day {
        Ranking ranking;
        std::unordered_map<std::string, int64_t> best;
        int64_t totalBet = 0;
    };

    // Players with a better score than `score`.
    static int64_t ahead(const Ranking& ranking, int64_t score);
    // Whether `entry` (in `ranking`) is among the listed leaders or shares the last
    // listed score.
    static bool touchesListed(const Ranking& ranking, const Entry& entry);

    std::mutex mutex_;
    std::map<int64_t, Day> days_;
    // Names of the players on any loaded day.
    std::unordered_map<std::string, std::string> names_;
    // Moves when the listed leaders of any day may have changed.
    uint64_t version_ = 1;
};

}  // namespace quillserver
