#pragma once
// A tournament server on loopback over either store, with the engine clock fixed
// at a known moment: `at(day, seconds)` moves it to a second of a given UTC day.
//
// The helpers speak the game's protocol: a device registers once (its secret kept
// here), every other request is signed with ts, nonce and sig, and a run is reported
// with a ticket taken `kRunAge` seconds before. The store behind the server is
// wrapped in a RecordingStore, so a case can see every call that reached it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <memory>
#include <string>

#include "server/QuillServer.h"
#include "server/TournamentStore.h"
#include "tests/server/RecordingStore.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/TempDir.h"

namespace servertest {

// 2027-01-15 00:00:00 UTC.
inline constexpr long long kFirstDay = 20833;
inline constexpr const char* kServiceKey = "71c09f5e2b3d";

class TournamentTestFixture : public ::testing::TestWithParam<std::string> {
protected:
    // How long before its report a run's ticket is taken: longer than a run, and long
    // enough for the bets the cases report.
    static constexpr long long kRunAge = 3600;

    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A store on the test's database or Redis prefix.
    std::unique_ptr<quillserver::TournamentStore> openStore();
    // A server on that store; the case's own policy (rate limits off by default).
    std::unique_ptr<quillserver::QuillServer> startServer(
        const std::function<void(quillserver::ServerConfig&)>& adjust = {});

    // Replaces server_ by one with the given adjustments, on the same store.
    void restartServer(const std::function<void(quillserver::ServerConfig&)>& adjust);

    void at(long long day, long long secondOfDay);
    long long now() const;

    httplib::Result post(const std::string& call, const std::string& body, int port = 0,
                         const httplib::Headers& headers = {});
    int status(const std::string& call, const std::string& body, int port = 0);

    // The fields every call carries, for device `uid`.
    static std::string identity(const std::string& uid, const std::string& key = kServiceKey);
    // The secret of `uid`, registering it on first use.
    const std::string& secretOf(const std::string& uid);
    // `fields` followed by ts, a fresh nonce and the signature with `signer`'s secret
    // (`uid`'s unless given); `ts` defaults to the clock.
    std::string sign(const std::string& fields, const std::string& signer, std::optional<long long> ts = {});
    // A signed request of `uid` carrying only its identity.
    std::string signedIdentity(const std::string& uid);
    // A report body for `uid` ("" runid: none).
    static std::string reportFields(const std::string& uid, const std::string& name, long long bet, long long win,
                                    const std::string& runid);
    // A run ticket for `uid`, issued now.
    std::string ticket(const std::string& uid);
    // A whole run: a ticket kRunAge seconds ago, then the report now.
    int report(const std::string& uid, const std::string& name, long long bet, long long win);
    int rename(const std::string& uid, const std::string& name);
    // "RankData" of getrank.php for `uid`.
    PlistNode rank(const std::string& uid);
    // "UserBonus" of getwin.php for `uid`; -1 when the call failed.
    long long collect(const std::string& uid, int port = 0);

    testsupport::TempDir dir_;
    std::unique_ptr<quillserver::QuillServer> server_;
    // The store of server_, as the server sees it.
    RecordingStore* recorder_ = nullptr;
    std::map<std::string, std::string> secrets_;
    long long nonceCounter_ = 0;
    static inline std::unique_ptr<testsupport::TempDir> redisDir_;
    static inline std::unique_ptr<RedisProcess> redis_;
};

// Percent-encodes everything but unreserved characters, as the game's client does.
std::string formEncode(const std::string& value);

}  // namespace servertest
