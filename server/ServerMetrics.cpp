/*
 * Turns access records into counters and prints them as Prometheus text. observe() maps a request
 * to a label from a fixed set, picks a latency bucket and updates the counters; render() walks the
 * same counters and adds the store reading its caller passes in. Both hold one mutex, so a scrape
 * sees whole requests and never half-counted ones. The counts live in memory and start from zero
 * with a new object.
 */
#include "server/ServerMetrics.h"

#include <algorithm>
#include <cstdio>

namespace quillserver {
namespace {

// `tournament` marks the routes whose 503 answers observe() counts as store errors.
struct KnownRoute {
    const char* method;
    const char* path;
    const char* label;
    bool tournament;
};

constexpr KnownRoute kKnownRoutes[] = {
    {"GET", "/meridian/Service.php", "service_list", false},
    {"POST", "/androidslot/contest/register.php", "register", true},
    {"POST", "/androidslot/contest/startrun.php", "startrun", true},
    {"POST", "/androidslot/contest/getwin.php", "getwin", true},
    {"POST", "/androidslot/contest/reportscore.php", "reportscore", true},
    {"POST", "/androidslot/contest/getrank.php", "getrank", true},
    {"GET", "/healthz", "healthz", false},
    {"GET", "/metrics", "metrics", false},
};

// Method and path must both match exactly, so HEAD /healthz is not a known route and routeOf()
// labels it "content".
const KnownRoute* knownRoute(std::string_view method, std::string_view path) {
    for (const KnownRoute& route : kKnownRoutes)
        if (method == route.method && path == route.path) return &route;
    return nullptr;
}

// Nine significant digits print the bucket bounds in their short form: 0.0025 stays 0.0025 and 10
// gets no trailing zeros.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// Prometheus expects these two lines ahead of a metric's samples, so in render() the family() call
// comes before the sample() calls of its metric.
void family(std::string& out, const char* name, const char* type, const char* help) {
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
}

// `labels` is written without escaping, which holds as long as callers build it from fixed route
// labels, status numbers and bucket bounds.
void sample(std::string& out, const std::string& name, const std::string& labels, const std::string& value) {
    out += name;
    if (!labels.empty()) out += "{" + labels + "}";
    out += ' ';
    out += value;
    out += '\n';
}

}  // namespace

const char* ServerMetrics::routeOf(std::string_view method, std::string_view path) {
    if (const KnownRoute* route = knownRoute(method, path)) return route->label;
    return method == "GET" || method == "HEAD" ? "content" : "other";
}

void ServerMetrics::observe(const AccessRecord& record) {
    const KnownRoute* known = knownRoute(record.method, record.path);
    const std::string route = routeOf(record.method, record.path);
    const double seconds = std::max(0.0, record.milliseconds / 1000);
    // lower_bound finds the first bound not below the time, which matches the inclusive `le` of a
    // Prometheus bucket: 3 ms and 5 ms both land at index 3 (0.005). Beyond 10 s it gives index
    // 14, the extra +Inf slot.
    const size_t bucket = static_cast<size_t>(std::lower_bound(kLatencyBounds.begin(), kLatencyBounds.end(), seconds) -
                                              kLatencyBounds.begin());

    std::lock_guard lock(mutex_);
    RouteStats& stats = routes_[route];
    ++stats.byStatus[record.status];
    ++stats.buckets[bucket];
    stats.seconds += seconds;
    ++stats.count;
    if (record.status == 429) ++rateLimited_;
    // Limited to the tournament routes: a 503 from /healthz does not raise this counter.
    if (known && known->tournament && record.status == 503) ++storeErrors_;
    if (route == "reportscore" && record.status == 200) ++reportsStored_;
}

std::string ServerMetrics::render(const StoreReading& store) const {
    std::string out;
    std::lock_guard lock(mutex_);

    family(out, "quillreels_http_requests_total", "counter", "Answered requests by route and status.");
    for (const auto& [route, stats] : routes_)
        for (const auto& [status, count] : stats.byStatus)
            sample(out, "quillreels_http_requests_total",
                   "route=\"" + route + "\",status=\"" + std::to_string(status) + "\"", std::to_string(count));

    family(out, "quillreels_http_request_duration_seconds", "histogram",
           "Time from a request's arrival to its answer, by route.");
    for (const auto& [route, stats] : routes_) {
        const std::string label = "route=\"" + route + "\"";
        // The stored buckets are separate but the format wants running totals: 2, 0, 3 are printed
        // as 2, 2, 5. The +Inf bucket therefore equals the count printed after the loop.
        uint64_t cumulative = 0;
        for (size_t i = 0; i < stats.buckets.size(); ++i) {
            cumulative += stats.buckets[i];
            const std::string bound = i < kLatencyBounds.size() ? number(kLatencyBounds[i]) : "+Inf";
            sample(out, "quillreels_http_request_duration_seconds_bucket", label + ",le=\"" + bound + "\"",
                   std::to_string(cumulative));
        }
        sample(out, "quillreels_http_request_duration_seconds_sum", label, number(stats.seconds));
        sample(out, "quillreels_http_request_duration_seconds_count", label, std::to_string(stats.count));
    }

    family(out, "quillreels_store_errors_total", "counter", "Tournament requests the store failed (answered 503).");
    sample(out, "quillreels_store_errors_total", "", std::to_string(storeErrors_));
    family(out, "quillreels_rate_limited_total", "counter", "Requests refused by a rate limit (answered 429).");
    sample(out, "quillreels_rate_limited_total", "", std::to_string(rateLimited_));
    family(out, "quillreels_reports_stored_total", "counter", "Tournament reports stored (reportscore answered 200).");
    sample(out, "quillreels_reports_stored_total", "", std::to_string(reportsStored_));

    family(out, "quillreels_store_up", "gauge", "1 while the store answers, else 0.");
    sample(out, "quillreels_store_up", "", store.answers ? "1" : "0");
    // Without a reading the whole family is left out, since a 0 would pass for an empty board.
    if (store.boardPlayers) {
        family(out, "quillreels_board_players", "gauge", "Players with a score on today's leaderboard.");
        sample(out, "quillreels_board_players", "", std::to_string(*store.boardPlayers));
    }
    if (store.walBytes) {
        family(out, "quillreels_sqlite_wal_bytes", "gauge", "Size of the SQLite write-ahead log file.");
        sample(out, "quillreels_sqlite_wal_bytes", "", std::to_string(*store.walBytes));
    }
    return out;
}

}  // namespace quillserver
