#pragma once
// The three tournament calls: "getwin.php", "reportscore.php" and "getrank.php".
//
// Each call takes the form-encoded POST body and answers with a status and an
// XML property list. A wrong key answers 403 and a malformed body 400; both
// change nothing. A store failure answers 503. The time comes from the engine's
// clock, which tests set.
#include <string>

#include "server/TournamentRequest.h"
#include "server/TournamentStore.h"

namespace quillserver {

struct ServiceAnswer {
    int status = 200;
    std::string body;
};

class TournamentService {
public:
    TournamentService(TournamentStore& store, std::string serviceKey)
        : store_(store), serviceKey_(std::move(serviceKey)) {}

    ServiceAnswer handle(TournamentCall call, const std::string& body);

private:
    ServiceAnswer getWin(const TournamentRequest& request);
    ServiceAnswer reportScore(const TournamentRequest& request);
    ServiceAnswer getRank(const TournamentRequest& request);

    TournamentStore& store_;
    std::string serviceKey_;
};

}  // namespace quillserver
