// Run tickets that prove themselves: what a ticket proves on its own, and the
// tournament over both stores with tickets no store wrote at issue, tickets an older
// server stored, restarts between a ticket and its report, and reports racing for
// one ticket.
#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "server/LeaderboardRules.h"
#include "server/RedisConnection.h"
#include "server/RequestSignature.h"
#include "server/RunTickets.h"
#include "server/SqliteConnection.h"
#include "tests/server/TournamentTestFixture.h"

namespace servertest {
namespace {

using quillserver::LeaderboardRules;
using quillserver::RunTickets;

// A fixed key, so that a test can build a second one that differs from it in every byte.
const std::string kKey(RunTickets::kKeyBytes, '\x5a');
constexpr int64_t kIssuedAt = 1800000000;  // 2027-01-15 08:00:00 UTC

TEST(RunTickets, ATicketNamesItsDeviceIssueTimeAndDay) {
    RunTickets tickets(kKey);
    std::optional<std::string> id = tickets.issue("device-a", kIssuedAt);
    ASSERT_TRUE(id);
    // Eight digits of issue time leave 24 for the random part and the MAC.
    ASSERT_EQ(id->size(), 32u);
    EXPECT_TRUE(quillserver::hex::isLowerHex(*id));
    // 1800000000 is 0x6b49d200. With a fixed width of eight digits, the order of the texts is the
    // order of the times.
    EXPECT_EQ(id->substr(0, 8), "6b49d200") << "the issue time leads, so tickets sort by issue";
    // No store takes part here: every field checked below comes from the id, the uid and the key.
    std::optional<quillserver::RunTicket> ticket = tickets.verify(*id, "device-a");
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->id, *id);
    EXPECT_EQ(ticket->uid, "device-a");
    EXPECT_EQ(ticket->issuedAt, kIssuedAt);
    EXPECT_EQ(ticket->day, LeaderboardRules::dayOf(kIssuedAt));
    EXPECT_FALSE(ticket->reported);
}

TEST(RunTickets, OnlyTheUneditedTicketOfItsOwnDeviceUnderItsOwnKeyVerifies) {
    RunTickets tickets(kKey);
    const std::string id = tickets.issue("device-a", kIssuedAt).value();
    EXPECT_FALSE(tickets.verify(id, "device-b")) << "another device's ticket";
    // The trailing space makes this another uid; it must not be trimmed away before the check.
    EXPECT_FALSE(tickets.verify(id, "device-a ")) << "the whole id is signed";
    EXPECT_FALSE(RunTickets(std::string(RunTickets::kKeyBytes, '\x5b')).verify(id, "device-a"))
        << "a ticket of another key (another installation)";
    // Any digit changed, in the time, the random part or the MAC, breaks the proof.
    for (size_t at = 0; at < id.size(); ++at) {
        std::string edited = id;
        // The new digit always differs from the old one and is still lower-case hex, so the
        // refusal comes from the proof and not from the check of the format.
        edited[at] = edited[at] == '0' ? '1' : '0';
        EXPECT_FALSE(tickets.verify(edited, "device-a")) << "digit " << at << " edited: " << edited;
    }
    EXPECT_FALSE(tickets.verify(id.substr(0, 31), "device-a"));
    std::string upper = id;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // An id that happens to hold decimal digits only has no upper-case form. It would equal the
    // real ticket and rightly verify, so it is left out.
    if (upper != id) {
        EXPECT_FALSE(tickets.verify(upper, "device-a")) << "only lower-case hex is a ticket";
    }
}

TEST(RunTickets, TicketsOfOneDeviceInOneSecondDiffer) {
    RunTickets tickets(kKey);
    std::set<std::string> issued;
    // Device and second are the same for all 20, which leaves the random part to tell them apart.
    // The set drops duplicates, so a single repeat would make its size 19.
    for (int i = 0; i < 20; ++i) issued.insert(tickets.issue("device-a", kIssuedAt).value());
    EXPECT_EQ(issued.size(), 20u) << "a device's whole burst in one second";
}

// ---- Over both stores -----------------------------------------------------------------

class Tickets : public TournamentTestFixture {
protected:
    // A ticket as an older server issued it: 24 random digits after the time, and a
    // row (SQLite) or hash (Redis) in the store, not reported. A SQLite file has one
    // owner, so the server lets go of it while the row is written.
    std::string storeOldTicket(const std::string& uid, long long issuedAt, const std::string& tail) {
        // Eight hex digits and the terminator. The tail must bring 24 more digits to give an id of
        // the usual 32.
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08llx", issuedAt);
        const std::string id = digits + tail;
        const int64_t day = LeaderboardRules::dayOf(static_cast<time_t>(issuedAt));
        if (GetParam() == "redis") {
            quillserver::RedisConnection redis("127.0.0.1", redis_->port());
            // Written straight to Redis under the key prefix of the test servers, with an expiry
            // of 8 days, or 691200 seconds.
            auto replies = redis.pipeline(std::vector<quillserver::RedisCommand>{
                {"HSET", "test:run:" + id, "uid", uid, "issued", std::to_string(issuedAt), "day", std::to_string(day)},
                {"EXPIRE", "test:run:" + id, std::to_string(8 * 86400)}});
            EXPECT_TRUE(replies && !quillserver::replyIsError(replies->front().get()));
            return id;
        }
        // From here until the restart below there is no server, so the recorder pointer is cleared
        // with it.
        server_.reset();
        recorder_ = nullptr;
        {
            // The inner block closes the statement and then the connection before the server
            // starts again; a file still open here would keep the new server from owning it.
            auto db = quillserver::SqliteConnection::open(dir_.file("tournament.db"));
            EXPECT_TRUE(db);
            auto insert = db->statement("INSERT INTO runs(id, uid, issued_at, day) VALUES(?, ?, ?, ?)");
            insert.bind(id).bind(uid).bind(static_cast<int64_t>(issuedAt)).bind(day);
            // The insert gives no rows, so the loop only runs the statement to its end; ok() then
            // tells whether it worked.
            while (insert.next()) {
            }
            EXPECT_TRUE(insert.ok());
        }
        // This is a new server: a port or recorder pointer read before the call must be read again
        // after it.
        server_ = startServer();
        EXPECT_TRUE(server_);
        return id;
    }

