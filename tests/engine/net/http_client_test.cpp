// The HTTP client against a real server on loopback: plain and TLS, statuses,
// transport failures, and completions that always arrive on the main thread.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "engine/core/MainThread.h"
#include "engine/net/HttpClient.h"
#include "engine/net/TransferPolicy.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

namespace {

using engine::HttpClient;
using engine::HttpResponse;
using engine::TransferPolicy;
using testsupport::LoopbackServer;
using testsupport::pumpMainThreadUntil;

// Each test adds these routes before it starts its server. The /echo route puts the received
// Content-Type in front of the body with a bar between, so one string comparison checks both the
// header and the body that the client sent.
void addEchoRoutes(LoopbackServer& server) {
    server.routes().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hello, player", "text/plain");
    });
    server.routes().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    server.routes().Get("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("server trouble", "text/plain");
    });
}

class HttpClientTest : public ::testing::Test {
protected:
    // The policy is static state shared by the whole process. It goes back to the defaults before
    // and after each test, so a CA file or a short stall limit set by one test can't change the
    // next.
    void SetUp() override { TransferPolicy::setCurrent({}); }
    void TearDown() override { TransferPolicy::setCurrent({}); }

    // Runs one request and pumps the main thread until its completion arrives.
    std::optional<HttpResponse> fetch(const std::string& url, const std::string* postBody = nullptr) {
        // The optional doubles as the completion flag: it stays empty until the callback has run,
        // and the pump below waits for exactly that.
        std::optional<HttpResponse> answer;
        std::thread::id completedOn;
        auto done = [&](const HttpResponse& response) {
            answer = response;
            completedOn = std::this_thread::get_id();
        };
        if (postBody) {
            client_.post(url, *postBody, done);
        } else {
            client_.get(url, done);
        }
        // An empty result means that no completion came before the pump gave up. A failed transfer
        // still returns a response, with its error text set, so callers first assert that there is
        // an answer and then look inside it.
        if (!pumpMainThreadUntil([&] { return answer.has_value(); })) return std::nullopt;
        EXPECT_EQ(completedOn, std::this_thread::get_id()) << "completions run on the main thread";
        return answer;
    }

    HttpClient client_;
};

TEST_F(HttpClientTest, PlainGetPostAndErrorStatus) {
    LoopbackServer server;
    addEchoRoutes(server);
    ASSERT_TRUE(server.start());

    auto hello = fetch(server.baseUrl() + "/hello");
    ASSERT_TRUE(hello);
    EXPECT_TRUE(hello->isOk());
    EXPECT_EQ(hello->body, "hello, player");

    // No content type is passed with this body, so the expected prefix pins the default that
    // post() sends. The %20 must come back as it went out, since the body is sent without being
    // decoded or escaped again.
    const std::string form = "name=Ann%20Lee&score=1200";
    auto echoed = fetch(server.baseUrl() + "/echo", &form);
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->statusCode, 200);
    EXPECT_EQ(echoed->body, "application/x-www-form-urlencoded|" + form);

    // An error status is an answer, not a transport failure: status and body arrive.
    auto broken = fetch(server.baseUrl() + "/broken");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->statusCode, 500);
    EXPECT_EQ(broken->body, "server trouble");
    EXPECT_TRUE(broken->error.empty());
    // The error text is empty and yet isOk() is false, so isOk() has to take the status into
    // account and not only transport errors.
    EXPECT_FALSE(broken->isOk());
}

TEST_F(HttpClientTest, TlsIsTrustedOnlyThroughTheCaFile) {
    testsupport::TempDir dir;
    auto certificates = testsupport::TestCertificates::make(dir.path().string());
    ASSERT_FALSE(certificates.caFile.empty()) << "openssl could not make the test certificates";
    LoopbackServer server(certificates);
    addEchoRoutes(server);
    ASSERT_TRUE(server.start());

    // The system store does not know our test CA: the peer is refused.
    auto untrusted = fetch(server.baseUrl() + "/hello");
    ASSERT_TRUE(untrusted);
    EXPECT_EQ(untrusted->statusCode, 0);
    EXPECT_FALSE(untrusted->error.empty());
    EXPECT_TRUE(untrusted->body.empty());

    // The same client has already made a request under the default policy. The second fetch
    // succeeds only if a policy set later still reaches an existing client.
    TransferPolicy policy;
    policy.caFile = certificates.caFile;
    TransferPolicy::setCurrent(policy);
    auto trusted = fetch(server.baseUrl() + "/hello");
    ASSERT_TRUE(trusted);
    EXPECT_TRUE(trusted->isOk()) << trusted->error;
    EXPECT_EQ(trusted->body, "hello, player");
}

