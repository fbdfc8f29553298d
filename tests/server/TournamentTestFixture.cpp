#include "tests/server/TournamentTestFixture.h"

#include "engine/core/Clock.h"
#include "server/LeaderboardRules.h"
#include "server/RedisTournamentStore.h"
#include "server/SqliteTournamentStore.h"

namespace servertest {

std::string formEncode(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void TournamentTestFixture::TearDownTestSuite() {
    redis_.reset();
    redisDir_.reset();
}

void TournamentTestFixture::SetUp() {
    if (GetParam() == "redis") {
        // One Redis for the whole program, started by the first case that needs it.
        if (!redisDir_) {
            redisDir_ = std::make_unique<testsupport::TempDir>();
            redis_ = RedisProcess::start(redisDir_->str());
        }
        if (!redis_) GTEST_SKIP() << "redis-server is not installed";
        ASSERT_TRUE(redis_->flush());
    }
    at(kFirstDay, 12 * 3600);
    server_ = startServer();
    ASSERT_TRUE(server_);
}

void TournamentTestFixture::TearDown() {
    if (server_) server_->stop();
    engine::Clock::setSource({});
}

std::unique_ptr<quillserver::TournamentStore> TournamentTestFixture::openStore() {
    if (GetParam() == "redis") return quillserver::RedisTournamentStore::open("127.0.0.1", redis_->port(), "test", 4);
    return quillserver::SqliteTournamentStore::open(dir_.file("tournament.db"), 4);
}

std::unique_ptr<quillserver::QuillServer> TournamentTestFixture::startServer() {
    quillserver::ServerConfig config;
    config.port = 0;
    config.threads = 16;
    config.accessLog = [](std::string_view) {};
    auto store = openStore();
    if (!store) return nullptr;
    auto server = std::make_unique<quillserver::QuillServer>(std::move(config), std::move(store));
    if (!server->start()) return nullptr;
    return server;
}

void TournamentTestFixture::at(long long day, long long secondOfDay) {
    engine::Clock::setFixed(static_cast<time_t>(day * quillserver::LeaderboardRules::kDaySeconds + secondOfDay));
}

httplib::Result TournamentTestFixture::post(const std::string& call, const std::string& body, int port) {
    httplib::Client client("127.0.0.1", port ? port : server_->port());
    return client.Post(("/androidslot/contest/" + call).c_str(), body, "application/x-www-form-urlencoded");
}

std::string TournamentTestFixture::identity(const std::string& uid, const std::string& key) {
    return "key=" + key + "&uniqid=" + formEncode(uid) + "&openid=" + formEncode(uid) + "&appid=100001";
}

int TournamentTestFixture::report(const std::string& uid, const std::string& name, long long bet, long long win) {
    std::string body = "key=71c09f5e2b3d&uniqid=" + formEncode(uid) + "&name=" + formEncode(name) +
                       "&openid=" + formEncode(uid) + "&appid=100001&curbet=" + std::to_string(bet) +
                       "&curwin=" + std::to_string(win);
    auto result = post("reportscore.php", body);
    return result ? result->status : -1;
}

PlistNode TournamentTestFixture::rank(const std::string& uid) {
    auto result = post("getrank.php", identity(uid));
    if (!result || result->status != 200) {
        ADD_FAILURE() << "getrank.php failed";
        return {};
    }
    std::optional<PlistNode> root = parsePlist(result->body);
    if (!root || !root->find("RankData")) {
        ADD_FAILURE() << "getrank.php answer is no plist with RankData:\n" << result->body;
        return {};
    }
    return *root->find("RankData");
}

long long TournamentTestFixture::collect(const std::string& uid, int port) {
    auto result = post("getwin.php", identity(uid), port);
    if (!result || result->status != 200) return -1;
    std::optional<PlistNode> root = parsePlist(result->body);
    if (!root || !root->find("UserData")) return -1;
    return root->find("UserData")->numberOf("UserBonus");
}

}  // namespace servertest
