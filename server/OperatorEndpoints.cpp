/*
 * Answers health and metrics requests from a dedicated reader thread. Requests from the public
 * server come in through answers(), those from the separate listener through its handler, and both
 * end up in waiting_ by way of answerAfterReading. The reader takes the whole queue, reads the
 * store once and renders a page for each request from that reading. waitingMutex_ guards the queue
 * and the stopping flag.
 */
#include "server/OperatorEndpoints.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "server/LeaderboardRules.h"

namespace quillserver {
namespace {

constexpr const char* kHealthPath = "/healthz";
constexpr const char* kMetricsPath = "/metrics";

bool isGet(const HttpRequest& request) {
    return request.method == "GET" || request.method == "HEAD";
}

}  // namespace

OperatorEndpoints::OperatorEndpoints(std::unique_ptr<StoreProbe> probe, bool metricsOnPublicPort)
    : probe_(std::move(probe)), metricsOnPublicPort_(metricsOnPublicPort) {
    // Started in the constructor's body, when the mutex, the condition and the queue it uses are
    // already initialised.
    reader_ = std::thread([this] { readWhenAsked(); });
}

OperatorEndpoints::~OperatorEndpoints() {
    stop();
}

// The responder is moved from only on the paths that return true, so after false the caller can
// still answer with it.
bool OperatorEndpoints::answers(const HttpRequest& request, HttpResponder& respond) {
    if (!isGet(request)) return false;
    if (request.path == kHealthPath) {
        answerAfterReading(Page::Health, std::move(respond));
        return true;
    }
    if (metricsOnPublicPort_ && request.path == kMetricsPath) {
        answerAfterReading(Page::Metrics, std::move(respond));
        return true;
    }
    return false;
}

void OperatorEndpoints::answerAfterReading(Page page, HttpResponder respond) {
    {
        // Testing the flag and queueing under one lock means a request is either seen by the
        // reader before it exits or refused with 503 here; none is left in the queue.
        std::lock_guard lock(waitingMutex_);
        if (!stopping_) {
            waiting_.emplace_back(page, std::move(respond));
            asked_.notify_one();
            return;
        }
    }
    respond(HttpResponse(503, "text/plain", "shutting down\n"));
}

void OperatorEndpoints::readWhenAsked() {
    std::unique_lock lock(waitingMutex_);
    while (true) {
        // The predicate also covers a notification sent while the reader was busy with a batch:
        // the queue is checked before waiting.
        asked_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        // An empty queue here means stopping. If requests are still queued at the stop, the loop
        // serves them first and returns on a later pass.
        if (waiting_.empty()) return;  // stopping, nobody waits
        std::vector<std::pair<Page, HttpResponder>> batch;
        batch.swap(waiting_);
        // Released during the read, so a slow store doesn't block threads that queue requests;
        // those go into the next batch.
        lock.unlock();
        const StoreReading reading = readStore();
        for (auto& [page, respond] : batch) respond(render(page, reading));
        lock.lock();
    }
}

StoreReading OperatorEndpoints::readStore() {
    StoreReading reading = probe_ ? probe_->read(LeaderboardRules::dayOf(engine::Clock::now())) : StoreReading{};
    const int now = reading.answers ? 1 : 0;
    const int before = storeAnswered_.exchange(now);
    // A first reading that succeeds is not logged, a first one that fails is; after that only a
    // change is.
    if (before != now && (before != -1 || !reading.answers))
        engine::log("OperatorEndpoints: the store %s", reading.answers ? "answers again" : "does not answer");
    return reading;
}

HttpResponse OperatorEndpoints::render(Page page, const StoreReading& reading) const {
    HttpResponse response;
    if (page == Page::Health) {
        // Only the health page turns a silent store into an error status; metrics are still served
        // with 200 then.
        response = HttpResponse(reading.answers ? 200 : 503, "text/plain",
                                reading.answers ? "ok\n" : "store unavailable\n");
    } else {
        response = HttpResponse(200, "text/plain; version=0.0.4; charset=utf-8", metrics_.render(reading));
    }
    // Keeps a cache from repeating an old health state or old counters.
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

bool OperatorEndpoints::listen(const std::string& host, int port) {
    HttpServer::Config config;
    config.host = host;
    config.port = port;
    config.threads = 1;
    config.maxBodyBytes = 0;
    config.maxConnections = 64;
    listener_ = std::make_unique<HttpServer>(
        config,
        [this](HttpRequest& request, HttpResponder respond) {
            if (isGet(request) && request.path == kHealthPath) return answerAfterReading(Page::Health, std::move(respond));
            if (isGet(request) && request.path == kMetricsPath) {
                return answerAfterReading(Page::Metrics, std::move(respond));
            }
            respond(HttpResponse(404, "text/plain", "Not Found\n"));
        },
        nullptr);
    if (!listener_->bind()) {
        engine::log("OperatorEndpoints::listen cannot listen on %s:%d", host.c_str(), port);
        // Dropped so that stop() doesn't act on a listener that was not started.
        listener_.reset();
        return false;
    }
    // Read back after binding, since a configured port of 0 is replaced by the one picked.
    metricsPort_ = listener_->port();
    listener_->start();
    engine::log("OperatorEndpoints: metrics on http://%s:%d/metrics", host.c_str(), metricsPort_);
    return true;
}

// The listener stops first, then the reader is told to drain the queue and is joined. The
// destructor calls this again, which is why the join is guarded by joinable().
void OperatorEndpoints::stop() {
    if (listener_) listener_->stop();
    {
        std::lock_guard lock(waitingMutex_);
        stopping_ = true;
        asked_.notify_one();
    }
    if (reader_.joinable()) reader_.join();
}

}  // namespace quillserver
