#include "server/RedisTournamentStore.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "engine/core/Log.h"
#include "server/LeaderboardRules.h"
#include "server/RequestSignature.h"
#include "server/RunTickets.h"
#include "server/SecureRandom.h"

namespace quillserver {
namespace {

const std::string kKeyLifetime = std::to_string((LeaderboardRules::kKeptDays + 1) * LeaderboardRules::kDaySeconds);
// A reported ticket outlives the payment window by a day, so a second report is told
// it is too old or reported already, never taken for a fresh ticket.
const std::string kRunLifetime = std::to_string((LeaderboardRules::kKeptDays + 1) * LeaderboardRules::kDaySeconds);
const std::string kNonceLifetime = std::to_string(TournamentStore::kNonceKeepSeconds);

int64_t scoreFrom(const redisReply* reply) {
    std::optional<std::string> text = replyText(reply);
    return text ? std::llround(std::strtod(text->c_str(), nullptr)) : 0;
}

int64_t integerFrom(const redisReply* reply) {
    if (reply && reply->type == REDIS_REPLY_INTEGER) return reply->integer;
    std::optional<std::string> text = replyText(reply);
    return text ? std::strtoll(text->c_str(), nullptr, 10) : 0;
}

// A run on a day's board, the common part of the two run scripts, which name the
// keys first. The version moves only when what a board lists may have changed: the
// player's best or name changed and they are listed or tie the last listed score (a
// best only rises, so a player listed before is listed still). A run that changes
// neither leaves the kept renderings of every server valid. INCRBY fails only past
// 9.2e18 coins, long after the pool has stopped growing, so its error is ignored.
// ARGV: win, uid, name, bet, key lifetime, listed leaders.
const std::string kRecordOnBoard = R"lua(
local changed = redis.call('ZADD', scores, 'GT', 'CH', ARGV[1], ARGV[2]) == 1
if redis.call('HGET', names, ARGV[2]) ~= ARGV[3] then
  redis.call('HSET', names, ARGV[2], ARGV[3])
  changed = true
end
redis.pcall('INCRBY', bet, ARGV[4])
redis.call('EXPIRE', scores, ARGV[5])
redis.call('EXPIRE', names, ARGV[5])
redis.call('EXPIRE', bet, ARGV[5])
if changed then
  if redis.call('ZREVRANK', scores, ARGV[2]) < tonumber(ARGV[6]) then
    redis.call('INCR', version)
  else
    local last = redis.call('ZREVRANGE', scores, ARGV[6] - 1, ARGV[6] - 1, 'WITHSCORES')
    local best = tonumber(redis.call('ZSCORE', scores, ARGV[2]))
    if not last[2] or best >= tonumber(last[2]) then redis.call('INCR', version) end
  end
end
return 1
)lua";

// A run report. KEYS: scores, names, bet, board version.
const std::string kRecordRunScript = R"lua(
local scores, names, bet, version = KEYS[1], KEYS[2], KEYS[3], KEYS[4]
)lua" + kRecordOnBoard;

// A ticketed run: keeps the ticket as reported and records the run on its day's
// board, or answers 0 when the ticket was reported already (-1 when it is another
// device's). A ticket checked by its MAC has no hash until this script makes it; an
// older server's ticket has one, not reported. KEYS: run, scores, names, bet, board
// version. ARGV after the board's: the ticket's issue time, its day, its lifetime.
const std::string kTicketedRunScript = R"lua(
local owner = redis.call('HGET', KEYS[1], 'uid')
if owner and owner ~= ARGV[2] then return -1 end
if redis.call('HSETNX', KEYS[1], 'reported', '1') == 0 then return 0 end
if not owner then
  redis.call('HSET', KEYS[1], 'uid', ARGV[2], 'issued', ARGV[7], 'day', ARGV[8])
  redis.call('EXPIRE', KEYS[1], ARGV[9])
