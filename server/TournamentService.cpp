#include "server/TournamentService.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "server/LeaderboardRules.h"
#include "server/PlistWriter.h"
#include "server/RequestSignature.h"
#include "server/SecureRandom.h"

namespace quillserver {
namespace {

ServiceAnswer failure(int status, const char* reason) { return {status, std::string(reason) + "\n"}; }

ServiceAnswer storeFailure(const char* call) {
    engine::log("TournamentService::%s the store failed; answering 503", call);
    return failure(503, "Service Unavailable");
}

ServiceAnswer tooMany(int retryAfter) {
    return {429, "Too Many Requests\n", retryAfter};
}

ServiceAnswer unauthorized() {
    return failure(401, "Unauthorized");
}

ServiceAnswer unprocessable(const TournamentRequest& request, const char* why, int64_t secondsSinceTicket = -1) {
    if (secondsSinceTicket < 0) {
        engine::log("TournamentService::reportScore refused a report of device %s: %s", request.uniqid.c_str(), why);
    } else {
        engine::log(
            "TournamentService::reportScore refused a report of device %s, bet %lld, win %lld, %lld s after "
            "its ticket: %s",
            request.uniqid.c_str(), static_cast<long long>(request.curbet), static_cast<long long>(request.curwin),
            static_cast<long long>(secondsSinceTicket), why);
    }
    return failure(422, "Unprocessable Entity");
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ServiceAnswer emptyAnswer() {
    PlistWriter plist;
    plist.beginDict().endDict();
    return {200, plist.finish()};
}

}  // namespace

TournamentService::TournamentService(TournamentStore& store, TournamentPolicy policy, RunBounds bounds)
    : store_(store),
      policy_(std::move(policy)),
      bounds_(bounds),
      secrets_(store),
      deviceBuckets_(policy_.perDevice),
      addressBuckets_(policy_.perAddress) {}

ServiceAnswer TournamentService::handle(TournamentCall call, std::string_view body, const std::string& clientAddress) {
    if (int wait = addressBuckets_.admit(clientAddress, steadySeconds())) return tooMany(wait);
    TournamentRequest request;
    switch (TournamentRequest::parse(call, body, policy_.serviceKey, request)) {
        case RequestVerdict::Malformed: return failure(400, "Bad Request");
        case RequestVerdict::WrongKey: return failure(403, "Forbidden");
        case RequestVerdict::Accepted: break;
    }
    if (call == TournamentCall::Register) return registerDevice(request);

    time_t now = engine::Clock::now();
    if (!request.isSigned) {
        // The old protocol knows no devices or tickets.
        if (!policy_.allowUnsigned || call == TournamentCall::StartRun) return unauthorized();
        if (int wait = deviceBuckets_.admit(request.uniqid, steadySeconds())) return tooMany(wait);
    } else if (std::optional<ServiceAnswer> refused = refuseUnproven(request, now)) {
        return *refused;
    }
    switch (call) {
        case TournamentCall::StartRun:
            return startRun(request, now);
        case TournamentCall::GetWin: return getWin(request);
        case TournamentCall::ReportScore:
            return request.isSigned ? reportScore(request, now) : reportUnsigned(request, now);
        case TournamentCall::GetRank: return getRank(request);
        case TournamentCall::Register:
            break;
    }
    return failure(400, "Bad Request");
}

std::optional<ServiceAnswer> TournamentService::refuseUnproven(const TournamentRequest& request, time_t now) {
    std::optional<std::string> secret = secrets_.secretOf(request.uniqid);
    if (!secret) return storeFailure("handle");
    if (secret->empty()) return unauthorized();
    if (!RequestSignature::verify(*secret, {request.signedPart, request.signature})) return unauthorized();
    // Only now, with the device proven, does the request count against its bucket:
    // nobody can use up another device's requests.
    if (int wait = deviceBuckets_.admit(request.uniqid, steadySeconds())) return tooMany(wait);
    if (request.ts > static_cast<int64_t>(now) + TournamentPolicy::kTimestampSkewSeconds ||
        request.ts < static_cast<int64_t>(now) - TournamentPolicy::kTimestampSkewSeconds) {
        return unauthorized();
    }
    std::optional<bool> fresh = store_.useNonce(request.uniqid, request.nonce, now);
    if (!fresh) return storeFailure("handle");
    if (!*fresh) return unauthorized();
    return std::nullopt;
}

ServiceAnswer TournamentService::registerDevice(const TournamentRequest& request) {
    std::optional<std::string> secret = SecureRandom::hex(32);
    if (!secret) return failure(503, "Service Unavailable");
    std::optional<Registration> registered = store_.registerDevice(request.uniqid, *secret, engine::Clock::now());
    if (!registered) return storeFailure("registerDevice");
    if (*registered == Registration::Taken) return failure(409, "Conflict");
    secrets_.remember(request.uniqid, *secret);
    PlistWriter plist;
    plist.beginDict().key("DeviceSecret").string(*secret).endDict();
    return {200, plist.finish()};
}

ServiceAnswer TournamentService::startRun(const TournamentRequest& request, time_t now) {
    std::optional<std::string> id = SecureRandom::hex(text::kRunIdDigits / 2);
    if (!id) return failure(503, "Service Unavailable");
    RunTicket ticket{*id, request.uniqid, static_cast<int64_t>(now), LeaderboardRules::dayOf(now), false};
    if (!store_.issueRun(ticket)) return storeFailure("startRun");
    PlistWriter plist;
    plist.beginDict().key("RunID").string(ticket.id).key("RunSeconds").integer(bounds_.runSeconds()).endDict();
    return {200, plist.finish()};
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

ServiceAnswer TournamentService::reportScore(const TournamentRequest& request, time_t now) {
    if (request.runid.empty()) {
        // Bet and win 0 without a ticket is the rename the name dialogs send: the
        // player joins no board.
        if (request.curbet != 0 || request.curwin != 0) return unprocessable(request, "no run ticket");
        if (!store_.recordName(LeaderboardRules::dayOf(now), request.uniqid, request.name)) {
            return storeFailure("reportScore");
        }
        return emptyAnswer();
    }
    std::optional<RunTicket> ticket;
    if (!store_.findRun(request.runid, ticket)) return storeFailure("reportScore");
    if (!ticket) return unprocessable(request, "an unknown run ticket");
    if (ticket->uid != request.uniqid) return unprocessable(request, "another device's run ticket");
    if (ticket->reported) return unprocessable(request, "a run ticket reported already");
    const int64_t age = static_cast<int64_t>(now) - ticket->issuedAt;
    RunBounds::Verdict verdict = bounds_.check(age, request.curbet, request.curwin);
    if (verdict != RunBounds::Verdict::Accepted) return unprocessable(request, RunBounds::describe(verdict), age);
    std::optional<RunClaim> claim = store_.recordTicketedRun(*ticket, request.name, request.curbet, request.curwin);
    if (!claim) return storeFailure("reportScore");
    if (*claim == RunClaim::AlreadyReported) return unprocessable(request, "a run ticket reported already");
    return emptyAnswer();
}

ServiceAnswer TournamentService::reportUnsigned(const TournamentRequest& request, time_t now) {
    int64_t today = LeaderboardRules::dayOf(now);
    bool stored = request.curbet == 0 ? store_.recordName(today, request.uniqid, request.name)
                                      : store_.recordRun(today, request.uniqid, request.name, request.curbet,
                                                         request.curwin);
    if (!stored) return storeFailure("reportScore");
    return emptyAnswer();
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
