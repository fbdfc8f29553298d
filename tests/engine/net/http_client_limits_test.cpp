// The HTTP client's bounds against a real server on loopback: a capped answer ends
// as soon as it declares or sends more than its cap, and a transfer that trickles in
// above the stall limit still ends by the average-speed rule.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "engine/net/HttpClient.h"
#include "engine/net/TransferPolicy.h"
#include "tests/support/LoopbackServer.h"

namespace {

using engine::HttpClient;
using engine::HttpResponse;
using engine::TransferPolicy;
using testsupport::LoopbackServer;

class HttpClientLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TransferPolicy::setCurrent({});
        server_.routes().Get("/small", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(1000, 's'), "text/plain");
        });
        // Declares far more than socket buffers hold, so an answer refused on its declared
        // size is told apart from one read to the end.
        server_.routes().Get("/declared", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(64 << 20, "text/plain", [this](size_t, size_t length, httplib::DataSink& sink) {
                const std::string block(std::min<size_t>(length, 65536), 'd');
                sent_ += block.size();
                return sink.write(block.data(), block.size());
            });
        });
        server_.routes().Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                const std::string block(65536, 'e');
                sent_ += block.size();
                return sink.write(block.data(), block.size());
            });
        });
        server_.routes().Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1 << 20, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
                // 1.5 KB a second: above the 1 KB/s stall limit, far below 8 KB/s.
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                const std::string block(384, 't');
                return sink.write(block.data(), block.size());
            });
        });
        ASSERT_TRUE(server_.start());
    }
    void TearDown() override {
        TransferPolicy::setCurrent({});
        server_.stop();
    }

    HttpResponse fetch(const std::string& path, size_t maxBodyBytes) {
        std::optional<HttpResponse> answer;
        client_.get(
            server_.baseUrl() + path, [&](const HttpResponse& response) { answer = response; },
            engine::Redirects::HttpsOnly, maxBodyBytes);
        EXPECT_TRUE(testsupport::pumpMainThreadUntil([&] { return answer.has_value(); }, std::chrono::seconds(60)));
        return answer.value_or(HttpResponse{});
    }

    LoopbackServer server_;
    HttpClient client_;
    std::atomic<size_t> sent_{0};
};

TEST_F(HttpClientLimitsTest, ACappedAnswerEndsAsSoonAsItDeclaresOrSendsMore) {
    struct Case {
        const char* path;
        size_t cap;
        bool ok;
    } cases[] = {
        {"/small", 1000, true},        {"/small", 0, true},          {"/small", 999, false},
        {"/declared", 1 << 20, false}, {"/endless", 1 << 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " capped at " + std::to_string(c.cap));
        sent_ = 0;
        HttpResponse answer = fetch(c.path, c.cap);
        EXPECT_EQ(answer.isOk(), c.ok) << answer.error;
        if (c.ok) continue;
        EXPECT_EQ(answer.error, "the answer is larger than " + std::to_string(c.cap) + " bytes");
        EXPECT_TRUE(answer.body.empty());
        // Socket buffers aside, the server sent little more than the cap.
        EXPECT_LT(sent_.load(), 32u << 20);
    }
}

TEST_F(HttpClientLimitsTest, ATrickleAboveTheStallLimitEndsByTheAverageRule) {
    TransferPolicy policy;
    policy.lowSpeedSeconds = 30;
    policy.averageAfterSeconds = 1;
    TransferPolicy::setCurrent(policy);
    HttpResponse answer = fetch("/trickle", 0);
    EXPECT_FALSE(answer.isOk());
    EXPECT_EQ(answer.error, policy.tooSlowReason());
    EXPECT_NE(answer.error.find("8192 bytes a second on average after 1 s"), std::string::npos);
}

}  // namespace
