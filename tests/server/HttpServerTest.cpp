// The HTTP layer on its own, over loopback: answers that come late, from other threads.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "server/HttpServer.h"
#include "tests/server/ServerTestSupport.h"

namespace servertest {
namespace {

using quillserver::HttpRequest;
using quillserver::HttpResponder;
using quillserver::HttpResponse;
using quillserver::HttpServer;

// A handler that answers nothing itself: the case answers through the kept responders.
struct KeptResponders {
    std::mutex mutex;
    std::vector<HttpResponder> kept;

    HttpServer::Handler handler() {
        return [this](HttpRequest&, HttpResponder respond) {
            std::lock_guard lock(mutex);
            kept.push_back(std::move(respond));
        };
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return kept.size();
    }
};

HttpServer::Config loopbackConfig() {
    HttpServer::Config config;
    config.threads = 2;
    return config;
}

TEST(HttpServer, AnAnswerFromAnotherThreadReachesItsConnection) {
    KeptResponders responders;
    HttpServer server(loopbackConfig(), responders.handler(), nullptr);
    ASSERT_TRUE(server.bind());
    server.start();
    auto answer = std::async(std::launch::async, [&] { return rawGet(server.port(), "/late"); });
    while (responders.count() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::thread([&] { responders.kept[0](HttpResponse(200, "text/plain", "late\n")); }).join();
    RawAnswer got = answer.get();
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, "late\n");
    server.stop();
}

TEST(HttpServer, AnAnswerThatComesAfterItsServerHasGoneIsDropped) {
    KeptResponders responders;
    auto server = std::make_unique<HttpServer>(loopbackConfig(), responders.handler(), nullptr);
    ASSERT_TRUE(server->bind());
    server->start();
    auto answer = std::async(std::launch::async, [&] { return rawGet(server->port(), "/never"); });
    while (responders.count() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    // The request stays in its handler past the drain time; the server closes it unanswered.
    server->stop();
    server.reset();
    EXPECT_EQ(answer.get().status, 0) << "no answer was ever sent";
    // A store answering now (on its own thread) must not reach the loop that is gone.
    std::thread([&] { responders.kept[0](HttpResponse(200, "text/plain", "too late\n")); }).join();
}

}  // namespace
}  // namespace servertest
