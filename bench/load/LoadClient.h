#pragma once
// A load generator for the server benchmarks: many keep-alive HTTP/1.1 connections
// to one loopback port, each with one request out at a time (a closed loop, as a
// crowd of players is), driven by a few threads with epoll so that the client's own
// cost stays small beside the server's. The same client measures the tournament
// server and the static-file reference, so their ratio compares the servers.
//
// A connection's session decides its next request and sees every answer; a
// connection the server closes (its keep-alive limit) reconnects and sends the
// request again. Latency runs from the request's first byte sent to its answer's
// last byte read.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace loadtest {

struct LoadRequest {
    bool post = true;
    std::string path;
    std::string body;
};

class LoadSession {
public:
    virtual ~LoadSession() = default;
    virtual LoadRequest next() = 0;
    virtual void answered(int status, std::string_view body) = 0;
};

struct LoadResult {
    double seconds = 0;
    long long requests = 0;
    long long errors = 0;  // answers other than 200
    std::vector<float> latencyMs;
    // p99 of each window of `windowSeconds`, in order.
    std::vector<double> windowP99Ms;
    // Latencies by request path.
    std::vector<std::pair<std::string, std::vector<float>>> byPath;

    double requestsPerSecond() const { return seconds > 0 ? static_cast<double>(requests) / seconds : 0; }
    double percentileMs(double fraction) const;
    static double percentileOf(std::vector<float> latencies, double fraction);
    // "path p50/p99" for every path, for the report.
    std::string perPath() const;
};

class LoadClient {
public:
    using SessionMaker = std::function<std::unique_ptr<LoadSession>(int connection)>;

    LoadClient(int port, int connections, int threads, SessionMaker makeSession)
        : port_(port), connections_(connections), threads_(threads), makeSession_(std::move(makeSession)) {}

    // Runs for `seconds`; `sample` is called every 100 ms meanwhile (the soak reads
    // the log's size there).
    LoadResult run(double seconds, double windowSeconds = 10, const std::function<void()>& sample = {});

private:
    int port_;
    int connections_;
    int threads_;
    SessionMaker makeSession_;
};

}  // namespace loadtest
