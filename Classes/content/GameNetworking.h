#pragma once
// The game's use of the network services: the content service (the server addresses
// and trust settings, and the text-file fetch the slot list comes through) and the
// Lucky Mode tournament (reports of finished runs, the leaderboard, prizes).
//
// Tournament requests are HTTPS POSTs of form-encoded fields in a fixed order, each
// value percent-encoded; answers are property lists. The service key travels in every
// body and is never written to the log. The device registers once, before its first
// tournament request (TournamentDevice keeps what the server gave it); every later
// request ends with ts, nonce and sig, the HMAC-SHA256 of the body before "&sig="
// keyed with the device secret. A Lucky Mode run takes a ticket when its first paid
// spin starts, and its report names the ticket.
#include <ctime>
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
    static constexpr const char* kRegisterPath = "/androidslot/contest/register.php";
    static constexpr const char* kStartRunPath = "/androidslot/contest/startrun.php";
    // Where a finished run's ticket waits with its pending report (profile store, scrambled).
    static constexpr const char* kRunTicketKey = "MatchModeRunID";
    // The server keeps names of at most this many bytes of printable UTF-8.
    static constexpr size_t kMaxNameBytes = 32;

    using Fields = std::vector<std::pair<std::string, std::string>>;
    using Completion = std::function<void(const engine::HttpResponse& response)>;
    // Shows the prize message of getMatchWinData (the coins are already paid and saved).
    using PrizePresenter = std::function<void(double bonus)>;
    using TicketCompletion = std::function<void(const std::string& runId)>;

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

    // Start-up: sends a pending report with its run's ticket. A 200 stores it and a
    // 401 or 422 drops it (it can never succeed); anything else keeps it pending. No
    // retry: the next start sends it again.
    void uploadMatchScoreAtLaunch();
    // Start-up: asks for a prize of a closed leaderboard; a positive "UserBonus" is
    // paid, saved and shown through the presenter.
    void getMatchWinData();
    // Where the prize message goes (the tournament screens install it); none: paid silently.
    void setPrizePresenter(PrizePresenter presenter) { prizePresenter_ = std::move(presenter); }
    // The coins of a getwin.php answer; 0 when it is no prize (missing, not positive,
    // not a property list).
    static double prizeFromAnswer(const std::string& body);

    // ---- Device and run tickets ------------------------------------------------------
    // Registers the device unless it is registered; `done` then gets the registration's
    // answer (a failure when it brought no secret), or at once an empty 200 when the
    // device was registered already. Requests that wait meanwhile share one registration.
    void ensureRegistered(Completion done);
    // A ticket for the Lucky Mode run whose first paid spin starts now; `done` gets its
    // id, "" when none came (the run then cannot be reported).
    void requestRunTicket(TicketCompletion done);
    // The ticket a finished run is reported with, kept with the pending report.
    static void keepRunTicket(const std::string& runId);
    static std::string keptRunTicket();
    // True for the answers a report can never get past (401, 422): such a report is
    // dropped rather than kept pending.
    static bool refusesForGood(const engine::HttpResponse& response);
    // `fields` encoded, then "&ts=", "&nonce=" and "&sig=" signed with `secret`.
    static std::string signedBody(const Fields& fields, const std::string& secret, time_t now);

private:
    // Registers if needed, then posts `fields` signed.
    void postSigned(const char* path, Fields fields, Completion done);
    void postTournament(const char* path, const std::string& body, Completion done);
    void registerAs(const std::string& identifier, int attemptsLeft);
    void finishRegistration(const engine::HttpResponse& response);
    Fields identity() const;

    PrizePresenter prizePresenter_;
    std::vector<Completion> awaitingRegistration_;
};
