#include "server/RedisTournamentStore.h"

#include <openssl/sha.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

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

// A run report in one step inside Redis. KEYS: scores, names, bet.
// ARGV: win, uid, name, bet, key lifetime. INCRBY fails only past 9.2e18 coins,
// long after the pool has stopped growing, so its error is ignored.
const char* kRecordRunScript = R"lua(
redis.call('ZADD', KEYS[1], 'GT', ARGV[1], ARGV[2])
redis.call('HSET', KEYS[2], ARGV[2], ARGV[3])
redis.pcall('INCRBY', KEYS[3], ARGV[4])
redis.call('EXPIRE', KEYS[1], ARGV[5])
redis.call('EXPIRE', KEYS[2], ARGV[5])
redis.call('EXPIRE', KEYS[3], ARGV[5])
return 1
)lua";

// A ticketed run: claims the ticket and records the run on its day's board, or
// answers 0 when the ticket was reported already. KEYS: run, scores, names, bet.
// ARGV: win, uid, name, bet, key lifetime.
const char* kTicketedRunScript = R"lua(
if redis.call('HGET', KEYS[1], 'uid') ~= ARGV[2] then return -1 end
if redis.call('HSETNX', KEYS[1], 'reported', '1') == 0 then return 0 end
redis.call('ZADD', KEYS[2], 'GT', ARGV[1], ARGV[2])
redis.call('HSET', KEYS[3], ARGV[2], ARGV[3])
redis.pcall('INCRBY', KEYS[4], ARGV[4])
redis.call('EXPIRE', KEYS[2], ARGV[5])
redis.call('EXPIRE', KEYS[3], ARGV[5])
redis.call('EXPIRE', KEYS[4], ARGV[5])
return 1
)lua";

