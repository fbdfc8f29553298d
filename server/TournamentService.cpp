/*
 * Answers the tournament calls: handle limits the client address, parses the body and, except for
 * Register, checks the signature or admits the unsigned form before dispatch picks the method. The
 * steps are chained through the store's callbacks, which may run on another thread after the
 * method has returned. A shared Call therefore carries the body, request, time and reply, and each
 * callback keeps it alive. Several callbacks also hold the service by a bare pointer, so it must
 * outlive the store answers still due. A store failure becomes a 503, a refused request a 4xx.
 */
#include "server/TournamentService.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "server/BoardRendering.h"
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

// The reason goes to the log alone; the client gets the same 422 whatever it was. The default of
// -1 stands for a report refused before its ticket's age was worked out, and picks the shorter log
// line.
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

// The buckets need a clock that does not jump: a wall clock set back would make their refill
// negative, and one set forward would fill them at once.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ServiceAnswer emptyAnswer() {
    PlistWriter plist;
    plist.beginDict().endDict();
    return {200, plist.finish()};
}

}  // namespace

// The buckets read the member policy_, because the parameter has been moved from by then. Members
// are initialised in the order of their declaration, so policy_ must stay declared before both
// buckets, and store_ must refer to a store that outlives the service.
TournamentService::TournamentService(TournamentStore& store, TournamentPolicy policy, RunBounds bounds)
    : store_(store),
      policy_(std::move(policy)),
      bounds_(bounds),
      secrets_(store),
      tickets_(store.runTicketKey()),
      deviceBuckets_(policy_.perDevice),
      addressBuckets_(policy_.perAddress) {}

void TournamentService::handle(TournamentCall kind, std::string body, const std::string& clientAddress, Reply reply) {
    // Counted before parsing, so malformed bodies and wrong keys use up the address's tokens too.
    // 0 means admitted; any other result is the wait in seconds sent with the 429.
    if (int wait = addressBuckets_.admit(clientAddress, steadySeconds())) return reply(tooMany(wait));
    auto call = std::make_shared<Call>();
    call->call = kind;
    // The body must be in its final place before parse, because the request's signedPart and
    // signature view it; moving the string afterwards could leave them dangling.
    call->body = std::move(body);
    call->reply = std::move(reply);
    switch (TournamentRequest::parse(kind, call->body, policy_.serviceKey, call->request)) {
        case RequestVerdict::Malformed:
            return call->reply(failure(400, "Bad Request"));
        case RequestVerdict::WrongKey:
            return call->reply(failure(403, "Forbidden"));
        case RequestVerdict::Accepted: break;
    }
    // Registration hands out the secret that signatures are made with, so it cannot ask for one;
    // it skips the device bucket and the nonce as well.
    if (kind == TournamentCall::Register) return registerDevice(call);

    // Read once for the whole call, so that the timestamp check, the ticket's age and the board's
    // day agree even when a store answer arrives after midnight.
    call->now = engine::Clock::now();
    if (call->request.isSigned) return checkSignature(call);
    // The old protocol knows no devices or tickets.
    if (!policy_.allowUnsigned || kind == TournamentCall::StartRun) return call->reply(unauthorized());
    if (int wait = deviceBuckets_.admit(call->request.uniqid, steadySeconds())) return call->reply(tooMany(wait));
    dispatch(call);
}

void TournamentService::checkSignature(const CallPtr& call) {
    secrets_.secretOf(call->request.uniqid, [this, call](std::optional<std::string> secret) {
        const TournamentRequest& request = call->request;
        // No value means the store could not answer, hence 503; an empty secret is an answer that
        // gives nothing to verify against, hence 401.
        if (!secret) return call->reply(storeFailure("handle"));
        if (secret->empty()) return call->reply(unauthorized());
        if (!RequestSignature::verify(*secret, {request.signedPart, request.signature})) {
            return call->reply(unauthorized());
        }
        // Only now, with the device proven, does the request count against its
        // bucket: nobody can use up another device's requests.
        if (int wait = deviceBuckets_.admit(request.uniqid, steadySeconds())) return call->reply(tooMany(wait));
        const auto now = static_cast<int64_t>(call->now);
        // Both ends are inclusive: a ts exactly kTimestampSkewSeconds before or after now still
        // passes.
        if (request.ts > now + TournamentPolicy::kTimestampSkewSeconds ||
            request.ts < now - TournamentPolicy::kTimestampSkewSeconds) {
            return call->reply(unauthorized());
        }
        // The nonce comes last because asking uses it up: a request refused for its signature, its
        // bucket or its time has not spent it, so after a 429 the same signed body can be sent
        // again while its ts is still in range.
        store_.useNonce(request.uniqid, request.nonce, now, [this, call](std::optional<bool> fresh) {
            if (!fresh) return call->reply(storeFailure("handle"));
            if (!*fresh) return call->reply(unauthorized());
            dispatch(call);
        });
    });
}

