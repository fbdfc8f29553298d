#pragma once
// What an operator's monitoring asks the server:
//
//   GET /healthz   200 "ok" while the store answers, 503 when it does not (load balancers)
//   GET /metrics   the counters of ServerMetrics in the Prometheus text format
//
// /healthz is served on the public port. /metrics is served on a listener of its own
// (plain HTTP, meant for a loopback or monitoring address; it answers /healthz too), and on
// the public port only when the operator asks for that.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "server/AccessRecord.h"
#include "server/ServerMetrics.h"
#include "server/StoreProbe.h"

namespace httplib {
class Server;
class Response;
}  // namespace httplib

namespace quillserver {

class OperatorEndpoints {
public:
    // Without a probe (a server without a store) the store never answers.
    OperatorEndpoints(std::unique_ptr<StoreProbe> probe, bool metricsOnPublicPort);
    ~OperatorEndpoints();
    OperatorEndpoints(const OperatorEndpoints&) = delete;
    OperatorEndpoints& operator=(const OperatorEndpoints&) = delete;

    // Adds the routes to the public server; call before its catch-all route.
    void addRoutes(httplib::Server& server);
    // Counts one answered request of the public server.
    void observe(const AccessRecord& record) { metrics_.observe(record); }

    // Starts the metrics listener on host:port (0 picks a free port) on a thread of its
    // own; false, with a log line, when it cannot listen.
    [[nodiscard]] bool listen(const std::string& host, int port);
    int metricsPort() const { return metricsPort_; }
    void stop();

private:
    void answerHealth(httplib::Response& res);
    void answerMetrics(httplib::Response& res);
    StoreReading readStore();

    std::unique_ptr<StoreProbe> probe_;
    bool metricsOnPublicPort_;
    ServerMetrics metrics_;
    // -1 before the first reading, then whether the store answered last time, so a change
    // is logged once rather than at every poll.
    std::atomic<int> storeAnswered_{-1};
    std::unique_ptr<httplib::Server> listener_;
    std::thread listenerThread_;
    int metricsPort_ = 0;
};

}  // namespace quillserver
