#include "server/TournamentService.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "server/LeaderboardRules.h"
#include "server/PlistWriter.h"

namespace quillserver {
namespace {

ServiceAnswer failure(int status, const char* reason) { return {status, std::string(reason) + "\n"}; }

ServiceAnswer storeFailure(const char* call) {
    engine::log("TournamentService::%s the store failed; answering 503", call);
    return failure(503, "Service Unavailable");
}

}  // namespace

ServiceAnswer TournamentService::handle(TournamentCall call, const std::string& body) {
    TournamentRequest request;
    switch (TournamentRequest::parse(call, body, serviceKey_, request)) {
        case RequestVerdict::Malformed: return failure(400, "Bad Request");
        case RequestVerdict::WrongKey: return failure(403, "Forbidden");
        case RequestVerdict::Accepted: break;
    }
    switch (call) {
        case TournamentCall::GetWin: return getWin(request);
        case TournamentCall::ReportScore: return reportScore(request);
        case TournamentCall::GetRank: return getRank(request);
    }
    return failure(400, "Bad Request");
}

ServiceAnswer TournamentService::getWin(const TournamentRequest& request) {
    int64_t today = LeaderboardRules::dayOf(engine::Clock::now());
    std::optional<int64_t> paid =
        store_.collectPrizes(today - LeaderboardRules::kKeptDays, today - 1, request.uniqid);
    if (!paid) return storeFailure("getWin");
    PlistWriter plist;
    plist.beginDict().key("UserData").beginDict().key("UserBonus").integer(*paid).endDict().endDict();
    return {200, plist.finish()};
}

ServiceAnswer TournamentService::reportScore(const TournamentRequest& request) {
    int64_t today = LeaderboardRules::dayOf(engine::Clock::now());
    // Bet and win 0 is the rename the name dialogs send: the player joins no board.
    bool stored = request.curbet == 0 ? store_.recordName(today, request.uniqid, request.name)
                                      : store_.recordRun(today, request.uniqid, request.name, request.curbet,
                                                         request.curwin);
    if (!stored) return storeFailure("reportScore");
    PlistWriter plist;
    plist.beginDict().endDict();
    return {200, plist.finish()};
}

ServiceAnswer TournamentService::getRank(const TournamentRequest& request) {
    time_t now = engine::Clock::now();
    int64_t today = LeaderboardRules::dayOf(now);
    std::optional<DayBoard> board = store_.board(today, request.uniqid, LeaderboardRules::kListedLeaders);
    if (!board) return storeFailure("getRank");
    int64_t pool = LeaderboardRules::prizePool(board->totalBet);

    PlistWriter plist;
    plist.beginDict().key("RankData").beginDict();
    plist.key("UserData").beginDict();
    if (board->player) {
        const PlayerStanding& own = *board->player;
        int64_t rank = own.playersAhead + 1;
        plist.key("UserTodayBestScore").integer(own.score);
        plist.key("UserBonus").integer(LeaderboardRules::prizeForTie(pool, rank, own.playersTied));
        plist.key("UserRanking").integer(rank);
    }
    plist.endDict();
    plist.key("RemainTime").integer(LeaderboardRules::secondsToClose(now));
    plist.key("PrizePool").integer(pool);
    plist.key("RankingList").beginArray();
    const std::vector<LeaderboardRow>& rows = board->leaders;
    for (size_t first = 0; first < rows.size();) {
        size_t end = first;
        while (end < rows.size() && rows[end].score == rows[first].score) ++end;
        // Only the lowest listed score can have tied players below the list.
        int64_t tied = end == rows.size() ? board->lastScoreTied : static_cast<int64_t>(end - first);
        int64_t rank = static_cast<int64_t>(first) + 1;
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
    plist.endDict().endDict();
    return {200, plist.finish()};
}

}  // namespace quillserver
