#include "server/OperatorEndpoints.h"

#include <httplib.h>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "server/LeaderboardRules.h"

namespace quillserver {

OperatorEndpoints::OperatorEndpoints(std::unique_ptr<StoreProbe> probe, bool metricsOnPublicPort)
    : probe_(std::move(probe)), metricsOnPublicPort_(metricsOnPublicPort) {}

OperatorEndpoints::~OperatorEndpoints() {
    stop();
}

StoreReading OperatorEndpoints::readStore() {
    StoreReading reading = probe_ ? probe_->read(LeaderboardRules::dayOf(engine::Clock::now())) : StoreReading{};
    const int now = reading.answers ? 1 : 0;
    const int before = storeAnswered_.exchange(now);
    if (before != now && (before != -1 || !reading.answers))
        engine::log("OperatorEndpoints: the store %s", reading.answers ? "answers again" : "does not answer");
    return reading;
}

void OperatorEndpoints::answerHealth(httplib::Response& res) {
    const bool answers = readStore().answers;
    res.status = answers ? 200 : 503;
    res.set_header("Cache-Control", "no-store");
    res.set_content(answers ? "ok\n" : "store unavailable\n", "text/plain");
}

void OperatorEndpoints::answerMetrics(httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(metrics_.render(readStore()), "text/plain; version=0.0.4; charset=utf-8");
}

void OperatorEndpoints::addRoutes(httplib::Server& server) {
    server.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) { answerHealth(res); });
    if (metricsOnPublicPort_)
        server.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) { answerMetrics(res); });
}

bool OperatorEndpoints::listen(const std::string& host, int port) {
    listener_ = std::make_unique<httplib::Server>();
    listener_->new_task_queue = [] { return new httplib::ThreadPool(2); };
    listener_->Get("/healthz", [this](const httplib::Request&, httplib::Response& res) { answerHealth(res); });
    listener_->Get("/metrics", [this](const httplib::Request&, httplib::Response& res) { answerMetrics(res); });
    metricsPort_ = port == 0 ? listener_->bind_to_any_port(host) : (listener_->bind_to_port(host, port) ? port : -1);
    if (metricsPort_ <= 0) {
        engine::log("OperatorEndpoints::listen cannot listen on %s:%d", host.c_str(), port);
        listener_.reset();
        return false;
    }
    listenerThread_ = std::thread([this] { listener_->listen_after_bind(); });
    while (!listener_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    engine::log("OperatorEndpoints: metrics on http://%s:%d/metrics", host.c_str(), metricsPort_);
    return true;
}

void OperatorEndpoints::stop() {
    if (listener_) listener_->stop();
    if (listenerThread_.joinable()) listenerThread_.join();
}

}  // namespace quillserver