void TournamentService::dispatch(const CallPtr& call) {
    switch (call->call) {
        case TournamentCall::StartRun:
            return startRun(call);
        case TournamentCall::GetWin:
            return getWin(call);
        case TournamentCall::ReportScore:
            return call->request.isSigned ? reportScore(call) : reportUnsigned(call);
        case TournamentCall::GetRank:
            return getRank(call);
        // handle passes Register to registerDevice before it gets here; the case keeps the switch
        // complete and would end in the 400 below.
        case TournamentCall::Register:
            break;
    }
    call->reply(failure(400, "Bad Request"));
}

void TournamentService::registerDevice(const CallPtr& call) {
    std::optional<std::string> secret = SecureRandom::hex(32);
    if (!secret) return call->reply(failure(503, "Service Unavailable"));
    // The callback holds its own copy of the secret, since the local one is gone if the store
    // answers after this method has returned.
    store_.registerDevice(call->request.uniqid, *secret, engine::Clock::now(),
                          [this, call, secret = *secret](std::optional<Registration> registered) {
                              if (!registered) return call->reply(storeFailure("registerDevice"));
                              if (*registered == Registration::Taken) return call->reply(failure(409, "Conflict"));
                              // Remembered only once the store has accepted it: doing so earlier
                              // would let a secret refused as Taken replace the one the device
                              // really signs with.
                              secrets_.remember(call->request.uniqid, secret);
                              PlistWriter plist;
                              plist.beginDict().key("DeviceSecret").string(secret).endDict();
                              call->reply({200, plist.finish()});
                          });
}

void TournamentService::startRun(const CallPtr& call) {
    // The ticket proves itself (RunTickets): issuing one costs the store nothing.
    std::optional<std::string> id = tickets_.issue(call->request.uniqid, static_cast<int64_t>(call->now));
    if (!id) return call->reply(failure(503, "Service Unavailable"));
    PlistWriter plist;
    plist.beginDict().key("RunID").string(*id).key("RunSeconds").integer(bounds_.runSeconds()).endDict();
    call->reply({200, plist.finish()});
}

void TournamentService::getWin(const CallPtr& call) {
    int64_t today = LeaderboardRules::dayOf(call->now);
    // Today is left out because its board is still open. If kKeptDays were 7, a call on day 20000
    // would ask for days 19993 to 19999.
    store_.collectPrizes(today - LeaderboardRules::kKeptDays, today - 1, call->request.uniqid,
                         [call](std::optional<int64_t> paid) {
                             if (!paid) return call->reply(storeFailure("getWin"));
                             PlistWriter plist;
                             plist.beginDict().key("UserData").beginDict().key("UserBonus").integer(*paid);
                             plist.endDict().endDict();
                             call->reply({200, plist.finish()});
                         });
}

