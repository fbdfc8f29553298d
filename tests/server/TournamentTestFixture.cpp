/*
 * Drives a tournament server over real HTTP on loopback, once per store named by the test
 * parameter. SetUp empties the shared Redis where that store is used, fixes the clock and then
 * starts the server, which reads that clock. Requests go out through post(); the signed ones get
 * their secret from secretOf(), which registers a device when it is first named. Secrets and the
 * nonce counter live in the fixture object, so they start afresh with each case, just as the store
 * does.
 */
#include "tests/server/TournamentTestFixture.h"

#include <cstdio>

#include "engine/core/Clock.h"
#include "server/LeaderboardRules.h"
#include "server/RedisTournamentStore.h"
#include "server/RequestSignature.h"
#include "server/SqliteTournamentStore.h"

namespace servertest {

// Walks the bytes as unsigned char, because isalnum() and the shift into the hex table both need
// non-negative values. A space (0x20) becomes "%20", and a two-byte UTF-8 letter such as C3 A9
// becomes "%C3%A9".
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

// The process goes before the directory it was started in. With both pointers empty, a later suite
// starts a new Redis.
void TournamentTestFixture::TearDownTestSuite() {
    redis_.reset();
    redisDir_.reset();
}

void TournamentTestFixture::SetUp() {
    if (GetParam() == "redis") {
        // One Redis for the whole program, started by the first case that needs it.
        if (!redisDir_) {
            // The directory also marks that a start was tried: if redis_ stays null, later cases
            // skip without trying again.
            redisDir_ = std::make_unique<testsupport::TempDir>();
            redis_ = RedisProcess::start(redisDir_->str());
        }
        if (!redis_) GTEST_SKIP() << "redis-server is not installed";
        // The process outlives the case, so whatever the previous case stored has to be dropped
        // here.
        ASSERT_TRUE(redis_->flush());
    }
    // Noon leaves room on both sides: the ticket that report() takes an hour earlier, at 11:00,
    // still falls on the same UTC day.
    at(kFirstDay, 12 * 3600);
    server_ = startServer();
    ASSERT_TRUE(server_);
}

// Runs after a skipped or failed SetUp too, hence the null check. The server stops before the
// clock source is cleared, so it doesn't see time jump while it is still serving; the clock is
// process-wide and would otherwise stay fixed for the next test.
void TournamentTestFixture::TearDown() {
    if (server_) server_->stop();
    engine::Clock::setSource({});
}

std::unique_ptr<quillserver::TournamentStore> TournamentTestFixture::openStore() {
    if (GetParam() == "redis") return quillserver::RedisTournamentStore::open("127.0.0.1", redis_->port(), "test", 4);
    return quillserver::SqliteTournamentStore::open(dir_.file("tournament.db"), 4);
}

// Returns null when the store can't be opened or the server doesn't start, and leaves the
// assertion to the caller. The server owns the store through the RecordingStore wrapper.
std::unique_ptr<quillserver::QuillServer> TournamentTestFixture::startServer(
    const std::function<void(quillserver::ServerConfig&)>& adjust) {
    quillserver::ServerConfig config;
    // Port 0 lets the system pick a free port, which post() reads back from the server; two
    // servers can therefore run side by side.
    config.port = 0;
    config.threads = 16;
    config.accessLog = [](std::string_view) {};
    // The cases send far more than a player would; the limits have cases of their own.
    config.policy.perDevice = {0, 0};
    config.policy.perAddress = {0, 0};
    config.runBounds = quillserver::RunBounds::load(QUILL_TEST_MATCH_MODE_DATA);
    // Applied after the defaults, so a case can override any of them, the switched-off limits
    // included.
    if (adjust) adjust(config);
    auto inner = openStore();
    if (!inner) return nullptr;
    auto store = std::make_unique<RecordingStore>(std::move(inner));
    // Taken before the unique_ptr is moved into the server; it stays valid as long as that server
    // lives.
    RecordingStore* recorder = store.get();
    auto server = std::make_unique<quillserver::QuillServer>(std::move(config), std::move(store));
    if (!server->start()) return nullptr;
    // The first server keeps the recorder: a second one started beside it by a case doesn't
    // replace the pointer.
    if (!recorder_) recorder_ = recorder;
    return server;
}

void TournamentTestFixture::restartServer(const std::function<void(quillserver::ServerConfig&)>& adjust) {
    // The old server lets go of the store (a SQLite file has one owner) first.
    server_.reset();
    // The recorder died with the old server. Clearing it also lets startServer() fill in the new
    // one, since it sets the pointer only when null.
    recorder_ = nullptr;
    server_ = startServer(adjust);
    ASSERT_TRUE(server_);
}

// For example, day 20833 at second 43200 is 20833 * 86400 + 43200 = 1800014400.
void TournamentTestFixture::at(long long day, long long secondOfDay) {
    engine::Clock::setFixed(static_cast<time_t>(day * quillserver::LeaderboardRules::kDaySeconds + secondOfDay));
}

long long TournamentTestFixture::now() const {
    return static_cast<long long>(engine::Clock::now());
}

// Port 0 means server_; another port reaches a second server. The result is empty when no HTTP
// answer came back, which status() turns into -1.
httplib::Result TournamentTestFixture::post(const std::string& call, const std::string& body, int port,
                                            const httplib::Headers& headers) {
    httplib::Client client("127.0.0.1", port ? port : server_->port());
    client.set_read_timeout(30, 0);
    return client.Post(("/androidslot/contest/" + call).c_str(), headers, body, "application/x-www-form-urlencoded");
}

int TournamentTestFixture::status(const std::string& call, const std::string& body, int port) {
    auto result = post(call, body, port);
    return result ? result->status : -1;
}

std::string TournamentTestFixture::identity(const std::string& uid, const std::string& key) {
    return "key=" + key + "&uniqid=" + formEncode(uid) + "&openid=" + formEncode(uid) + "&appid=100001";
}

// Registration is the one unsigned call here, as there is no secret to sign with yet. The answer
// carries the secret in hex and the decoded bytes are kept. A failed attempt is stored as well, so
// it is reported once per device. The returned reference survives later insertions because
// std::map doesn't move its nodes.
const std::string& TournamentTestFixture::secretOf(const std::string& uid) {
    auto found = secrets_.find(uid);
    if (found != secrets_.end()) return found->second;
    std::string secret;
    auto answer =
        post("register.php", "key=" + std::string(kServiceKey) + "&uniqid=" + formEncode(uid) + "&appid=100001");
    if (answer && answer->status == 200) {
        std::optional<PlistNode> root = parsePlist(answer->body);
        if (root) secret = quillserver::hex::decode(root->textOf("DeviceSecret")).value_or("");
    }
    if (secret.empty()) ADD_FAILURE() << "registering " << uid << " failed";
    return secrets_[uid] = secret;
}

std::string TournamentTestFixture::sign(const std::string& fields, const std::string& signer,
                                        std::optional<long long> ts) {
    char nonce[40];
    // Two 16-digit hex numbers, 32 characters plus the terminator. The counter keeps nonces
    // distinct while the clock stands still: the first one at 1800014400 is
    // 0000000000000001000000006b4a0a40.
    std::snprintf(nonce, sizeof nonce, "%016llx%016llx", static_cast<unsigned long long>(++nonceCounter_),
                  static_cast<unsigned long long>(now()));
    std::string body = fields + "&ts=" + std::to_string(ts.value_or(now())) + "&nonce=" + nonce;
    // The signature covers the exact bytes before "&sig=", ts and nonce included, so a field added
    // or reordered afterwards would no longer match it.
    return body + "&sig=" + quillserver::RequestSignature::sign(secretOf(signer), body);
}

std::string TournamentTestFixture::signedIdentity(const std::string& uid) {
    return sign(identity(uid), uid);
}

std::string TournamentTestFixture::reportFields(const std::string& uid, const std::string& name, long long bet,
                                                long long win, const std::string& runid) {
    std::string fields = "key=" + std::string(kServiceKey) + "&uniqid=" + formEncode(uid) +
                         "&name=" + formEncode(name) + "&openid=" + formEncode(uid) +
                         "&appid=100001&curbet=" + std::to_string(bet) + "&curwin=" + std::to_string(win);
    return runid.empty() ? fields : fields + "&runid=" + runid;
}

std::string TournamentTestFixture::ticket(const std::string& uid) {
    auto answer = post("startrun.php", signedIdentity(uid));
    if (!answer || answer->status != 200) {
        ADD_FAILURE() << "startrun.php failed for " << uid;
        return {};
    }
    std::optional<PlistNode> root = parsePlist(answer->body);
    return root ? root->textOf("RunID") : std::string();
}

// Moves the clock back for the ticket and forward again before signing, so ts carries the report
// time. At 00:30 the ticket would be dated 23:30 of the previous day. A device not seen before is
// registered at the earlier time too.
int TournamentTestFixture::report(const std::string& uid, const std::string& name, long long bet, long long win) {
    const long long reportAt = now();
    engine::Clock::setFixed(static_cast<time_t>(reportAt - kRunAge));
    std::string runid = ticket(uid);
    engine::Clock::setFixed(static_cast<time_t>(reportAt));
    return status("reportscore.php", sign(reportFields(uid, name, bet, win, runid), uid));
}

// Sends a report with zero bet and win and no runid, so the name is the one thing it brings.
int TournamentTestFixture::rename(const std::string& uid, const std::string& name) {
    return status("reportscore.php", sign(reportFields(uid, name, 0, 0, ""), uid));
}

// A failure is recorded without ending the case, which goes on with an empty node.
PlistNode TournamentTestFixture::rank(const std::string& uid) {
    auto result = post("getrank.php", signedIdentity(uid));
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

// Unlike rank(), records no test failure, so a case can expect a refusal. A device without a
// secret is still registered at server_, even when port names another server.
long long TournamentTestFixture::collect(const std::string& uid, int port) {
    auto result = post("getwin.php", signedIdentity(uid), port);
    if (!result || result->status != 200) return -1;
    std::optional<PlistNode> root = parsePlist(result->body);
    if (!root || !root->find("UserData")) return -1;
    return root->find("UserData")->numberOf("UserBonus");
}

}  // namespace servertest
