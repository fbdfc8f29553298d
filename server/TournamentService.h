#pragma once
// The tournament calls: "register.php", "startrun.php", "getwin.php",
// "reportscore.php" and "getrank.php".
//
// Each call takes the form-encoded POST body and the client's address and answers
// with a status and an XML property list. In the order they are checked:
//   429  the address or (after its signature) the device is over its rate limit;
//        no store work is done for it
//   400  a malformed body, or openid other than uniqid
//   403  a wrong service key
//   401  no signature (unless unsigned requests are allowed), an unknown device,
//        a wrong signature, a ts more than 300 s off, a nonce seen in 600 s
//   409  a second registration of a device
//   422  a report whose run ticket is missing, unknown, another device's, reported
//        already, or whose timing, bet or win the run could not have had
//   503  the store failed
// None of the refusals changes the boards. The time comes from the engine's clock,
// which tests set; the rate limits run on the steady clock.
//
// A call never waits: its answer goes to `reply` as soon as the store has answered,
// on whichever thread that is (the caller's own for a refusal or a read the store
// serves at once).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "server/BoardRendering.h"
#include "server/DeviceSecrets.h"
#include "server/RunBounds.h"
#include "server/RunTickets.h"
#include "server/TokenBuckets.h"
#include "server/TournamentRequest.h"
#include "server/TournamentStore.h"

namespace quillserver {

struct ServiceAnswer {
    int status = 200;
    std::string body;
    // With 429: whole seconds until the client may try again.
    int retryAfterSeconds = 0;
};

struct TournamentPolicy {
    static constexpr int kTimestampSkewSeconds = 300;

    std::string serviceKey;
    // The old protocol (no signature, no tickets), for local experiments only.
    bool allowUnsigned = false;
    RateLimit perDevice{2, 20};
    RateLimit perAddress{50, 100};
};

class TournamentService {
public:
    using Reply = std::function<void(ServiceAnswer)>;

    TournamentService(TournamentStore& store, TournamentPolicy policy, RunBounds bounds);

    void handle(TournamentCall call, std::string body, const std::string& clientAddress, Reply reply);

private:
    // One request on its way through the checks and the store.
    struct Call {
        TournamentCall call;
        std::string body;
        TournamentRequest request;  // views `body`
        time_t now = 0;
        Reply reply;
    };
    using CallPtr = std::shared_ptr<Call>;

    void registerDevice(const CallPtr& call);
    void checkSignature(const CallPtr& call);
    void dispatch(const CallPtr& call);
    void startRun(const CallPtr& call);
    void getWin(const CallPtr& call);
    void reportScore(const CallPtr& call);
    void reportRun(const CallPtr& call, const RunTicket& ticket);
    void reportUnsigned(const CallPtr& call);
    void getRank(const CallPtr& call);
    void askBoard(const CallPtr& call, std::optional<uint64_t> knownVersion);

    TournamentStore& store_;
    TournamentPolicy policy_;
    RunBounds bounds_;
    DeviceSecrets secrets_;
    RunTickets tickets_;
    TokenBuckets deviceBuckets_;
    TokenBuckets addressBuckets_;
    BoardRendering boards_;
};

}  // namespace quillserver
