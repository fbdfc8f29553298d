// What the server counts for monitoring, fed with access records as the server's logger
// produces them, and read back through a strict Prometheus-format reader.
#include <gtest/gtest.h>

#include "server/ServerMetrics.h"
#include "tests/server/PrometheusText.h"

namespace servertest {
namespace {

using quillserver::AccessRecord;
using quillserver::ServerMetrics;
using quillserver::StoreReading;

// Time, address and byte count are the same for every record; the tests vary the method, path,
// status and duration in milliseconds.
AccessRecord record(const std::string& method, const std::string& path, int status, double ms = 1) {
    return AccessRecord{0, "127.0.0.1", method, path, status, 10, ms};
}

// Renders the metrics and reads them back, so every test that scrapes also checks the format. The
// default reading is a store that is up, with 0 players and no log size. On a parse failure the
// test is marked failed and an empty exposition comes back, so the caller can go on without
// dereferencing nothing.
Exposition scrape(const ServerMetrics& metrics, const StoreReading& store = {true, 0, std::nullopt}) {
    std::string error;
    std::optional<Exposition> exposition = parsePrometheus(metrics.render(store), error);
    EXPECT_TRUE(exposition) << error << "\n" << metrics.render(store);
    return exposition.value_or(Exposition{});
}

TEST(ServerMetrics, RoutesAreAFixedFewWhateverThePath) {
    struct Case {
        const char* method;
        const char* path;
        const char* route;
    } cases[] = {
        {"GET", "/meridian/Service.php", "service_list"},
        {"POST", "/androidslot/contest/getwin.php", "getwin"},
        {"POST", "/androidslot/contest/reportscore.php", "reportscore"},
        {"POST", "/androidslot/contest/getrank.php", "getrank"},
        {"GET", "/healthz", "healthz"},
        {"GET", "/metrics", "metrics"},
        {"GET", "/Slot3/slot.zip", "content"},
        {"HEAD", "/Slot3/slot.zip", "content"},
        // A tournament path asked with the wrong method is a content lookup (404), and
        // an invented path adds no series of its own.
        {"GET", "/androidslot/contest/getrank.php", "content"},
        {"POST", "/androidslot/contest/invented-1234.php", "other"},
        {"DELETE", "/healthz", "other"},
    };
    // routeOf gives a C string, so the texts are compared and not the pointers.
    for (const Case& c : cases) EXPECT_STREQ(ServerMetrics::routeOf(c.method, c.path), c.route) << c.method << c.path;

    ServerMetrics metrics;
    // Fifty different paths must fall into one series with the value 50. A label taken from the
    // path would let any client add series without end.
    for (int i = 0; i < 50; ++i) metrics.observe(record("POST", "/androidslot/contest/x" + std::to_string(i), 404));
    Exposition exposition = scrape(metrics);
    EXPECT_EQ(exposition.count("quillreels_http_requests_total", {{"route", "other"}, {"status", "404"}}), 50);
    size_t requestSeries = 0;
    // The comparison adds 1 for each sample of that name, so the sum is the number of series,
    // whatever their labels.
    for (const Sample& sample : exposition.samples) requestSeries += sample.name == "quillreels_http_requests_total";
    EXPECT_EQ(requestSeries, 1u);
}

TEST(ServerMetrics, RefusalsStoreFailuresAndReportsAreCountedByTheirAnswers) {
    struct Case {
        AccessRecord request;
        // The values expected after this one request. In the table a 429 counts as rate limited on
        // tournament and content paths alike, a 503 is a store error on the tournament paths, and
        // a report counts as stored when reportscore answers 200.
        double rateLimited, storeErrors, reportsStored;
    } cases[] = {
        {record("POST", "/androidslot/contest/getrank.php", 429), 1, 0, 0},
        {record("GET", "/Slot1/slot.zip", 429), 1, 0, 0},
        {record("POST", "/androidslot/contest/reportscore.php", 503), 0, 1, 0},
        {record("POST", "/androidslot/contest/getwin.php", 503), 0, 1, 0},
        // A health check that finds the store gone is no failed tournament request.
        {record("GET", "/healthz", 503), 0, 0, 0},
        {record("POST", "/androidslot/contest/reportscore.php", 200), 0, 0, 1},
        {record("POST", "/androidslot/contest/reportscore.php", 400), 0, 0, 0},
        {record("POST", "/androidslot/contest/reportscore.php", 403), 0, 0, 0},
        {record("POST", "/androidslot/contest/getrank.php", 200), 0, 0, 0},
    };
    for (const Case& c : cases) {
        // New metrics for each case start from zero, so a 1 can only come from the request under
        // test.
        ServerMetrics metrics;
        metrics.observe(c.request);
        Exposition exposition = scrape(metrics);
        const std::string what = c.request.method + " " + c.request.path + " " + std::to_string(c.request.status);
        // value() gives an optional, and an empty one does not equal 0. The cases that expect 0
        // therefore also demand that the counter is written out before anything has raised it.
        EXPECT_EQ(exposition.value("quillreels_rate_limited_total"), c.rateLimited) << what;
        EXPECT_EQ(exposition.value("quillreels_store_errors_total"), c.storeErrors) << what;
        EXPECT_EQ(exposition.value("quillreels_reports_stored_total"), c.reportsStored) << what;
        EXPECT_EQ(exposition.count("quillreels_http_requests_total",
                                   {{"route", ServerMetrics::routeOf(c.request.method, c.request.path)},
                                    {"status", std::to_string(c.request.status)}}),
                  1)
            << what;
    }
}

TEST(ServerMetrics, LatencyLandsInTheBucketOfItsUpperBound) {
    ServerMetrics metrics;
    const std::string path = "/androidslot/contest/getrank.php";
    // Durations go in as milliseconds, while the bucket bounds and the sum are in seconds. 20000
    // ms is 20 s, beyond the 10 s bucket, so it counts in +Inf alone.
    for (double ms : {0.2, 0.5, 0.51, 7.0, 20000.0}) metrics.observe(record("POST", path, 200, ms));
    Exposition exposition = scrape(metrics);
    auto bucket = [&](const char* le) {
        return exposition.count("quillreels_http_request_duration_seconds_bucket", {{"route", "getrank"}, {"le", le}});
    };
    // Buckets are cumulative: 0.2 and 0.5 give 2 here, 0.51 raises the next to 3, and 7.0 makes it
    // 4 from 0.01 on.
    EXPECT_EQ(bucket("0.0005"), 2) << "0.5 ms lies in the bucket whose upper bound it is";
    EXPECT_EQ(bucket("0.001"), 3);
    // Nothing fell between 1 ms and 5 ms, so the count from the bucket below is carried on
    // unchanged.
    EXPECT_EQ(bucket("0.005"), 3);
    EXPECT_EQ(bucket("0.01"), 4);
    EXPECT_EQ(bucket("10"), 4);
    EXPECT_EQ(bucket("+Inf"), 5);
    EXPECT_EQ(exposition.value("quillreels_http_request_duration_seconds_count", {{"route", "getrank"}}), 5);
    // 0.0002 + 0.0005 + 0.00051 + 0.007 + 20 = 20.00821 seconds; the tolerance allows for rounding
    // in the floating-point sum.
    EXPECT_NEAR(*exposition.value("quillreels_http_request_duration_seconds_sum", {{"route", "getrank"}}), 20.00821,
                1e-6);
}

TEST(ServerMetrics, StoreGaugesShowWhatTheStoreAnswered) {
    ServerMetrics metrics;
    // A store that is down still gets its up gauge, with the value 0, while the two readings it
    // could not give are left out. A 0 there would look like an empty board.
    Exposition down = scrape(metrics, StoreReading{false, std::nullopt, std::nullopt});
    EXPECT_EQ(down.value("quillreels_store_up"), 0);
    EXPECT_FALSE(down.value("quillreels_board_players")) << "no board size is made up for a store that is gone";
    EXPECT_FALSE(down.value("quillreels_sqlite_wal_bytes"));

    Exposition up = scrape(metrics, StoreReading{true, 42, 4096});
    EXPECT_EQ(up.value("quillreels_store_up"), 1);
    EXPECT_EQ(up.value("quillreels_board_players"), 42);
    EXPECT_EQ(up.value("quillreels_sqlite_wal_bytes"), 4096);
    EXPECT_EQ(up.types["quillreels_board_players"], "gauge");
    EXPECT_EQ(up.types["quillreels_http_request_duration_seconds"], "histogram");
    EXPECT_EQ(up.types["quillreels_rate_limited_total"], "counter");
}

// The reader the checks above rely on must itself refuse what a scraper refuses.
TEST(PrometheusText, RefusesBrokenExpositions) {
    // Put before the histogram cases so that they have a valid TYPE line and are refused for their
    // samples.
    const std::string histogram = "# TYPE h histogram\n";
    // The repeated series has two different values, since name and labels alone make a series. In
    // the bucket cases the count is 3 and matches the highest bucket, except in the last one,
    // where 4 against a +Inf bucket of 3 is the fault.
    struct Case {
        const char* why;
        std::string text;
    } cases[] = {
        {"no TYPE", "x_total 1\n"},
        {"no final line break", "# TYPE x counter\nx 1"},
        {"typed twice", "# TYPE x counter\n# TYPE x gauge\nx 1\n"},
        {"TYPE after its samples", "# TYPE x counter\nx 1\n# TYPE x counter\n"},
        {"repeated series", "# TYPE x counter\nx{a=\"1\"} 1\nx{a=\"1\"} 2\n"},
        {"unquoted label", "# TYPE x counter\nx{a=1} 1\n"},
        {"bad escape", "# TYPE x counter\nx{a=\"\\q\"} 1\n"},
        {"counter below zero", "# TYPE x counter\nx -1\n"},
        {"not a number", "# TYPE x gauge\nx one\n"},
        {"buckets not cumulative",
         histogram + "h_bucket{le=\"1\"} 3\nh_bucket{le=\"2\"} 2\nh_bucket{le=\"+Inf\"} 3\nh_sum 1\nh_count 3\n"},
        {"no +Inf", histogram + "h_bucket{le=\"1\"} 3\nh_sum 1\nh_count 3\n"},
        {"count differs", histogram + "h_bucket{le=\"1\"} 3\nh_bucket{le=\"+Inf\"} 3\nh_sum 1\nh_count 4\n"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so a message left by one case cannot satisfy the check of the
        // next.
        std::string error;
        EXPECT_FALSE(parsePrometheus(c.text, error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
    std::string error;
    // A valid document close to the refused ones: HELP may contain bare quotes, le may stand
    // before other labels, and an escaped quote is allowed in a label value. The buckets rise from
    // 3 to 4, and +Inf equals the count of 4.
    auto good = parsePrometheus(histogram +
                                    "# HELP h a \"help\"\nh_bucket{le=\"1\",a=\"x\\\"y\"} 3\n"
                                    "h_bucket{le=\"+Inf\",a=\"x\\\"y\"} 4\nh_sum{a=\"x\\\"y\"} 1.5\n"
                                    "h_count{a=\"x\\\"y\"} 4\n",
                                error);
    ASSERT_TRUE(good) << error;
    // The lookup uses the label value with its escape undone, x"y, not the text as written in the
    // document.
    EXPECT_EQ(good->value("h_count", {{"a", "x\"y"}}), 4);
}

}  // namespace
}  // namespace servertest