// A TLS server whose /to-* routes redirect: to its own /hello over https, to a plain-http
// server, or round in a loop.
TEST_F(HttpClientTest, RedirectsAreFollowedOnlyToHttpsAndNotAtAllWhenRefused) {
    testsupport::TempDir dir;
    auto certificates = testsupport::TestCertificates::make(dir.path().string());
    ASSERT_FALSE(certificates.caFile.empty()) << "openssl could not make the test certificates";
    LoopbackServer plain;
    addEchoRoutes(plain);
    ASSERT_TRUE(plain.start());
    LoopbackServer secure(certificates);
    addEchoRoutes(secure);
    const std::string plainHello = plain.baseUrl() + "/hello";
    // The target is built when a request comes in, by which time the secure server has started.
    // The plain server is already running, so its address can be built beforehand and copied into
    // the next route.
    secure.routes().Get("/to-https", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(secure.baseUrl() + "/hello", 307);
    });
    secure.routes().Get("/to-http", [plainHello](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(plainHello, 307);
    });
    secure.routes().Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop", 302); });
    ASSERT_TRUE(secure.start());
    TransferPolicy policy;
    policy.caFile = certificates.caFile;
    TransferPolicy::setCurrent(policy);

    struct Case {
        const char* name;
        const char* path;
        engine::Redirects redirects;
        long status;  // 0: the transfer fails with an error text
        // A null body is not compared; the row for the unfollowed 307 checks only the status and
        // the error.
        const char* body;
    } cases[] = {
        {"https to https is followed", "/to-https", engine::Redirects::HttpsOnly, 200, "hello, player"},
        {"https to plain http is refused", "/to-http", engine::Redirects::HttpsOnly, 0, ""},
        {"a loop ends after five", "/loop", engine::Redirects::HttpsOnly, 0, ""},
        {"no redirect when none may be followed", "/to-https", engine::Redirects::None, 307, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<HttpResponse> answer;
        client_.get(secure.baseUrl() + c.path, [&](const HttpResponse& r) { answer = r; }, c.redirects);
        ASSERT_TRUE(pumpMainThreadUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->statusCode, c.status) << answer->error;
        // Status and error text exclude each other: an unfollowed 307 is an answer without an
        // error, while a refused or endless redirect gives status 0 and a reason.
        EXPECT_EQ(answer->error.empty(), c.status != 0);
        EXPECT_FALSE(answer->isOk() && c.status != 200);
        if (c.body) {
            EXPECT_EQ(answer->body, c.body);
        }
    }
    // Status 0 alone could also mean that the redirect was followed and its answer then dropped.
    // The plain server's own request list shows that it was never asked.
    for (const std::string& request : plain.requests())
        EXPECT_NE(request, "/hello") << "nothing reached the plain-http server";
}

TEST_F(HttpClientTest, TransportFailuresReportAnErrorText) {
    LoopbackServer server;
    server.serveStalled("/stalled", "PK", 1 << 20);
    ASSERT_TRUE(server.start());
    TransferPolicy policy;
    // Shortens the stall limit so that the stalled row ends after about a second instead of the
    // default 30.
    policy.lowSpeedSeconds = 1;
    TransferPolicy::setCurrent(policy);

    struct Case {
        const char* name;
        std::string url;
    } cases[] = {
        {"connection refused", "http://127.0.0.1:" + std::to_string(LoopbackServer::refusedPort()) + "/hello"},
        {"stalled transfer", server.baseUrl() + "/stalled"},
        {"scheme other than http", "file:///etc/hostname"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = fetch(c.url);
        ASSERT_TRUE(answer);
        // The three rows fail for different reasons but must look the same to a caller: no status,
        // some error text and no body.
        EXPECT_EQ(answer->statusCode, 0);
        EXPECT_FALSE(answer->error.empty());
        EXPECT_TRUE(answer->body.empty());
    }
}

TEST(HttpClientLifetime, DestroyingTheClientAbortsARunningRequestWithoutACompletion) {
    LoopbackServer server;
    server.serveStalled("/stalled", "PK", 1 << 20);
    ASSERT_TRUE(server.start());
    TransferPolicy::setCurrent({});  // the default 30 s stall limit: only the abort can end it soon
    // Declared outside the client's block, so a completion that wrongly ran after the client was
    // gone would still write to a living variable.
    bool completed = false;
    auto started = std::chrono::steady_clock::now();
    {
        HttpClient client;
        client.get(server.baseUrl() + "/stalled", [&](const HttpResponse&) { completed = true; });
        // With a second request behind the first, the destructor has to deal with more than the
        // one being transferred; both count as pending.
        client.get(server.baseUrl() + "/stalled", [&](const HttpResponse&) { completed = true; });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the first one is under way
        EXPECT_EQ(client.pendingRequests(), 2u);
    }
    // Five seconds leaves room for a slow machine yet is far below the 30 s stall limit, so a
    // destructor that waited for the transfer to time out would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // Runs whatever was queued for the main thread. Without this, a completion posted during the
    // abort would stay unseen and the check below would pass for the wrong reason.
    engine::MainThreadQueue::shared().drain();
    EXPECT_FALSE(completed);
}

TEST_F(HttpClientTest, EveryRequestCompletesOnceInOrder) {
    LoopbackServer server;
    addEchoRoutes(server);
    ASSERT_TRUE(server.start());
    // Needs no lock, because completions run on the main thread, which is also the thread that
    // reads it.
    std::vector<std::string> bodies;
    for (int i = 0; i < 5; ++i) {
        client_.post(
            server.baseUrl() + "/echo", std::to_string(i),
            [&](const HttpResponse& response) { bodies.push_back(response.body); }, "text/plain");
    }
    // All five requests are issued before any completion is pumped. The drain that follows gives a
    // duplicate completion its chance to arrive, which the size check would then catch; that check
    // must also come before the indexing.
    ASSERT_TRUE(pumpMainThreadUntil([&] { return bodies.size() == 5 && client_.pendingRequests() == 0; }));
    engine::MainThreadQueue::shared().drain();
    ASSERT_EQ(bodies.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bodies[i], "text/plain|" + std::to_string(i));
}

}  // namespace
