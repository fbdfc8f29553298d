// /healthz and /metrics on a real server over loopback, over both stores: the counters
// move with the requests the server answers, and the health check follows the store.
#include <filesystem>

#include "server/OperatorEndpoints.h"
#include "server/RedisStoreProbe.h"
#include "server/SqliteStoreProbe.h"
#include "tests/server/PrometheusText.h"
#include "tests/server/TournamentTestFixture.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;
using quillserver::OperatorEndpoints;

// The tournament fixture's server, started again with the operator's endpoints: a metrics
// listener of its own, and (when asked) /metrics on the public port too.
class OperatorEndpointsTest : public TournamentTestFixture {
protected:
    void SetUp() override {
        TournamentTestFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before redis_ or the database path is used.
        if (IsSkipped() || HasFatalFailure()) return;
        startWithOperations(false);
    }

    void TearDown() override {
        // The base teardown runs first. redis_ is empty only after a case has reset it, and the
        // new process gets the same directory as the old one.
        TournamentTestFixture::TearDown();
        // A case that stopped the shared Redis starts a fresh one for the cases after it.
        if (GetParam() == "redis" && redisDir_ && !redis_) redis_ = RedisProcess::start(redisDir_->str());
    }

    // Replaces the server by one with the operator's endpoints and `adjust`ed policy.
    void startWithOperations(bool metricsOnPublicPort,
                             const std::function<void(quillserver::TournamentPolicy&)>& adjust = {}) {
        std::unique_ptr<quillserver::StoreProbe> probe;
        if (GetParam() == "redis") {
            probe = std::make_unique<quillserver::RedisStoreProbe>("127.0.0.1", redis_->port(), "test");
        } else {
            // The probe is given the path of the database file that the sqlite branch of the
            // store-loss case deletes.
            probe = std::make_unique<quillserver::SqliteStoreProbe>(dir_.file("tournament.db"));
        }
        // Each call makes new endpoints, so the counters begin at zero again; cases that compare
        // absolute counts rely on this.
        operations_ = std::make_shared<OperatorEndpoints>(std::move(probe), metricsOnPublicPort);
        // Port 0 lets the system pick a free port, which metricsPort() then reports. A failed
        // ASSERT leaves only this helper, not the case that called it.
        ASSERT_TRUE(operations_->listen("127.0.0.1", 0));
        restartServer([&](quillserver::ServerConfig& config) {
            config.operations = operations_;
            if (adjust) adjust(config.policy);
        });
    }

    // Port 0 stands for the metrics listener. An answer that does not parse fails the case but
    // still yields an empty Exposition, so callers go on to compare values without touching an
    // empty optional.
    Exposition scrape(int port = 0) {
        RawAnswer answer = rawGet(port ? port : operations_->metricsPort(), "/metrics");
        EXPECT_EQ(answer.status, 200);
        std::string error;
        std::optional<Exposition> exposition = parsePrometheus(answer.body, error);
        EXPECT_TRUE(exposition) << error << "\n" << answer.body;
        return exposition.value_or(Exposition{});
    }

    std::shared_ptr<OperatorEndpoints> operations_;
};

// Reads one route and status pair, so answers of one route with different statuses are counted
// apart: getrank 200 and getrank 403 are two series.
double requests(const Exposition& exposition, const std::string& route, int status) {
    return exposition.count("quillreels_http_requests_total", {{"route", route}, {"status", std::to_string(status)}});
}