end
local scores, names, bet, version = KEYS[2], KEYS[3], KEYS[4], KEYS[5]
)lua" + kRecordOnBoard;

// The day's board in one consistent read. KEYS: scores, bet, names, board version.
// ARGV: uid, index of the last listed row, the version the caller knows ("" for
// none). Answers: leaders WITHSCORES, bet, their names, players sharing the last
// listed score, the player's score ("" when not on the board), players ahead of them,
// players tied with them, the board version, and 1 when the leaders are still at the
// known version (they are then left out).
const std::string kBoardScript = R"lua(
local version = redis.call('GET', KEYS[4]) or '0'
local unchanged = version == ARGV[3]
local leaders = {}
local bet = redis.call('GET', KEYS[2]) or '0'
if not unchanged then
  leaders = redis.call('ZREVRANGE', KEYS[1], 0, ARGV[2], 'WITHSCORES')
end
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
return {leaders, bet, names, lastTied, own or '', ahead, tied, version, unchanged and 1 or 0}
)lua";

std::string sha1Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

using ReplyAnswer = std::function<void(std::optional<RedisReply>)>;

// Runs a script by its digest, sending its text only when Redis does not know it
// yet (first use, or after a restart). `arguments` holds the keys first.
void runScript(RedisLane& redis, const std::string& script, std::vector<std::string> arguments, int keyCount,
               ReplyAnswer done) {
    static const std::string recordRunDigest = sha1Hex(kRecordRunScript);
    static const std::string ticketedRunDigest = sha1Hex(kTicketedRunScript);
    static const std::string boardDigest = sha1Hex(kBoardScript);
    const std::string& digest = &script == &kRecordRunScript     ? recordRunDigest
                                : &script == &kTicketedRunScript ? ticketedRunDigest
                                                                 : boardDigest;
    RedisCommand command{"EVALSHA", digest, std::to_string(keyCount)};
    command.insert(command.end(), std::make_move_iterator(arguments.begin()), std::make_move_iterator(arguments.end()));
    auto finish = [done](RedisLane::Replies replies) {
        if (!replies) return done(std::nullopt);
        RedisReply reply = std::move(replies->front());
        if (replyIsError(reply.get())) {
            engine::log("RedisTournamentStore: script failed: %s", reply ? reply->str : "no answer");
        }
        done(std::move(reply));
    };
    RedisCommand retry = command;
    redis.submit(
        {std::move(command)}, [&redis, &script, retry = std::move(retry), finish](RedisLane::Replies replies) mutable {
            const redisReply* first = replies ? replies->front().get() : nullptr;
            if (replyIsError(first) && first && std::string_view(first->str, first->len).rfind("NOSCRIPT", 0) == 0) {
                retry[0] = "EVAL";
                retry[1] = script;
                redis.submit({std::move(retry)}, finish);
                return;
            }
            finish(std::move(replies));
        });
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

bool allReplied(const RedisLane::Replies& replies) {
    if (!replies) return false;
    return std::none_of(replies->begin(), replies->end(), [](const RedisReply& r) { return replyIsError(r.get()); });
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
    if (!store->loadRunTicketKey()) return nullptr;
    return store;
}

bool RedisTournamentStore::loadRunTicketKey() {
    // The first server to start on this Redis makes the key; SET NX keeps whichever
    // came first, and every server reads that one back.
    std::optional<std::string> fresh = SecureRandom::hex(RunTickets::kKeyBytes);
    if (!fresh) return false;
    const std::string keyName = prefix_ + ":runticketkey";
    RedisLane::Replies replies = lanes_.front()->pipeline({{"SET", keyName, *fresh, "NX"}, {"GET", keyName}});
    if (!allReplied(replies)) {
        engine::log("RedisTournamentStore::open cannot keep a run ticket key in Redis");
        return false;
    }
    std::optional<std::string> stored = replyText((*replies)[1].get());
    std::optional<std::string> key = stored ? hex::decode(*stored) : std::nullopt;
    if (!key || key->size() != RunTickets::kKeyBytes) {
        engine::log(
            "RedisTournamentStore::open the run ticket key %s is damaged; the server cannot check its "
            "tickets",
            keyName.c_str());
        return false;
    }
    runTicketKey_ = std::move(*key);
    return true;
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

std::string RedisTournamentStore::versionKey() const {
    return prefix_ + ":boardversion";
}

void RedisTournamentStore::recordRun(int64_t day, const std::string& uid, const std::string& name, int64_t bet,
                                     int64_t win, StoreAnswer<bool> done) {
    runScript(nextLane(), kRecordRunScript,
              {key(day, "scores"), key(day, "names"), key(day, "bet"), versionKey(), std::to_string(win), uid, name,
               std::to_string(bet), kKeyLifetime, std::to_string(LeaderboardRules::kListedLeaders)},
              4, [done](std::optional<RedisReply> reply) { done(reply && !replyIsError(reply->get())); });
}

void RedisTournamentStore::recordName(int64_t day, const std::string& uid, const std::string& name,
                                      StoreAnswer<bool> done) {
    std::string names = key(day, "names");
    nextLane().submit(
        {{"MULTI"}, {"HSET", names, uid, name}, {"EXPIRE", names, kKeyLifetime}, {"INCR", versionKey()}, {"EXEC"}},
        [done](RedisLane::Replies replies) { done(replies && transactionSucceeded(*replies)); });
}

void RedisTournamentStore::board(int64_t day, const std::string& uid, int listed, std::optional<uint64_t> knownVersion,
                                 StoreAnswer<std::optional<DayBoard>> done) {
    runScript(nextLane(), kBoardScript,
              {key(day, "scores"), key(day, "bet"), key(day, "names"), versionKey(), uid, std::to_string(listed - 1),
               knownVersion ? std::to_string(*knownVersion) : std::string()},
              4, [done](std::optional<RedisReply> reply) {
                  if (!reply || replyIsError(reply->get())) return done(std::nullopt);
                  const redisReply* answer = reply->get();
                  if (answer->type != REDIS_REPLY_ARRAY || answer->elements != 9) {
                      engine::log("RedisTournamentStore::board the script answered in an unknown form");
                      return done(std::nullopt);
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
                  board.version = static_cast<uint64_t>(integerFrom(answer->element[7]));
                  board.unchanged = integerFrom(answer->element[8]) == 1;
                  done(std::move(board));
              });
}

// ---- Prizes -----------------------------------------------------------------------------
// A claim is a few steps, each one pipeline on the same lane, chained through the
// lane's callbacks: which days the player is on and which are closed; the close of
// each open one; the player's prizes of those days; the claims.

struct RedisTournamentStore::Claim {
    RedisLane* redis;
    int64_t firstDay, lastDay;
    std::string uid;
    StoreAnswer<std::optional<int64_t>> done;
    std::vector<int64_t> daysOnBoard;
    std::vector<int64_t> daysToSettle;
};

void RedisTournamentStore::collectPrizes(int64_t firstDay, int64_t lastDay, const std::string& uid,
                                         StoreAnswer<std::optional<int64_t>> done) {
    auto claim = std::make_shared<Claim>(Claim{&nextLane(), firstDay, lastDay, uid, std::move(done), {}, {}});
    std::vector<RedisCommand> lookups;
    for (int64_t day = firstDay; day <= lastDay; ++day) {
        lookups.push_back({"ZSCORE", key(day, "scores"), uid});
        lookups.push_back({"GET", key(day, "settled")});
    }
    claim->redis->submit(std::move(lookups), [this, claim](RedisLane::Replies found) {
        if (!allReplied(found)) return claim->done(std::nullopt);
        for (int64_t day = claim->firstDay; day <= claim->lastDay; ++day) {
            size_t at = static_cast<size_t>(day - claim->firstDay) * 2;
            if (!replyText((*found)[at].get())) continue;
            claim->daysOnBoard.push_back(day);
            if (!replyText((*found)[at + 1].get())) claim->daysToSettle.push_back(day);
        }
        if (claim->daysOnBoard.empty()) return claim->done(0);
        settleNext(claim);
    });
}

void RedisTournamentStore::settleNext(const std::shared_ptr<Claim>& claim) {
    if (claim->daysToSettle.empty()) return payPrizes(claim);
    const int64_t day = claim->daysToSettle.back();
    claim->daysToSettle.pop_back();
    const std::string scores = key(day, "scores");
    claim->redis->submit(
        {{"ZREVRANGE", scores, std::to_string(LeaderboardRules::kPrizedPlaces - 1),
          std::to_string(LeaderboardRules::kPrizedPlaces - 1), "WITHSCORES"},
         {"GET", key(day, "bet")}},
        [this, claim, day, scores](RedisLane::Replies tenth) {
            if (!allReplied(tenth)) return claim->done(std::nullopt);
            std::vector<ScoredPlayer> threshold = scoredPlayers((*tenth)[0].get());
            const int64_t pool = LeaderboardRules::prizePool(integerFrom((*tenth)[1].get()));
            // Everyone at or above the tenth best score; fewer than ten players means all.
            RedisCommand contenders = threshold.empty()
                                          ? RedisCommand{"ZREVRANGE", scores, "0", "-1", "WITHSCORES"}
                                          : RedisCommand{"ZREVRANGEBYSCORE", scores, "+inf",
                                                         std::to_string(threshold[0].score), "WITHSCORES"};
            claim->redis->submit({std::move(contenders)}, [this, claim, day, pool](RedisLane::Replies rows) {
                if (!allReplied(rows)) return claim->done(std::nullopt);
                std::vector<Prize> prizes = LeaderboardRules::closingPrizes(pool, scoredPlayers((*rows)[0].get()));
                // The close is the same for every server that runs it (the board no
                // longer changes), and HSETNX keeps whichever prize was written first.
                std::string prizesKey = key(day, "prizes"), settledKey = key(day, "settled");
                std::vector<RedisCommand> write{{"MULTI"}, {"SET", settledKey, "1", "NX", "EX", kKeyLifetime}};
                for (const Prize& prize : prizes) {
                    write.push_back({"HSETNX", prizesKey, prize.uid, std::to_string(prize.amount)});
                }
                write.push_back({"EXPIRE", prizesKey, kKeyLifetime});
                write.push_back({"INCR", versionKey()});
                write.push_back({"EXEC"});
                claim->redis->submit(std::move(write), [this, claim](RedisLane::Replies replies) {
                    if (!replies || !transactionSucceeded(*replies)) return claim->done(std::nullopt);
                    settleNext(claim);
                });
            });
        });
}

void RedisTournamentStore::payPrizes(const std::shared_ptr<Claim>& claim) {
    std::vector<RedisCommand> prizeLookups;
    for (int64_t day : claim->daysOnBoard) prizeLookups.push_back({"HGET", key(day, "prizes"), claim->uid});
    claim->redis->submit(std::move(prizeLookups), [this, claim](RedisLane::Replies prizes) {
        if (!allReplied(prizes)) return claim->done(std::nullopt);
        std::vector<RedisCommand> claims;
        auto amounts = std::make_shared<std::vector<int64_t>>();
        for (size_t i = 0; i < claim->daysOnBoard.size(); ++i) {
            int64_t amount = integerFrom((*prizes)[i].get());
            if (amount <= 0) continue;
            std::string paid = key(claim->daysOnBoard[i], "paid");
            // HSETNX answers 1 to exactly one claimant, so a prize is paid once even
            // when several servers are asked at the same moment.
            claims.push_back({"HSETNX", paid, claim->uid, "1"});
            claims.push_back({"EXPIRE", paid, kKeyLifetime});
            amounts->push_back(amount);
        }
        if (claims.empty()) return claim->done(0);
        claim->redis->submit(std::move(claims), [claim, amounts](RedisLane::Replies claimed) {
            if (!allReplied(claimed)) return claim->done(std::nullopt);
            int64_t total = 0;
            for (size_t i = 0; i < amounts->size(); ++i) {
                if (integerFrom((*claimed)[i * 2].get()) == 1) total += (*amounts)[i];
            }
            claim->done(total);
        });
    });
}

// ---- Devices and runs ---------------------------------------------------------------

namespace {
// SET ... NX answers OK when it set the key and nil when the key was there.
std::function<void(RedisLane::Replies)> setIfAbsent(StoreAnswer<std::optional<bool>> done) {
    return [done](RedisLane::Replies replies) {
        if (!replies || replyIsError(replies->front().get())) return done(std::nullopt);
        done(replies->front()->type == REDIS_REPLY_STATUS);
    };
}
}  // namespace

void RedisTournamentStore::registerDevice(const std::string& uid, const std::string& secretHex, int64_t,
                                          StoreAnswer<std::optional<Registration>> done) {
    nextLane().submit({{"SET", key("device", uid), secretHex, "NX"}}, setIfAbsent([done](std::optional<bool> set) {
                          if (!set) return done(std::nullopt);
                          done(*set ? Registration::Registered : Registration::Taken);
                      }));
}

void RedisTournamentStore::deviceSecret(const std::string& uid, StoreAnswer<std::optional<std::string>> done) {
    nextLane().submit({{"GET", key("device", uid)}}, [done](RedisLane::Replies replies) {
        if (!replies || replyIsError(replies->front().get())) return done(std::nullopt);
        done(replyText(replies->front().get()).value_or(""));
    });
}

void RedisTournamentStore::useNonce(const std::string& uid, const std::string& nonce, int64_t,
                                    StoreAnswer<std::optional<bool>> done) {
    nextLane().submit({{"SET", key("nonce", uid + ":" + nonce), "1", "NX", "EX", kNonceLifetime}},
                      setIfAbsent(std::move(done)));
}

void RedisTournamentStore::findRun(const std::string& id, StoreAnswer<RunLookup> done) {
    nextLane().submit(
        {{"HMGET", key("run", id), "uid", "issued", "day", "reported"}}, [id, done](RedisLane::Replies replies) {
            RunLookup lookup;
            const redisReply* fields = replies ? replies->front().get() : nullptr;
            if (replyIsError(fields) || fields->type != REDIS_REPLY_ARRAY || fields->elements != 4) {
                return done(lookup);
            }
            lookup.ok = true;
            if (std::optional<std::string> uid = replyText(fields->element[0])) {
                lookup.ticket = RunTicket{id, *uid, integerFrom(fields->element[1]), integerFrom(fields->element[2]),
                                          replyText(fields->element[3]).has_value()};
            }
            done(std::move(lookup));
        });
}

void RedisTournamentStore::recordTicketedRun(const RunTicket& ticket, const std::string& name, int64_t bet, int64_t win,
                                             StoreAnswer<std::optional<RunClaim>> done) {
    runScript(nextLane(), kTicketedRunScript,
              {key("run", ticket.id), key(ticket.day, "scores"), key(ticket.day, "names"), key(ticket.day, "bet"),
               versionKey(), std::to_string(win), ticket.uid, name, std::to_string(bet), kKeyLifetime,
               std::to_string(LeaderboardRules::kListedLeaders), std::to_string(ticket.issuedAt),
               std::to_string(ticket.day), kRunLifetime},
              5, [done](std::optional<RedisReply> reply) {
                  if (!reply || replyIsError(reply->get())) return done(std::nullopt);
                  // -1: another device's ticket, which the caller checked just before;
                  // nothing was recorded.
                  done(integerFrom(reply->get()) == 1 ? RunClaim::Recorded : RunClaim::AlreadyReported);
              });
}

}  // namespace quillserver