void TournamentService::reportScore(const CallPtr& call) {
    const TournamentRequest& request = call->request;
    if (request.runid.empty()) {
        // Bet and win 0 without a ticket is the rename the name dialogs send: the
        // player joins no board.
        if (request.curbet != 0 || request.curwin != 0) return call->reply(unprocessable(request, "no run ticket"));
        // Answered from the store's callback, so the client hears of success only when the name
        // has been stored.
        store_.recordName(LeaderboardRules::dayOf(call->now), request.uniqid, request.name,
                          [call](bool stored) { call->reply(stored ? emptyAnswer() : storeFailure("reportScore")); });
        return;
    }
    // The store holds the tickets reported already and those an older server stored
    // when it issued them; any other ticket must prove itself by its MAC. A ticket of
    // another device fails that proof like a made-up one: only the store can tell it
    // apart, once it was reported.
    store_.findRun(request.runid, [this, call](RunLookup lookup) {
        const TournamentRequest& report = call->request;
        if (!lookup.ok) return call->reply(storeFailure("reportScore"));
        if (!lookup.ticket) {
            std::optional<RunTicket> issued = tickets_.verify(report.runid, report.uniqid);
            if (!issued) return call->reply(unprocessable(report, "an unknown run ticket"));
            return reportRun(call, *issued);
        }
        if (lookup.ticket->uid != report.uniqid) {
            return call->reply(unprocessable(report, "another device's run ticket"));
        }
        if (lookup.ticket->reported) return call->reply(unprocessable(report, "a run ticket reported already"));
        reportRun(call, *lookup.ticket);
    });
}

void TournamentService::reportRun(const CallPtr& call, const RunTicket& ticket) {
    const TournamentRequest& request = call->request;
    // Whole seconds, with the fraction of now cut off: a ticket issued at 1000 and reported at
    // 1090.7 has age 90. The bounds judge bet and win against this age before anything is written.
    const int64_t age = static_cast<int64_t>(call->now) - ticket.issuedAt;
    RunBounds::Verdict verdict = bounds_.check(age, request.curbet, request.curwin);
    if (verdict != RunBounds::Verdict::Accepted) {
        return call->reply(unprocessable(request, RunBounds::describe(verdict), age));
    }
    // Two reports of one ticket can both pass findRun before either is stored, so the store
    // decides again while recording. The loser gets AlreadyReported and the same 422 as a late
    // repeat.
    store_.recordTicketedRun(ticket, request.name, request.curbet, request.curwin,
                             [call](std::optional<RunClaim> claim) {
                                 if (!claim) return call->reply(storeFailure("reportScore"));
                                 if (*claim == RunClaim::AlreadyReported) {
                                     return call->reply(unprocessable(call->request, "a run ticket reported already"));
                                 }
                                 call->reply(emptyAnswer());
                             });
}

void TournamentService::reportUnsigned(const CallPtr& call) {
    const TournamentRequest& request = call->request;
    int64_t today = LeaderboardRules::dayOf(call->now);
    auto answered = [call](bool stored) { call->reply(stored ? emptyAnswer() : storeFailure("reportScore")); };
    // parse refuses a win without a bet, so a bet of 0 means the win is 0 too and the report is a
    // rename, not a run.
    if (request.curbet == 0) return store_.recordName(today, request.uniqid, request.name, answered);
    store_.recordRun(today, request.uniqid, request.name, request.curbet, request.curwin, answered);
}

void TournamentService::getRank(const CallPtr& call) {
    // Starts with the version of today's board that was rendered last, if there is one, so that an
    // unchanged board need not be fetched in full.
    askBoard(call, boards_.knownVersion(LeaderboardRules::dayOf(call->now)));
}

void TournamentService::askBoard(const CallPtr& call, std::optional<uint64_t> knownVersion) {
    const int64_t today = LeaderboardRules::dayOf(call->now);
    // The store leaves the leaders out when the board is still the one rendered last.
    store_.board(
        today, call->request.uniqid, LeaderboardRules::kListedLeaders, knownVersion,
        [this, call, today](std::optional<DayBoard> board) {
            if (!board) return call->reply(storeFailure("getRank"));
            // A null rendering means the leaders were left out of this answer and cannot be
            // supplied from the one kept. Asking again without a known version makes the store
            // send them, so the second round has what it needs to render.
            std::shared_ptr<const BoardRendering::Shared> shared = boards_.rendering(today, *board);
            if (!shared) return askBoard(call, std::nullopt);
            // The shared part serves many players; the player's own figures and the seconds to the
            // close differ from call to call, so they are added here for each answer.
            call->reply({200, BoardRendering::answer(*shared, *board, LeaderboardRules::secondsToClose(call->now))});
        });
}

}  // namespace quillserver
