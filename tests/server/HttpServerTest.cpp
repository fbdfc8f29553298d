// The HTTP layer on its own, over loopback: answers that come late, from other threads,
// requests a client sends ahead, and more connections than the server takes.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// One raw client connection, each read bounded by `readLimitMs` so a server that never
// answers fails the case instead of hanging it.
class RawConnection {
public:
    explicit RawConnection(int port, int readLimitMs = 5000) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval limit{readLimitMs / 1000, (readLimitMs % 1000) * 1000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool send(const std::string& bytes) const {
        return connected_ &&
               ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Every byte until the server closes; `closed` false when a read ran out of time.
    std::string readUntilClosed(bool& closed) const {
        std::string received;
        char block[4096];
        ssize_t got = 0;
        while ((got = recv(fd_, block, sizeof block, 0)) > 0) received.append(block, static_cast<size_t>(got));
        closed = got == 0;
        return received;
    }

private:
    int fd_;
    bool connected_ = false;
};

void waitForRequests(KeptResponders& responders, size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (responders.count() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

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

TEST(HttpServer, RequestsSentAheadAreAnsweredInOrderAndABrokenOneEndsTheConnection) {
    KeptResponders responders;
    HttpServer server(loopbackConfig(), responders.handler(), nullptr);
    ASSERT_TRUE(server.bind());
    server.start();
    RawConnection client(server.port());
    // Two requests and a broken third (a tab in its target) in one write.
    ASSERT_TRUE(client.send("GET /first HTTP/1.1\r\n\r\nGET /second HTTP/1.1\r\n\r\nGET /a\tb HTTP/1.1\r\n\r\n"));
    waitForRequests(responders, 1);
    ASSERT_EQ(responders.count(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(responders.count(), 1u) << "the second request waits until the first is answered";
    std::thread([&] { responders.kept[0](HttpResponse(200, "text/plain", "first\n")); }).join();
    waitForRequests(responders, 2);
    ASSERT_EQ(responders.count(), 2u);
    std::thread([&] { responders.kept[1](HttpResponse(200, "text/plain", "second\n")); }).join();

    bool closed = false;
    const std::string received = client.readUntilClosed(closed);
    EXPECT_TRUE(closed) << "the broken request closes the connection";
    const size_t first = received.find("first\n"), second = received.find("second\n");
    const size_t refused = received.find("HTTP/1.1 400 Bad Request");
    ASSERT_NE(first, std::string::npos) << received;
    ASSERT_NE(second, std::string::npos) << received;
    ASSERT_NE(refused, std::string::npos) << received;
    EXPECT_LT(first, second) << received;
    EXPECT_LT(second, refused) << received;
    EXPECT_EQ(responders.count(), 2u) << "the broken request never reached the handler";
    server.stop();
}

TEST(HttpServer, AConnectionOverTheLimitIsClosedAtOnceAndTheOthersAreServed) {
    KeptResponders responders;
    HttpServer::Config config = loopbackConfig();
    config.maxConnections = 1;
    HttpServer server(config, responders.handler(), nullptr);
    ASSERT_TRUE(server.bind());
    server.start();
    RawConnection kept(server.port());
    ASSERT_TRUE(kept.send("GET /kept HTTP/1.1\r\nConnection: close\r\n\r\n"));
    waitForRequests(responders, 1);
    ASSERT_EQ(responders.count(), 1u);

    RawConnection extra(server.port());
    bool closed = false;
    EXPECT_EQ(extra.readUntilClosed(closed), "");
    EXPECT_TRUE(closed) << "the connection over the limit is closed without an answer";

    responders.kept[0](HttpResponse(200, "text/plain", "kept\n"));
    const std::string received = kept.readUntilClosed(closed);
    EXPECT_EQ(received.rfind("HTTP/1.1 200 OK", 0), 0u) << received;
    EXPECT_NE(received.find("kept\n"), std::string::npos) << received;
    // Its place is free again once it has closed (the server may see the close a moment
    // after the client does): a connection the server takes waits for its answer, one it
    // refuses is closed at once.
    bool taken = false;
    for (int attempt = 0; attempt < 100 && !taken; ++attempt) {
        RawConnection later(server.port(), 200);
        ASSERT_TRUE(later.send("GET /later HTTP/1.1\r\nConnection: close\r\n\r\n"));
        later.readUntilClosed(closed);
        if (closed) continue;
        taken = true;
        waitForRequests(responders, 2);
        ASSERT_EQ(responders.count(), 2u);
        responders.kept[1](HttpResponse(200, "text/plain", "later\n"));
        EXPECT_NE(later.readUntilClosed(closed).find("later\n"), std::string::npos);
    }
    EXPECT_TRUE(taken) << "the closed connection's place was never freed";
    server.stop();
}

}  // namespace
}  // namespace servertest
