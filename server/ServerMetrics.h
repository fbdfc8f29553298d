#pragma once
// What the server counts for monitoring, in the Prometheus text format: answered requests
// by route and status, their latency as a histogram per route, tournament requests the
// store failed, rate-limit refusals, stored reports; and, read from the store at each
// scrape, whether it answers, today's board size and the SQLite write-ahead log's size.
//
// Everything is counted from the access records (status and route), so any part of the
// server that answers 429 or 503 is counted without knowing about metrics.
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "server/AccessRecord.h"
#include "server/StoreProbe.h"

namespace quillserver {

class ServerMetrics {
public:
    // Upper bounds of the latency buckets, in seconds (the last bucket, +Inf, is implied).
    static constexpr std::array<double, 14> kLatencyBounds{0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                           0.1,    0.25,  0.5,    1,     2.5,  5,     10};

    // The route label of a request: one of a fixed few ("service_list", "register",
    // "startrun", "getwin", "reportscore", "getrank", "healthz", "metrics", "content",
    // "other"), so that no client can add series by inventing paths. The HTTP layer's own
    // refusals (400, 408, 413, ...) name no path and count as "other".
    static const char* routeOf(std::string_view method, std::string_view path);

    void observe(const AccessRecord& record);
    // The text exposition (format version 0.0.4) of everything counted, with `store`.
    std::string render(const StoreReading& store) const;

private:
    struct RouteStats {
        std::map<int, uint64_t> byStatus;
        std::array<uint64_t, kLatencyBounds.size() + 1> buckets{};  // not cumulative; the last is +Inf
        double seconds = 0;
        uint64_t count = 0;
    };

    mutable std::mutex mutex_;
    std::map<std::string, RouteStats> routes_;
    uint64_t storeErrors_ = 0;
    uint64_t rateLimited_ = 0;
    uint64_t reportsStored_ = 0;
};

}  // namespace quillserver