// The day's board in one consistent read. KEYS: scores, bet, names.
// ARGV: uid, index of the last listed row. Answers: leaders WITHSCORES, bet,
// their names, players sharing the last listed score, the player's score ("" when
// not on the board), players ahead of them, players tied with them.
const char* kBoardScript = R"lua(
local leaders = redis.call('ZREVRANGE', KEYS[1], 0, ARGV[2], 'WITHSCORES')
local bet = redis.call('GET', KEYS[2]) or '0'
local names = {}
local lastTied = 0
if #leaders > 0 then
  local uids = {}
  for i = 1, #leaders, 2 do uids[#uids + 1] = leaders[i] end
  names = redis.call('HMGET', KEYS[3], unpack(uids))
  lastTied = redis.call('ZCOUNT', KEYS[1], leaders[#leaders], leaders[#leaders])
end
local own = redis.call('ZSCORE', KEYS[1], ARGV[1])
local ahead, tied = 0, 0
if own then
  ahead = redis.call('ZCOUNT', KEYS[1], '(' .. own, '+inf')
  tied = redis.call('ZCOUNT', KEYS[1], own, own)
end
return {leaders, bet, names, lastTied, own or '', ahead, tied}
)lua";

std::string sha1Hex(std::string_view text) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    std::string hex;
    char pair[3];
    for (unsigned char byte : digest) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

// Runs a script by its digest, sending its text only when Redis does not know it
// yet (first use, or after a restart). `arguments` holds the keys first.
std::optional<RedisReply> runScript(RedisLane& redis, const char* script, std::vector<std::string> arguments,
                                    int keyCount) {
    static const std::string recordRunDigest = sha1Hex(kRecordRunScript);
    static const std::string ticketedRunDigest = sha1Hex(kTicketedRunScript);
    static const std::string boardDigest = sha1Hex(kBoardScript);
    const std::string& digest = script == kRecordRunScript     ? recordRunDigest
                                : script == kTicketedRunScript ? ticketedRunDigest
                                                               : boardDigest;
    RedisCommand command{"EVALSHA", digest, std::to_string(keyCount)};
    command.insert(command.end(), arguments.begin(), arguments.end());
    auto replies = redis.pipeline({command});
    if (!replies) return std::nullopt;
    RedisReply reply = std::move(replies->front());
    if (replyIsError(reply.get()) && reply && std::string_view(reply->str, reply->len).rfind("NOSCRIPT", 0) == 0) {
        command[0] = "EVAL";
        command[1] = script;
        replies = redis.pipeline({command});
        if (!replies) return std::nullopt;
        reply = std::move(replies->front());
    }
    if (replyIsError(reply.get())) {
        engine::log("RedisTournamentStore: script failed: %s", reply ? reply->str : "no answer");
    }
    return reply;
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

// The replies of MULTI ... EXEC: true when EXEC ran every command without an error.
bool transactionSucceeded(const std::vector<RedisReply>& replies) {
    const redisReply* exec = replies.back().get();
    if (!exec || exec->type != REDIS_REPLY_ARRAY) {
        engine::log("RedisTournamentStore: transaction failed: %s", exec && exec->str ? exec->str : "no answer");
        return false;
    }
    for (size_t i = 0; i < exec->elements; ++i) {
        if (replyIsError(exec->element[i])) {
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
        auto lane = std::make_unique<RedisLane>(host, port);
        if (!lane->connect()) return nullptr;
        store->lanes_.push_back(std::move(lane));
    }
    return store;
}

RedisLane& RedisTournamentStore::nextLane() {
    return *lanes_[next_.fetch_add(1, std::memory_order_relaxed) % lanes_.size()];
}

std::string RedisTournamentStore::key(int64_t day, const char* kind) const {
    return prefix_ + ":" + std::to_string(day) + ":" + kind;
}

std::string RedisTournamentStore::key(const char* kind, const std::string& id) const {
    return prefix_ + ":" + kind + ":" + id;
}

bool RedisTournamentStore::recordRun(int64_t day, const std::string& uid, const std::string& name, int64_t bet,
                                     int64_t win) {
    RedisLane& redis = nextLane();
    auto reply = runScript(redis, kRecordRunScript,
                           {key(day, "scores"), key(day, "names"), key(day, "bet"), std::to_string(win), uid, name,
                            std::to_string(bet), kKeyLifetime},
                           3);
    return reply && !replyIsError(reply->get());
}

bool RedisTournamentStore::recordName(int64_t day, const std::string& uid, const std::string& name) {
    std::string names = key(day, "names");
    RedisLane& redis = nextLane();
    auto replies = redis.pipeline(
        {{"MULTI"}, {"HSET", names, uid, name}, {"EXPIRE", names, kKeyLifetime}, {"EXEC"}});
    return replies && transactionSucceeded(*replies);
}

std::optional<DayBoard> RedisTournamentStore::board(int64_t day, const std::string& uid, int listed) {
    RedisLane& redis = nextLane();
    auto reply = runScript(redis, kBoardScript,
                           {key(day, "scores"), key(day, "bet"), key(day, "names"), uid, std::to_string(listed - 1)}, 3);
    if (!reply || replyIsError(reply->get())) return std::nullopt;
    const redisReply* answer = reply->get();
    if (answer->type != REDIS_REPLY_ARRAY || answer->elements != 7) {
        engine::log("RedisTournamentStore::board the script answered in an unknown form");
        return std::nullopt;
    }
    DayBoard board;
    std::vector<ScoredPlayer> leaders = scoredPlayers(answer->element[0]);
    board.totalBet = std::min(integerFrom(answer->element[1]), LeaderboardRules::kMaxTotalBet);
    const redisReply* names = answer->element[2];
    for (size_t i = 0; i < leaders.size(); ++i) {
        std::string name = names->type == REDIS_REPLY_ARRAY && i < names->elements
                               ? replyText(names->element[i]).value_or("")
                               : std::string();
        board.leaders.push_back({leaders[i].uid, std::move(name), leaders[i].score});
    }
    board.lastScoreTied = integerFrom(answer->element[3]);
    std::optional<std::string> own = replyText(answer->element[4]);
    if (own && !own->empty()) {
        PlayerStanding standing;
        standing.score = scoreFrom(answer->element[4]);
        standing.playersAhead = integerFrom(answer->element[5]);
        standing.playersTied = std::max<int64_t>(integerFrom(answer->element[6]), 1);
        board.player = standing;
    }
    return board;
}

std::optional<int64_t> RedisTournamentStore::collectPrizes(int64_t firstDay, int64_t lastDay, const std::string& uid) {
    RedisLane& redis = nextLane();
    std::vector<RedisCommand> lookups;
    for (int64_t day = firstDay; day <= lastDay; ++day) {
        lookups.push_back({"ZSCORE", key(day, "scores"), uid});
        lookups.push_back({"GET", key(day, "settled")});
    }
    auto found = redis.pipeline(lookups);
    if (!found) return std::nullopt;
    std::vector<int64_t> daysOnBoard;
    for (int64_t day = firstDay; day <= lastDay; ++day) {
        size_t at = static_cast<size_t>(day - firstDay) * 2;
        if (replyIsError((*found)[at].get()) || replyIsError((*found)[at + 1].get())) return std::nullopt;
        if (!replyText((*found)[at].get())) continue;
        if (!replyText((*found)[at + 1].get()) && !settle(redis, day)) return std::nullopt;
        daysOnBoard.push_back(day);
    }
    if (daysOnBoard.empty()) return 0;

    std::vector<RedisCommand> prizeLookups;
    for (int64_t day : daysOnBoard) prizeLookups.push_back({"HGET", key(day, "prizes"), uid});
    auto prizes = redis.pipeline(prizeLookups);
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
    auto claimed = redis.pipeline(claims);
    if (!claimed) return std::nullopt;
    int64_t total = 0;
    for (size_t i = 0; i < amounts.size(); ++i) {
        const redisReply* reply = (*claimed)[i * 2].get();
        if (replyIsError(reply)) return std::nullopt;
        if (integerFrom(reply) == 1) total += amounts[i];
    }
    return total;
}

bool RedisTournamentStore::settle(RedisLane& redis, int64_t day) {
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

namespace quillserver {

// ---- Devices and runs ---------------------------------------------------------------

namespace {
// A ticket outlives the payment window by a day, so a late report is told it is too
// old rather than unknown.
const std::string kRunLifetime = std::to_string((LeaderboardRules::kKeptDays + 1) * LeaderboardRules::kDaySeconds);
const std::string kNonceLifetime = std::to_string(TournamentStore::kNonceKeepSeconds);

// SET ... NX answers OK when it set the key and nil when the key was there.
std::optional<bool> setIfAbsent(RedisLane& redis, RedisCommand command) {
    auto replies = redis.pipeline({std::move(command)});
    if (!replies || replyIsError(replies->front().get())) return std::nullopt;
    return replies->front()->type == REDIS_REPLY_STATUS;
}
}  // namespace

std::optional<Registration> RedisTournamentStore::registerDevice(const std::string& uid, const std::string& secretHex,
                                                                 int64_t) {
    std::optional<bool> set = setIfAbsent(nextLane(), {"SET", key("device", uid), secretHex, "NX"});
    if (!set) return std::nullopt;
    return *set ? Registration::Registered : Registration::Taken;
}

std::optional<std::string> RedisTournamentStore::deviceSecret(const std::string& uid) {
    auto replies = nextLane().pipeline({{"GET", key("device", uid)}});
    if (!replies || replyIsError(replies->front().get())) return std::nullopt;
    return replyText(replies->front().get()).value_or("");
}

std::optional<bool> RedisTournamentStore::useNonce(const std::string& uid, const std::string& nonce, int64_t) {
    return setIfAbsent(nextLane(), {"SET", key("nonce", uid + ":" + nonce), "1", "NX", "EX", kNonceLifetime});
}

bool RedisTournamentStore::issueRun(const RunTicket& ticket) {
    std::string run = key("run", ticket.id);
    auto replies = nextLane().pipeline(
        {{"MULTI"},
         {"HSET", run, "uid", ticket.uid, "issued", std::to_string(ticket.issuedAt), "day", std::to_string(ticket.day)},
         {"EXPIRE", run, kRunLifetime},
         {"EXEC"}});
    return replies && transactionSucceeded(*replies);
}

bool RedisTournamentStore::findRun(const std::string& id, std::optional<RunTicket>& ticket) {
    auto replies = nextLane().pipeline({{"HMGET", key("run", id), "uid", "issued", "day", "reported"}});
    if (!replies || replyIsError(replies->front().get())) return false;
    const redisReply* fields = replies->front().get();
    ticket.reset();
    if (fields->type != REDIS_REPLY_ARRAY || fields->elements != 4) return false;
    std::optional<std::string> uid = replyText(fields->element[0]);
    if (!uid) return true;
    ticket = RunTicket{id, *uid, integerFrom(fields->element[1]), integerFrom(fields->element[2]),
                       replyText(fields->element[3]).has_value()};
    return true;
}

std::optional<RunClaim> RedisTournamentStore::recordTicketedRun(const RunTicket& ticket, const std::string& name,
                                                                int64_t bet, int64_t win) {
    auto reply =
        runScript(nextLane(), kTicketedRunScript,
                  {key("run", ticket.id), key(ticket.day, "scores"), key(ticket.day, "names"), key(ticket.day, "bet"),
                   std::to_string(win), ticket.uid, name, std::to_string(bet), kKeyLifetime},
                  4);
    if (!reply || replyIsError(reply->get())) return std::nullopt;
    // -1: the ticket went (expired) or is another device's, which the caller checked
    // just before; either way nothing was recorded.
    return integerFrom(reply->get()) == 1 ? RunClaim::Recorded : RunClaim::AlreadyReported;
}

}  // namespace quillserver
