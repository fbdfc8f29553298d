#pragma once
// What an operator's monitoring asks the server:
//
//   GET /healthz   200 "ok" while the store answers, 503 when it does not (load balancers)
//   GET /metrics   the counters of ServerMetrics in the Prometheus text format
//
// /healthz is served on the public port. /metrics is served on a listener of its own
// (plain HTTP, meant for a loopback or monitoring address; it answers /healthz too), and on
// the public port only when the operator asks for that.
//
// The store is read on a thread of its own, never on an event loop (a store that hangs
// must not stall the connections a loop serves). Each answer comes from a reading begun
// after its request arrived; the requests that arrive during one reading share the next,
// so a crowd of health checks costs the store one reading at a time.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "server/AccessRecord.h"
#include "server/HttpServer.h"
#include "server/ServerMetrics.h"
#include "server/StoreProbe.h"

namespace quillserver {

class OperatorEndpoints {
public:
    // Without a probe (a server without a store) the store never answers.
    OperatorEndpoints(std::unique_ptr<StoreProbe> probe, bool metricsOnPublicPort);
    ~OperatorEndpoints();
    OperatorEndpoints(const OperatorEndpoints&) = delete;
    OperatorEndpoints& operator=(const OperatorEndpoints&) = delete;

    // Takes a GET of /healthz (and of /metrics when it shares the public port) of the
    // public server, answering through `respond` later; false, leaving `respond` alone,
    // for any other request.
    bool answers(const HttpRequest& request, HttpResponder& respond);
    // Counts one answered request of the public server.
    void observe(const AccessRecord& record) { metrics_.observe(record); }

    // Starts the metrics listener on host:port (0 picks a free port); false, with a log
    // line, when it cannot listen.
    [[nodiscard]] bool listen(const std::string& host, int port);
    int metricsPort() const { return metricsPort_; }
    // Stops the listener and the store reader; pending requests are answered first.
    void stop();

private:
    enum class Page { Health, Metrics };

    void answerAfterReading(Page page, HttpResponder respond);
    void readWhenAsked();
    StoreReading readStore();
    HttpResponse render(Page page, const StoreReading& reading) const;

    std::unique_ptr<StoreProbe> probe_;
    bool metricsOnPublicPort_;
    ServerMetrics metrics_;
    // -1 before the first reading, then whether the store answered last time, so a change
    // is logged once rather than at every poll.
    std::atomic<int> storeAnswered_{-1};

    std::mutex waitingMutex_;
    std::condition_variable asked_;
    std::vector<std::pair<Page, HttpResponder>> waiting_;
    bool stopping_ = false;
    std::thread reader_;

    std::unique_ptr<HttpServer> listener_;
    int metricsPort_ = 0;
};

}  // namespace quillserver
