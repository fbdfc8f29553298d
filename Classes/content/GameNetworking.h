#pragma once
// The game's use of the network services: the content service (the server addresses
// and trust settings, and the text-file fetch the slot list comes through) and the
// Lucky Mode tournament (reports of finished runs, the leaderboard, prizes).
//
// Tournament requests are HTTPS POSTs of form-encoded fields in a fixed order, each
// value percent-encoded; answers are property lists. The service key travels in every
// body and is never written to the log.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/net/HttpClient.h"

// What a text-file fetch needs: where from, where to, and what to call after.
struct tagDownloadInput {
    std::string url;
    std::string path;
    // An answer larger than this fails as soon as it declares or sends more (0: any).
    size_t maxBytes = 0;
    std::function<void(const std::string& text)> onSuccess;
    std::function<void()> onFailure;
};

class GameNetworking : public engine::Ref {
public:
    // Settings-store keys (the desktop host's --content-url and --ca-file set them).
    static constexpr const char* kContentUrlKey = "ContentServerURL";
    static constexpr const char* kCaFileKey = "ServerCAFile";
    static constexpr const char* kDefaultContentUrl = "https://127.0.0.1:8443";

    static constexpr const char* kTournamentUrlKey = "TournamentServerURL";
    static constexpr const char* kServiceKeyKey = "TournamentServiceKey";
    static constexpr const char* kDefaultTournamentUrl = "https://127.0.0.1:8443";
    static constexpr const char* kDefaultServiceKey = "71c09f5e2b3d";
    static constexpr const char* kAppId = "100001";
    static constexpr const char* kGetWinPath = "/androidslot/contest/getwin.php";
    static constexpr const char* kReportScorePath = "/androidslot/contest/reportscore.php";
    static constexpr const char* kGetRankPath = "/androidslot/contest/getrank.php";
    // The server keeps names of at most this many bytes of printable UTF-8.
    static constexpr size_t kMaxNameBytes = 32;

    using Fields = std::vector<std::pair<std::string, std::string>>;
    using Completion = std::function<void(const engine::HttpResponse& response)>;
    // Shows the prize message of getMatchWinData (the coins are already paid and saved).
    using PrizePresenter = std::function<void(double bonus)>;

    static GameNetworking* sharedNetworking();

    // The content server's base address, without a trailing '/'. A store without one
    // gets the default written under kContentUrlKey.
    std::string contentBaseUrl() const;
    // Hands the stored CA file to every transfer of the process (the HTTP client
    // and the package downloads); empty trusts the system's store only.
    void applyTrustSettings() const;

    // GETs `input.url`. On status 200 the body replaces the file at `input.path`
    // and `onSuccess` gets it; any other status, or no answer, calls `onFailure`.
    // Both run on the main thread.
    void downloadTextFile(tagDownloadInput input);

    // ---- Tournament ------------------------------------------------------------------
    // The tournament server's base address, without a trailing '/'; a store without one
    // gets the default written under kTournamentUrlKey. Only HTTPS addresses are used:
    // a request to another one fails at once without sending anything.
    std::string tournamentBaseUrl() const;
    // The service key: the stored one when it is 12 lower-case hexadecimal digits, else
    // the default (a damaged setting would only earn 403s).
    std::string serviceKey() const;
    // "a=1&b=2" with every value percent-encoded (all but unreserved characters).
    static std::string formEncode(const Fields& fields);
    // The player's name as the server takes it: control characters and malformed
    // UTF-8 dropped, cut after the last whole character within kMaxNameBytes. Ten
    // characters typed on a phone may be forty bytes, and a refused report would stay
    // pending for ever.
    static std::string reportableName(const std::string& name);

    // The three requests; `done` runs on the main thread with the answer.
    // A report of the profile's last run (curbet and curwin as whole numbers), or of
    // 0 and 0 when `renameOnly`, so that the server learns a new name.
    void reportScore(bool renameOnly, Completion done);
    void requestRank(Completion done);
    void requestWin(Completion done);

    // Start-up: sends a pending report and keeps the pending flag unless the answer is
    // 200. No retry: the next start sends it again.
    void uploadMatchScoreAtLaunch();
    // Start-up: asks for a prize of a closed leaderboard; a positive "UserBonus" is
    // paid, saved and shown through the presenter.
    void getMatchWinData();
    // Where the prize message goes (the tournament screens install it); none: paid silently.
    void setPrizePresenter(PrizePresenter presenter) { prizePresenter_ = std::move(presenter); }
    // The coins of a getwin.php answer; 0 when it is no prize (missing, not positive,
    // not a property list).
    static double prizeFromAnswer(const std::string& body);

private:
    void postTournament(const char* path, const Fields& fields, Completion done);
    Fields identity() const;

    PrizePresenter prizePresenter_;
};
