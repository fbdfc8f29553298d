#include "server/RedisTournamentStore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "server/LeaderboardRules.h"

namespace quillserver {
namespace {

const std::string kKeyLifetime = std::to_string((LeaderboardRules::kKeptDays + 1) * LeaderboardRules::kDaySeconds);

int64_t scoreFrom(const redisReply* reply) {
    std::optional<std::string> text = replyText(reply);
    return text ? std::llround(std::strtod(text->c_str(), nullptr)) : 0;
}

int64_t integerFrom(const redisReply* reply) {
    if (reply && reply->type == REDIS_REPLY_INTEGER) return reply->integer;
    std::optional<std::string> text = replyText(reply);
    return text ? std::strtoll(text->c_str(), nullptr, 10) : 0;
}

// A WITHSCORES answer: member, score, member, score...
std::vector<ScoredPlayer> scoredPlayers(const redisReply* reply) {
    std::vector<ScoredPlayer> players;
    if (!reply || reply->type != REDIS_REPLY_ARRAY) return players;
    for (size_t i = 0; i + 1 < reply->elements; i += 2) {
        players.push_back({replyText(reply->element[i]).value_or(""), scoreFrom(reply->element[i + 1])});
    }
    return players;
}

// The replies of MULTI ... EXEC: true when EXEC ran every command without an
// error, except at the positions listed in `tolerated` (indexes into the queued commands).
bool transactionSucceeded(const std::vector<RedisReply>& replies, std::vector<size_t> tolerated = {}) {
    const redisReply* exec = replies.back().get();
    if (!exec || exec->type != REDIS_REPLY_ARRAY) {
        engine::log("RedisTournamentStore: transaction failed: %s", exec && exec->str ? exec->str : "no answer");
        return false;
    }
    for (size_t i = 0; i < exec->elements; ++i) {
        bool allowed = std::find(tolerated.begin(), tolerated.end(), i) != tolerated.end();
        if (replyIsError(exec->element[i]) && !allowed) {
            engine::log("RedisTournamentStore: command %zu failed: %s", i, exec->element[i]->str);
            return false;
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<RedisTournamentStore> RedisTournamentStore::open(const std::string& host, int port,
                                                                 std::string prefix, int connections) {
    std::unique_ptr<RedisTournamentStore> store(new RedisTournamentStore(std::move(prefix)));
    for (int i = 0; i < std::max(connections, 1); ++i) {
        auto redis = std::make_unique<RedisConnection>(host, port);
        if (!redis->connect()) return nullptr;
        store->connections_.add(std::move(redis));
    }
    return store;
}

std::string RedisTournamentStore::key(int64_t day, const char* kind) const {
    return prefix_ + ":" + std::to_string(day) + ":" + kind;
}

bool RedisTournamentStore::recordRun(int64_t day, const std::string& uid, const std::string& name, int64_t bet,
                                     int64_t win) {
    std::string scores = key(day, "scores"), names = key(day, "names"), bets = key(day, "bet");
    auto redis = connections_.borrow();
    auto replies = redis->pipeline({{"MULTI"},
                                    {"ZADD", scores, "GT", std::to_string(win), uid},
                                    {"HSET", names, uid, name},
                                    {"INCRBY", bets, std::to_string(bet)},
                                    {"EXPIRE", scores, kKeyLifetime},
                                    {"EXPIRE", names, kKeyLifetime},
                                    {"EXPIRE", bets, kKeyLifetime},
                                    {"EXEC"}});
    // INCRBY fails only past 9.2e18 coins; the pool stops growing long before.
    return replies && transactionSucceeded(*replies, {2});
}

bool RedisTournamentStore::recordName(int64_t day, const std::string& uid, const std::string& name) {
    std::string names = key(day, "names");
    auto redis = connections_.borrow();
    auto replies = redis->pipeline(
        {{"MULTI"}, {"HSET", names, uid, name}, {"EXPIRE", names, kKeyLifetime}, {"EXEC"}});
    return replies && transactionSucceeded(*replies);
}

std::optional<DayBoard> RedisTournamentStore::board(int64_t day, const std::string& uid, int listed) {
    std::string scores = key(day, "scores");
    auto redis = connections_.borrow();
    auto first = redis->pipeline({{"ZREVRANGE", scores, "0", std::to_string(listed - 1), "WITHSCORES"},
                                  {"GET", key(day, "bet")},
                                  {"ZSCORE", scores, uid}});
    if (!first) return std::nullopt;
    for (const RedisReply& reply : *first) {
        if (replyIsError(reply.get())) return std::nullopt;
    }
    DayBoard board;
    board.totalBet = std::min(integerFrom((*first)[1].get()), LeaderboardRules::kMaxTotalBet);
    std::vector<ScoredPlayer> leaders = scoredPlayers((*first)[0].get());
    std::optional<std::string> ownScore = replyText((*first)[2].get());

    std::vector<RedisCommand> second;
    if (!leaders.empty()) {
        RedisCommand names{"HMGET", key(day, "names")};
        for (const ScoredPlayer& leader : leaders) names.push_back(leader.uid);
        second.push_back(std::move(names));
        std::string last = std::to_string(leaders.back().score);
        second.push_back({"ZCOUNT", scores, last, last});
    }
    int64_t own = ownScore ? scoreFrom((*first)[2].get()) : 0;
    if (ownScore) {
        // "(" makes the bound exclusive: players strictly ahead.
        std::string above = std::to_string(own);
        above.insert(above.begin(), '(');
        second.push_back({"ZCOUNT", scores, above, "+inf"});
        second.push_back({"ZCOUNT", scores, std::to_string(own), std::to_string(own)});
    }
    if (second.empty()) return board;
    auto replies = redis->pipeline(second);
    if (!replies) return std::nullopt;
    for (const RedisReply& reply : *replies) {
        if (replyIsError(reply.get())) return std::nullopt;
    }
    size_t next = 0;
    if (!leaders.empty()) {
        const redisReply* names = (*replies)[next++].get();
        for (size_t i = 0; i < leaders.size(); ++i) {
            std::string name = names->type == REDIS_REPLY_ARRAY && i < names->elements
                                   ? replyText(names->element[i]).value_or("")
                                   : std::string();
            board.leaders.push_back({leaders[i].uid, std::move(name), leaders[i].score});
        }
        board.lastScoreTied = integerFrom((*replies)[next++].get());
    }
    if (ownScore) {
        PlayerStanding standing;
        standing.score = own;
        standing.playersAhead = integerFrom((*replies)[next++].get());
        standing.playersTied = std::max<int64_t>(integerFrom((*replies)[next++].get()), 1);
        board.player = standing;
    }
    return board;
}

std::optional<int64_t> RedisTournamentStore::collectPrizes(int64_t firstDay, int64_t lastDay, const std::string& uid) {
    auto redis = connections_.borrow();
    std::vector<RedisCommand> lookups;
    for (int64_t day = firstDay; day <= lastDay; ++day) {
        lookups.push_back({"ZSCORE", key(day, "scores"), uid});
        lookups.push_back({"GET", key(day, "settled")});
    }
    auto found = redis->pipeline(lookups);
    if (!found) return std::nullopt;
    std::vector<int64_t> daysOnBoard;
    for (int64_t day = firstDay; day <= lastDay; ++day) {
        size_t at = static_cast<size_t>(day - firstDay) * 2;
        if (replyIsError((*found)[at].get()) || replyIsError((*found)[at + 1].get())) return std::nullopt;
        if (!replyText((*found)[at].get())) continue;
        if (!replyText((*found)[at + 1].get()) && !settle(*redis, day)) return std::nullopt;
        daysOnBoard.push_back(day);
    }
    if (daysOnBoard.empty()) return 0;

    std::vector<RedisCommand> prizeLookups;
    for (int64_t day : daysOnBoard) prizeLookups.push_back({"HGET", key(day, "prizes"), uid});
    auto prizes = redis->pipeline(prizeLookups);
    if (!prizes) return std::nullopt;
    std::vector<RedisCommand> claims;
    std::vector<int64_t> amounts;
    for (size_t i = 0; i < daysOnBoard.size(); ++i) {
        if (replyIsError((*prizes)[i].get())) return std::nullopt;
        int64_t amount = integerFrom((*prizes)[i].get());
        if (amount <= 0) continue;
        std::string paid = key(daysOnBoard[i], "paid");
        // HSETNX answers 1 to exactly one claimant, so a prize is paid once even
        // when several servers are asked at the same moment.
        claims.push_back({"HSETNX", paid, uid, "1"});
        claims.push_back({"EXPIRE", paid, kKeyLifetime});
        amounts.push_back(amount);
    }
    if (claims.empty()) return 0;
    auto claimed = redis->pipeline(claims);
    if (!claimed) return std::nullopt;
    int64_t total = 0;
    for (size_t i = 0; i < amounts.size(); ++i) {
        const redisReply* reply = (*claimed)[i * 2].get();
        if (replyIsError(reply)) return std::nullopt;
        if (integerFrom(reply) == 1) total += amounts[i];
    }
    return total;
}

bool RedisTournamentStore::settle(RedisConnection& redis, int64_t day) {
    std::string scores = key(day, "scores");
    auto tenth = redis.pipeline({{"ZREVRANGE", scores, std::to_string(LeaderboardRules::kPrizedPlaces - 1),
                                  std::to_string(LeaderboardRules::kPrizedPlaces - 1), "WITHSCORES"},
                                 {"GET", key(day, "bet")}});
    if (!tenth || replyIsError((*tenth)[0].get()) || replyIsError((*tenth)[1].get())) return false;
    std::vector<ScoredPlayer> threshold = scoredPlayers((*tenth)[0].get());
    // Everyone at or above the tenth best score; fewer than ten players means all.
    RedisCommand contendersQuery =
        threshold.empty() ? RedisCommand{"ZREVRANGE", scores, "0", "-1", "WITHSCORES"}
                          : RedisCommand{"ZREVRANGEBYSCORE", scores, "+inf", std::to_string(threshold[0].score),
                                         "WITHSCORES"};
    auto contenders = redis.pipeline({contendersQuery});
    if (!contenders || replyIsError((*contenders)[0].get())) return false;
    int64_t pool = LeaderboardRules::prizePool(integerFrom((*tenth)[1].get()));
    std::vector<Prize> prizes = LeaderboardRules::closingPrizes(pool, scoredPlayers((*contenders)[0].get()));

    // The close is the same for every server that runs it (the board no longer
    // changes), and HSETNX keeps whichever prize was written first.
    std::string prizesKey = key(day, "prizes"), settledKey = key(day, "settled");
    std::vector<RedisCommand> write{{"MULTI"}, {"SET", settledKey, "1", "NX", "EX", kKeyLifetime}};
    for (const Prize& prize : prizes) write.push_back({"HSETNX", prizesKey, prize.uid, std::to_string(prize.amount)});
    write.push_back({"EXPIRE", prizesKey, kKeyLifetime});
    write.push_back({"EXEC"});
    auto replies = redis.pipeline(write);
    return replies && transactionSucceeded(*replies);
}

}  // namespace quillserver