    // Gives the HTTP status of one report. The device signs for itself unless `signer` names
    // another, and each call signs a new body, so reporting a ticket twice is not a replay of the
    // same request.
    int reportWith(const std::string& uid, long long bet, long long win, const std::string& runid,
                   const std::string& signer = {}) {
        return status("reportscore.php",
                      sign(reportFields(uid, "Player " + uid, bet, win, runid), signer.empty() ? uid : signer));
    }

    long long prizePool(const std::string& asking) { return rank(asking).numberOf("PrizePool"); }
};

TEST_P(Tickets, IssuingATicketCostsTheStoreNoWrite) {
    (void)secretOf("player");
    // The device got its secret above, before the log is emptied, so what that took does not count
    // against issuing tickets.
    recorder_->forget();
    const std::string first = ticket("player");
    const std::string second = ticket("player");
    EXPECT_NE(first, second);
    // Checking the signature of a request takes the secret and the nonce; issuing may add nothing
    // to these two.
    for (const std::string& call : recorder_->calls()) {
        EXPECT_TRUE(call == "useNonce" || call == "deviceSecret") << "startrun.php reached the store with " << call;
    }
    EXPECT_EQ(recorder_->changes(), std::vector<std::string>{});
    // The reported ticket is what the store keeps.
    at(kFirstDay, 12 * 3600 + kRunAge);
    // The clock was moved on first, because a run reported too soon after its ticket is refused.
    EXPECT_EQ(reportWith("player", 200, 50, first), 200);
    EXPECT_EQ(recorder_->changes(), std::vector<std::string>{"recordTicketedRun"});
    EXPECT_EQ(reportWith("player", 200, 50, first), 422) << "reported already";
    // The second ticket still counts after the refusal: what is used up is the ticket, not the
    // device's right to report.
    EXPECT_EQ(reportWith("player", 200, 50, second), 200);
}

TEST_P(Tickets, ATicketOutlivesARestartOfTheServerAndItsKeyReachesNoAnswerOrLog) {
    std::vector<std::string> lines;
    std::mutex linesMutex;
    // Lines come from server threads, so both this sink and the access log below add to the list
    // under one mutex.
    engine::setLogSink([&](std::string_view line) {
        std::lock_guard lock(linesMutex);
        lines.emplace_back(line);
    });
    auto collectLines = [&](quillserver::ServerConfig& config) {
        config.accessLog = [&](std::string_view line) {
            std::lock_guard lock(linesMutex);
            lines.emplace_back(line);
        };
    };
    // The fixture's first server started without this access log, so it is replaced before
    // anything is collected.
    restartServer(collectLines);
    // Asked through the recorder, which hands on the inner store's key without noting a call.
    const std::string key = quillserver::hex::encode(recorder_->runTicketKey());
    // 32 bytes make 64 hex digits. The searches at the end look for this text, so its full length
    // is checked first.
    ASSERT_EQ(key.size(), 64u);
    const std::string before = ticket("player");
    const std::string refused = ticket("player");
    restartServer(collectLines);
    // The recorder is read anew, since the restart put another store behind another server.
    EXPECT_EQ(quillserver::hex::encode(recorder_->runTicketKey()), key) << "the key is kept in the store";
    at(kFirstDay, 12 * 3600 + kRunAge);
    EXPECT_EQ(reportWith("player", 200, 90, before), 200) << "issued before the restart";
    EXPECT_EQ(reportWith("player", 200, 90, before), 422) << "and reported once, also across the restart";
    // A refusal writes its reason to the log: still no key in it.
    EXPECT_EQ(reportWith("player", 999999999999999, 0, refused), 422);
    std::vector<std::string> answers;
    for (const char* call : {"startrun.php", "startrun.php", "getrank.php"}) {
        auto answer = post(call, signedIdentity("player"));
        EXPECT_TRUE(answer) << call << " failed";
        if (answer) answers.push_back(answer->body);
    }
    // The server goes first, so lines written while it stops are still collected and no thread of
    // it adds to the list during the checks. The sink refers to locals of this test and is removed
    // before they go.
    server_.reset();
    engine::setLogSink({});
    // With no lines collected, the search below would pass without having checked anything.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_EQ(line.find(key), std::string::npos) << line;
    for (const std::string& answer : answers) EXPECT_EQ(answer.find(key), std::string::npos) << answer;
}

TEST_P(Tickets, AnOlderServersStoredTicketStillCountsOnceForItsDevice) {
    (void)secretOf("veteran");
    (void)secretOf("thief");
    // Dated back by the age of a run, so the reports can be sent at once without moving the clock.
    const long long issuedAt = now() - kRunAge;
    const std::string old = storeOldTicket("veteran", issuedAt, "0123456789abcdef01234567");
    const std::string another = storeOldTicket("veteran", issuedAt, "89abcdef0123456789abcdef");
    // This id carries no valid MAC, so its owner is known from the stored row alone.
    EXPECT_EQ(reportWith("thief", 200, 80, old), 422) << "another device's stored ticket";
    // Drops the refused attempt, so the log below holds the veteran's report and nothing before
    // it.
    recorder_->forget();
    EXPECT_EQ(reportWith("veteran", 200, 80, old), 200);
    EXPECT_EQ(recorder_->changes(), std::vector<std::string>{"recordTicketedRun"});
    EXPECT_EQ(reportWith("veteran", 200, 80, old), 422) << "reported twice";
    EXPECT_EQ(rank("veteran").find("UserData")->numberOf("UserTodayBestScore"), 80);
    // The pool starts at 100000 and takes 5 percent of each counted bet: 200 * 5 / 100 = 10, so
    // 100010. Had the second report counted too, it would be 100020.
    EXPECT_EQ(prizePool("veteran"), 100000 + 200 * 5 / 100) << "the refused reports added no bet";
    // The bounds hold for an old ticket as for a new one.
    EXPECT_EQ(reportWith("veteran", 999999999999999, 0, another), 422);
    // The refusal for too high a bet did not use the ticket up: the same one counts with a bet
    // within the bounds.
    EXPECT_EQ(reportWith("veteran", 300, 10, another), 200);
}

TEST_P(Tickets, ReportsRacingForOneTicketCountItOnce) {
    // Redis is shared by several servers; a SQLite file belongs to one, which gets the
    // reports on many connections at once.
    std::unique_ptr<quillserver::QuillServer> second = GetParam() == "redis" ? startServer() : nullptr;
    if (GetParam() == "redis") {
        ASSERT_TRUE(second);
    }
    // Both tickets get the same issue time, so one move of the clock makes both old enough to
    // report.
    const long long issuedAt = now();
    const std::string fresh = ticket("racer");
    const std::string old = storeOldTicket("racer", issuedAt, "fedcba9876543210fedcba98");
    at(kFirstDay, 12 * 3600 + kRunAge);
    long long bets = 0;
    // The pool carries over from the first round to the second, which is why `bets` adds up across
    // the loop.
    for (const std::string& runid : {fresh, old}) {
        SCOPED_TRACE(runid == fresh ? "a ticket checked by its MAC" : "an older server's stored ticket");
        std::vector<std::string> bodies;
        // All bodies are signed before a thread starts, so the threads do nothing but send. The
        // bets are equal and the wins run from 10 to 17, so the pool is the same whichever report
        // gets through.
        for (int i = 0; i < 8; ++i)
            bodies.push_back(sign(reportFields("racer", "Racer", 1000, 10 + i, runid), "racer"));
        std::atomic<int> accepted{0}, refused{0};
        std::vector<std::thread> reporters;
        for (int i = 0; i < 8; ++i) {
            // With a second server the odd reports go to it, so the race runs between servers as
            // well as between connections.
            const int port = i % 2 && second ? second->port() : server_->port();
            // `i` and `port` are copied, since the loop has moved on by the time a thread reads
            // them.
            reporters.emplace_back([&, i, port] {
                const int answer = status("reportscore.php", bodies[static_cast<size_t>(i)], port);
                if (answer == 200) ++accepted;
                // Another status is counted in neither number, so 1 and 7 together show that all
                // eight reports got an expected answer.
                if (answer == 422) ++refused;
            });
        }
        for (std::thread& reporter : reporters) reporter.join();
        EXPECT_EQ(accepted.load(), 1);
        EXPECT_EQ(refused.load(), 7);
        bets += 1000;
        // One counted bet of 1000 adds 50: 100050 after the first round and 100100 after the
        // second. Eight counted bets would have added 400.
        EXPECT_EQ(prizePool("racer"), 100000 + bets * 5 / 100);
    }
    if (second) second->stop();
}

// Servers sharing one Redis share its ticket key: a ticket from one counts on
// another, once. (A SQLite file belongs to one server.)
class SharedRedisTickets : public Tickets {};

TEST_P(SharedRedisTickets, ATicketIssuedByOneServerCountsOnAnother) {
    std::unique_ptr<quillserver::QuillServer> second = startServer();
    ASSERT_TRUE(second);
    // The ticket comes from the second server, and the first report goes to the fixture's own.
    auto answer = post("startrun.php", signedIdentity("traveller"), second->port());
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    const std::string runid = parsePlist(answer->body)->textOf("RunID");
    at(kFirstDay, 12 * 3600 + kRunAge);
    EXPECT_EQ(reportWith("traveller", 200, 70, runid), 200);
    // Signed anew and sent to the server that issued the ticket, which must learn from the shared
    // store that it was already reported.
    EXPECT_EQ(
        status("reportscore.php", sign(reportFields("traveller", "T", 200, 70, runid), "traveller"), second->port()),
        422);
    second->stop();
}

INSTANTIATE_TEST_SUITE_P(Stores, Tickets, ::testing::Values("sqlite", "redis"),
                         [](const ::testing::TestParamInfo<std::string>& store) { return store.param; });
// A class of its own lets this test run on Redis alone, while the tests above run on both stores.
INSTANTIATE_TEST_SUITE_P(Stores, SharedRedisTickets, ::testing::Values("redis"),
                         [](const ::testing::TestParamInfo<std::string>& store) { return store.param; });

}  // namespace
}  // namespace servertest