TEST_P(OperatorEndpointsTest, CountersMoveWithTheRequestsAnswered) {
    Exposition before = scrape();
    ASSERT_EQ(report("ann", "Ann", 100, 500), 200);
    ASSERT_EQ(report("bob", "Bob", 100, 900), 200);
    // Ann's second report needs no new registration. Three reports therefore make two register
    // requests, but three startrun and three reportscore requests.
    ASSERT_EQ(report("ann", "Ann", 100, 700), 200);
    for (int i = 0; i < 4; ++i) rank("ann");
    // A wrong key is refused with 403, which must raise the 403 series of getrank and leave its
    // 200 series at four.
    auto refused = post("getrank.php", identity("ann", "wrong-key-00"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_EQ(rawGet(server_->port(), "/Slot9/none.zip").status, 404);

    Exposition after = scrape();
    EXPECT_EQ(requests(after, "register", 200) - requests(before, "register", 200), 2);
    EXPECT_EQ(requests(after, "startrun", 200) - requests(before, "startrun", 200), 3);
    EXPECT_EQ(requests(after, "reportscore", 200) - requests(before, "reportscore", 200), 3);
    EXPECT_EQ(requests(after, "getrank", 200) - requests(before, "getrank", 200), 4);
    EXPECT_EQ(requests(after, "getrank", 403) - requests(before, "getrank", 403), 1);
    EXPECT_EQ(requests(after, "content", 404) - requests(before, "content", 404), 1);
    EXPECT_EQ(after.count("quillreels_reports_stored_total") - before.count("quillreels_reports_stored_total"), 3);
    // The duration histogram is looked up by route alone, so its count joins both statuses: four
    // ranks answered with 200 and one refusal make 5.
    EXPECT_EQ(after.count("quillreels_http_request_duration_seconds_count", {{"route", "getrank"}}), 5);
    EXPECT_EQ(after.value("quillreels_store_up"), 1);
    // Ann reported twice but holds one place on the board.
    EXPECT_EQ(after.value("quillreels_board_players"), 2) << "two players on today's board";
    if (GetParam() == "sqlite") {
        EXPECT_GT(after.count("quillreels_sqlite_wal_bytes"), 0) << "three commits went to the write-ahead log";
    } else {
        // With Redis the series must be absent, not zero: value() gives an empty optional only
        // when no sample matches.
        EXPECT_FALSE(after.value("quillreels_sqlite_wal_bytes"));
    }
    EXPECT_EQ(after.count("quillreels_store_errors_total"), 0);
    EXPECT_EQ(after.count("quillreels_rate_limited_total"), 0);
    EXPECT_EQ(requests(after, "metrics", 200), 0) << "scrapes on the metrics listener are not public requests";
}

TEST_P(OperatorEndpointsTest, PublicPortServesHealthButMetricsOnlyWhenAsked) {
    RawAnswer health = rawGet(server_->port(), "/healthz");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, "ok\n");
    EXPECT_EQ(rawGet(server_->port(), "/metrics").status, 404);
    EXPECT_EQ(rawGet(operations_->metricsPort(), "/healthz").status, 200);
    EXPECT_EQ(rawGet(operations_->metricsPort(), "/Slot1/slot.zip").status, 404) << "the listener serves no content";

    // The restart brings new endpoints with fresh counters, so the single rank below is the only
    // getrank counted.
    startWithOperations(true);
    rank("ann");
    Exposition exposition = scrape(server_->port());
    EXPECT_EQ(requests(exposition, "getrank", 200), 1);
}

TEST_P(OperatorEndpointsTest, RateLimitRefusalsAreCountedWithTheirRoute) {
    // Five requests a device may send at once, a hundred an address; nothing refills
    // within the case.
    startWithOperations(false, [](quillserver::TournamentPolicy& policy) {
        policy.perDevice = {0.001, 5};
        // Registration and eight rank requests stay far below the hundred allowed to the address,
        // so the refusals can come only from the device's limit of five.
        policy.perAddress = {0.001, 100};
    });
    secretOf("ann");  // registration counts against the address only
    int refused = 0;
    // The comparison adds 1 for each 429. Of eight requests the first five use up the allowance
    // and the last three are refused.
    for (int i = 0; i < 8; ++i) refused += status("getrank.php", signedIdentity("ann")) == 429;
    EXPECT_EQ(refused, 3);

    Exposition exposition = scrape();
    EXPECT_EQ(requests(exposition, "getrank", 200), 5);
    EXPECT_EQ(requests(exposition, "getrank", 429), 3);
    EXPECT_EQ(exposition.value("quillreels_rate_limited_total"), 3);
    // A refusal by the limiter is not a fault of the store and must not be counted as one.
    EXPECT_EQ(exposition.count("quillreels_store_errors_total"), 0);
}

TEST_P(OperatorEndpointsTest, HealthIs503WhileTheStoreIsGone) {
    // The healthy answer comes first, so that the later 503 can be put down to the loss of the
    // store.
    ASSERT_EQ(rawGet(server_->port(), "/healthz").status, 200);
    secretOf("ann");  // registered while the store answers
    if (GetParam() == "redis") {
        // The reset also leaves redis_ empty, which is how TearDown knows that it must start
        // another process.
        redis_.reset();  // stops redis-server
    } else {
        // The write-ahead log and shared-memory files go with the database. On POSIX, removing a
        // file that is open takes away only its name, so this branch tests the health check and
        // not the tournament's own answers.
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(dir_.file("tournament.db") + suffix);
    }
    RawAnswer health = rawGet(server_->port(), "/healthz");
    EXPECT_EQ(health.status, 503);
    EXPECT_EQ(health.body, "store unavailable\n");
    EXPECT_EQ(rawGet(operations_->metricsPort(), "/healthz").status, 503);
    // scrape() expects status 200, so /metrics has to keep answering while the store is down.
    Exposition exposition = scrape();
    EXPECT_EQ(exposition.value("quillreels_store_up"), 0);
    // The number of players cannot be known without the store, so the series is left out rather
    // than shown as 0.
    EXPECT_FALSE(exposition.value("quillreels_board_players"));
    if (GetParam() == "sqlite") {
        // SQLite by default creates a missing file when it opens one; a probe doing so would bring
        // back an empty store and report it as healthy.
        EXPECT_FALSE(fs::exists(dir_.file("tournament.db"))) << "the health check must not make an empty database";
    } else {
        // The tournament answers 503 too, and that is a store error.
        auto answer = post("getrank.php", signedIdentity("ann"));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 503);
        // Exactly one: the two failed health checks and the scrape above met the missing store as
        // well, but only the tournament request counts as a store error.
        EXPECT_EQ(scrape().value("quillreels_store_errors_total"), 1);
    }
}

// Each case runs once per store. The generator returns the store's name, so a test's name ends in
// /sqlite or /redis instead of an index.
INSTANTIATE_TEST_SUITE_P(Stores, OperatorEndpointsTest, ::testing::Values("sqlite", "redis"),
                         [](const ::testing::TestParamInfo<std::string>& store) { return store.param; });

}  // namespace
}  // namespace servertest
