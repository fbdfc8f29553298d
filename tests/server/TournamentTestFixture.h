#pragma once
// A tournament server on loopback over either store, with the engine clock fixed
// at a known moment: `at(day, seconds)` moves it to a second of a given UTC day.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>

#include "server/QuillServer.h"
#include "server/TournamentStore.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/TempDir.h"

namespace servertest {

// 2027-01-15 00:00:00 UTC.
inline constexpr long long kFirstDay = 20833;

class TournamentTestFixture : public ::testing::TestWithParam<std::string> {
protected:
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Another store on the same database (a second server instance).
    std::unique_ptr<quillserver::TournamentStore> openStore();
    std::unique_ptr<quillserver::QuillServer> startServer();

    void at(long long day, long long secondOfDay);

    httplib::Result post(const std::string& call, const std::string& body, int port = 0);
    // The fields every call carries, for device `uid`.
    static std::string identity(const std::string& uid, const std::string& key = "71c09f5e2b3d");
    int report(const std::string& uid, const std::string& name, long long bet, long long win);
    // "RankData" of getrank.php for `uid`.
    PlistNode rank(const std::string& uid);
    // "UserBonus" of getwin.php for `uid`; -1 when the call failed.
    long long collect(const std::string& uid, int port = 0);

    testsupport::TempDir dir_;
    std::unique_ptr<quillserver::QuillServer> server_;
    static inline std::unique_ptr<testsupport::TempDir> redisDir_;
    static inline std::unique_ptr<RedisProcess> redis_;
};

// Percent-encodes everything but unreserved characters, as the game's client does.
std::string formEncode(const std::string& value);

}  // namespace servertest
