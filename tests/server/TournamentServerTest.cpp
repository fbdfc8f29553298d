// The tournament calls against a real server on loopback, over both stores.
#include <atomic>
#include <mutex>
#include <thread>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "server/RedisTournamentStore.h"
#include "server/RequestSignature.h"
#include "tests/server/TournamentTestFixture.h"

namespace servertest {
namespace {

using Tournament = TournamentTestFixture;

// Returns a reference into the answer it is given. Tests that keep the list hold the board in a
// variable first; a temporary such as rank(...) lasts only to the end of its own expression.
const PlistNode& rows(const PlistNode& rankData) { return *rankData.find("RankingList"); }

TEST_P(Tournament, RanksPlayersByTheirBestRunAndTiesShareARank) {
    // The six runs bet 1000 + 2000 + 1000 + 600 + 1000 + 400 = 6000. All of them feed the pool,
    // also the worse run that leaves Ann's score alone.
    ASSERT_EQ(report("dev-a", "Ann", 1000, 500), 200);
    ASSERT_EQ(report("dev-b", "Bea", 2000, 900), 200);
    ASSERT_EQ(report("dev-c", "Cal", 1000, 900), 200);
    ASSERT_EQ(report("dev-d", "Dov", 600, 100), 200);
    ASSERT_EQ(report("dev-a", "Ann", 1000, 300), 200);  // a worse run keeps the best
    ASSERT_EQ(report("dev-a", "Ann", 400, 700), 200);

    PlistNode board = rank("dev-a");
    // 5 % of 6000 is 300, so the pool is 100300.
    EXPECT_EQ(board.numberOf("PrizePool"), 100000 + 6000 * 5 / 100);
    EXPECT_EQ(board.numberOf("RemainTime"), 12 * 3600);
    const PlistNode& user = *board.find("UserData");
    EXPECT_EQ(user.numberOf("UserTodayBestScore"), 700);
    // Two players share rank 1, so rank 2 is left out and Ann, with the next best win, is third.
    // Her bonus is the third share: 12 % of 100300 is 12036.
    EXPECT_EQ(user.numberOf("UserRanking"), 3);
    EXPECT_EQ(user.numberOf("UserBonus"), 100300 * 12 / 100);

    struct Row {
        const char* name;
        long long score, ranking, bonus;
    };
    // The tie on top splits the first two places (30 % + 20 %) evenly.
    const Row expected[] = {{"Cal", 900, 1, 25075}, {"Bea", 900, 1, 25075}, {"Ann", 700, 3, 12036}, {"Dov", 100, 4, 9027}};
    // Fatal on purpose: the loop below indexes the list by the expected rows and would read past
    // its end if it were shorter. In a tie the later device id is expected first, dev-c before
    // dev-b here and dev-b before dev-a in the kept-board test, whoever reported first.
    ASSERT_EQ(rows(board).items.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const PlistNode& row = rows(board).items[i];
        EXPECT_EQ(row.textOf("name"), expected[i].name) << "row " << i;
        EXPECT_EQ(row.numberOf("score"), expected[i].score) << "row " << i;
        EXPECT_EQ(row.numberOf("Ranking"), expected[i].ranking) << "row " << i;
        EXPECT_EQ(row.numberOf("Bonus"), expected[i].bonus) << "row " << i;
    }

    // A device without a run today gets the same four rows as the others, but an empty entry for
    // its own standing.
    PlistNode outsider = rank("dev-x");
    EXPECT_TRUE(outsider.find("UserData")->entries.empty());
    EXPECT_EQ(rows(outsider).items.size(), 4u);
}

TEST_P(Tournament, TheCloseAtMidnightUtcPaysTheTopTenTheirSharesOnce) {
    // Twelve players, p01 best; every run bets 10,000, so the pool is 106,000.
    for (int i = 1; i <= 12; ++i) {
        char uid[8];
        std::snprintf(uid, sizeof uid, "p%02d", i);
        // The wins fall from 1200 for p01 to 100 for p12, so there are no ties and each place has
        // one player. The twelve bets make 120000, and 5 % of that adds 6000.
        ASSERT_EQ(report(uid, uid, 10000, 1300 - 100 * i), 200);
    }
    // The last second of the day: one second remains, and a claim still pays nothing.
    at(kFirstDay, 86399);
    EXPECT_EQ(rank("p01").numberOf("RemainTime"), 1);
    EXPECT_EQ(collect("p01"), 0) << "the board is still open";

    at(kFirstDay + 1, 0);
    // The ten shares add up to 100, so the whole pool is paid out; places 11 and 12 get nothing.
    // Of 106000 the first place receives 31800 and the tenth 3180.
    const long long shares[] = {30, 20, 12, 9, 7, 6, 5, 4, 4, 3, 0, 0};
    for (int i = 1; i <= 12; ++i) {
        char uid[8];
        std::snprintf(uid, sizeof uid, "p%02d", i);
        EXPECT_EQ(collect(uid), 106000 * shares[i - 1] / 100) << uid;
        // The second claim follows at once for every player and must answer 0, a valid reply
        // without a payment.
        EXPECT_EQ(collect(uid), 0) << uid << " is paid once";
    }
    PlistNode fresh = rank("p01");
    EXPECT_EQ(fresh.numberOf("RemainTime"), 86400);
    // The new day starts from the base amount again, with nothing carried over from the bets of
    // the day before.
    EXPECT_EQ(fresh.numberOf("PrizePool"), 100000);
    EXPECT_TRUE(rows(fresh).items.empty());
    EXPECT_TRUE(fresh.find("UserData")->entries.empty());
}

TEST_P(Tournament, PlayersTiedForTenthSplitTheTenthShare) {
    // Nine clear places with wins from 1000 down to 200; the three players at 50 then all stand at
    // rank 10.
    for (int i = 1; i <= 9; ++i) ASSERT_EQ(report("top" + std::to_string(i), "T", 100, 1100 - 100 * i), 200);
    for (const char* uid : {"tie-a", "tie-b", "tie-c"}) ASSERT_EQ(report(uid, uid, 100, 50), 200);
    // Twelve bets of 100 make 1200, and 5 % of that is 60, for a pool of 100060.
    const long long pool = 100000 + 1200 * 5 / 100;

    PlistNode board = rank("tie-a");
    const PlistNode& list = rows(board);
    ASSERT_EQ(list.items.size(), 12u);
    for (size_t i = 9; i < 12; ++i) {
        EXPECT_EQ(list.items[i].numberOf("Ranking"), 10);
        // The tied players fill places 10 to 12, of which only the tenth has a share. Its 3 % is
        // divided by three, and whole-number division gives 300180 / 300 = 1000 each.
        EXPECT_EQ(list.items[i].numberOf("Bonus"), pool * 3 / 300);
    }
    at(kFirstDay + 1, 5);
    for (const char* uid : {"tie-a", "tie-b", "tie-c"}) EXPECT_EQ(collect(uid), pool * 3 / 300) << uid;
    // The tie below does not touch the ninth place, which keeps its full 4 %: 4002 after rounding
    // down.
    EXPECT_EQ(collect("top9"), pool * 4 / 100);
}

TEST_P(Tournament, APrizeWaitsAWeekForItsPlayer) {
    ASSERT_EQ(report("back-soon", "Soon", 1000, 10), 200);
    ASSERT_EQ(report("back-late", "Late", 1000, 5), 200);
    at(kFirstDay + 3, 100);
    // The two bets of 1000 add 100 to the pool, so first place is worth 30030 and can still be
    // claimed on the third day.
    EXPECT_EQ(collect("back-soon"), 100100 * 30 / 100);
    at(kFirstDay + 8, 100);
    // The second player did win a share of the same board, so the 0 comes from the eight days that
    // have passed and not from the ranking.
    EXPECT_EQ(collect("back-late"), 0) << "boards are kept for a week";
}

TEST_P(Tournament, ConcurrentClaimsPayAPrizeOnce) {
    ASSERT_EQ(report("winner", "Win", 1000, 10), 200);
    at(kFirstDay + 1, 30);
    // Redis is shared by several servers; a SQLite file belongs to one, which gets
    // the claims on many connections at once.
    std::unique_ptr<quillserver::QuillServer> second = GetParam() == "redis" ? startServer() : nullptr;
    // With SQLite second stays null on purpose; with Redis a null means the server did not start,
    // and the test would no longer cover two servers.
    if (GetParam() == "redis") {
        ASSERT_TRUE(second);
    }
    (void)secretOf("winner");

    // Shared by eight threads, hence atomic. Both are read only after every thread has been
    // joined.
    std::atomic<long long> paid{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> claimants;
    for (int i = 0; i < 8; ++i) {
        // With two servers, odd claims go to the second and even ones to the first, so the same
        // prize is claimed through both at once. Otherwise all eight go to the one server.
        int port = i % 2 && second ? second->port() : server_->port();
        claimants.emplace_back([&, port] {
            long long amount = collect("winner", port);
            // A negative amount stands for a call that failed. It is counted apart so that it
            // cannot lower the sum and hide a double payment.
            if (amount < 0) ++failures;
            else paid += amount;
        });
    }
    for (std::thread& claimant : claimants) claimant.join();
    EXPECT_EQ(failures.load(), 0);
    // One claim gets 30 % of 100050, which is 30015, and the other seven get 0. Paying twice would
    // show as 60030.
    EXPECT_EQ(paid.load(), 100050 * 30 / 100);
    if (second) second->stop();
}

TEST_P(Tournament, AWrongKeyIsRefusedAndChangesNothing) {
    std::string run = "&name=Eve&curbet=1000&curwin=999";
    // This body is not signed either, and the answer is still 403 and not 401: the key is judged
    // before the signature.
    auto wrong = post("reportscore.php", identity("dev-e", "000000000000") + run);
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 403);
    auto missing = post("reportscore.php", "uniqid=dev-e&openid=dev-e&appid=100001" + run);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 400);
    for (const char* call : {"getrank.php", "getwin.php"}) {
        // The same key in capital letters is refused, so the comparison is exact about case.
        auto refused = post(call, identity("dev-e", "71C09F5E2B3D"));
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 403) << call;
    }
    PlistNode board = rank("dev-e");
    EXPECT_TRUE(rows(board).items.empty());
    EXPECT_EQ(board.numberOf("PrizePool"), 100000);
}

TEST_P(Tournament, MalformedBodiesAnswer400AndChangeNothing) {
    const std::string id = identity("dev-m");
    // None of these bodies is signed, yet 400 is expected and not 401: the fields are checked
    // before the signature. Each entry with name, bet and win breaks one rule and is otherwise in
    // order, so it tests that rule alone.
    const std::string bad[] = {
        "",
        id,                                                       // a report without name, bet and win
        id + "&name=M&curbet=10",                                 // no win
        id + "&name=M&curbet=-5&curwin=1",                        // negative bet
        id + "&name=M&curbet=1e3&curwin=1",                       // not a whole number
        id + "&name=M&curbet=10&curwin=1234567890123456",         // 16 digits
        id + "&name=M&curbet=0&curwin=50",                        // a win without a bet
        id + "&name=M&curbet=10&curwin=5&curwin=6",               // a field twice
        id + "&name=M%2&curbet=10&curwin=5",                      // broken escape
        id + "&name&curbet=10&curwin=5",                          // field without '='
        "key=71c09f5e2b3d&uniqid=&openid=dev-m&appid=100001&name=M&curbet=10&curwin=5",
        "key=71c09f5e2b3d&uniqid=dev-m&openid=dev-m&appid=100002&name=M&curbet=10&curwin=5",
    };
    for (const std::string& body : bad) {
        auto answer = post("reportscore.php", body);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400) << body;
    }
    PlistNode board = rank("dev-m");
    EXPECT_TRUE(rows(board).items.empty());
    EXPECT_EQ(board.numberOf("PrizePool"), 100000);
}

TEST_P(Tournament, AnOversizedBodyIsRefusedUnread) {
    // The padding alone is 65536 characters, so with the other fields the body is larger than 64
    // KiB. It is unsigned as well, and the 413 shows that its size is judged first.
    std::string body = identity("dev-o") + "&name=O&curbet=10&curwin=5&pad=" + std::string(64 * 1024, 'x');
    auto answer = post("reportscore.php", body);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 413);
    EXPECT_TRUE(rows(rank("dev-o")).items.empty());
}

TEST_P(Tournament, NamesAreStoredAsGivenAndEscapedInTheAnswer) {
    const std::string kept[] = {
        "Robert'); DROP TABLE scores;--",
        "<b>&amp;\"quoted\"</b>",
        "a+b & c=d%",
        "Zoë 名前",
        "\xF0\x9F\x8E\xB0\xF0\x9F\x8E\xB0\xF0\x9F\x8E\xB0\xF0\x9F\x8E\xB0\xF0\x9F\x8E\xB0\xF0\x9F\x8E\xB0"
        "\xF0\x9F\x8E\xB0\xF0\x9F\x8E\xB0",  // eight 4-byte characters: exactly 32 bytes
        "",
    };
    for (size_t i = 0; i < std::size(kept); ++i) {
        // Each name belongs to another device, and the wins fall from 100 to 95. The rows
        // therefore come back in the order of the array and can be compared by index.
        ASSERT_EQ(report("kept" + std::to_string(i), kept[i], 100, static_cast<long long>(100 - i)), 200) << kept[i];
    }
    PlistNode board = rank("kept0");
    const PlistNode& list = rows(board);
    ASSERT_EQ(list.items.size(), std::size(kept));
    for (size_t i = 0; i < std::size(kept); ++i) EXPECT_EQ(list.items[i].textOf("name"), kept[i]);

    // The first entry is 33 bytes, one over the longest name accepted above. The one with a zero
    // byte passes its length of 8, since a string built from the literal alone would end at that
    // byte and be a valid name.
    const std::string refused[] = {
        std::string(33, 'n'),
        "tab\there",
        "new\nline",
        std::string("nul\0byte", 8),
        "del\x7f",
        "c1\xC2\x85",
        "bad\xFF",
        "overlong\xC0\xAF",
        "surrogate\xED\xA0\x80",
        "nonchar\xEF\xBF\xBF",
    };
    for (const std::string& name : refused) {
        EXPECT_EQ(report("refused", name, 100, 100), 400) << name;
    }
    // The refused reports used a device of their own, so a single one that slipped through would
    // add a seventh row.
    EXPECT_EQ(rows(rank("kept0")).items.size(), std::size(kept));
}

TEST_P(Tournament, ARenameJoinsNoBoardButRenamesTheRow) {
    // The name is accepted before the device has any run, but it creates neither a row nor a
    // standing.
    ASSERT_EQ(rename("dev-r", "Old"), 200);
    PlistNode before = rank("dev-r");
    EXPECT_TRUE(rows(before).items.empty());
    EXPECT_TRUE(before.find("UserData")->entries.empty());

    ASSERT_EQ(report("dev-r", "Old", 500, 50), 200);
    ASSERT_EQ(rename("dev-r", "New & Better"), 200);
    PlistNode after = rank("dev-r");
    ASSERT_EQ(rows(after).items.size(), 1u);
    EXPECT_EQ(rows(after).items[0].textOf("name"), "New & Better");
    EXPECT_EQ(rows(after).items[0].numberOf("score"), 50);
    // Only the 500 bet counts, 5 % of it being 25. Neither rename adds to the pool.
    EXPECT_EQ(after.numberOf("PrizePool"), 100025);
}

// The server keeps the rendered leaders while their version stays; every change a
// run can make to the listed rows must move it, and the pool moves with every run.
TEST_P(Tournament, TheKeptBoardFollowsEveryChangeOfItsListedRows) {
    // The rows are the whole list expected after the step, not only the row that the step changes.
    struct Step {
        const char* what;
        const char* uid;
        const char* name;
        long long win;
        std::vector<std::pair<std::string, long long>> rows;
    };
    // The steps build on each other, so their order matters. The second changes the name but not
    // the score, and the fifth changes only the pool: both would be missed if the kept rows were
    // renewed on a better score alone or the pool were kept along with them.
    const Step steps[] = {
        {"a first run", "dev-a", "Ann", 500, {{"Ann", 500}}},
        {"a worse run under a new name", "dev-a", "Annie", 300, {{"Annie", 500}}},
        {"a better run under the same name", "dev-a", "Annie", 800, {{"Annie", 800}}},
        {"a newcomer ahead", "dev-b", "Bea", 900, {{"Bea", 900}, {"Annie", 800}}},
        {"a run that changes no row", "dev-b", "Bea", 100, {{"Bea", 900}, {"Annie", 800}}},
        {"a tie on top", "dev-a", "Annie", 900, {{"Bea", 900}, {"Annie", 900}}},
    };
    long long bets = 0;
    for (const Step& step : steps) {
        ASSERT_EQ(report(step.uid, step.name, 1000, step.win), 200) << step.what;
        bets += 1000;
        for (const char* reader : {"dev-a", "dev-r"}) {  // the second read meets the kept rows
            PlistNode board = rank(reader);
            // Each step bets 1000 and so adds 50: the pool is 100050 after the first and 100300
            // after the sixth.
            EXPECT_EQ(board.numberOf("PrizePool"), 100000 + bets * 5 / 100) << step.what;
            const PlistNode& list = rows(board);
            ASSERT_EQ(list.items.size(), step.rows.size()) << step.what;
            for (size_t i = 0; i < step.rows.size(); ++i) {
                EXPECT_EQ(list.items[i].textOf("name"), step.rows[i].first) << step.what << ", row " << i;
                EXPECT_EQ(list.items[i].numberOf("score"), step.rows[i].second) << step.what << ", row " << i;
            }
        }
    }
}

TEST_P(Tournament, TheOldUnsignedProtocolWorksOnlyWhenAllowed) {
    const std::string oldReport = reportFields("old-client", "Oldie", 800, 40, "");
    EXPECT_EQ(status("reportscore.php", oldReport), 401);
    // Only this setting changes. The body refused a line earlier is sent again as it is, so the
    // different answer is down to the setting.
    restartServer([](quillserver::ServerConfig& config) { config.policy.allowUnsigned = true; });
    EXPECT_EQ(status("reportscore.php", oldReport), 200);
    EXPECT_EQ(status("getrank.php", identity("old-client")), 200);
    EXPECT_EQ(status("startrun.php", identity("old-client")), 401) << "tickets are for registered devices";
    // Signed requests are still checked in full.
    EXPECT_EQ(status("getrank.php", sign(identity("old-client"), "someone-else")), 401);
    EXPECT_EQ(report("new-client", "Newbie", 800, 60), 200);
    // The old client's report and the signed one land on the same board.
    EXPECT_EQ(rows(rank("new-client")).items.size(), 2u);
    // Once the board has been read, an old report still reaches it, bet and all.
    EXPECT_EQ(status("reportscore.php", reportFields("late-old-client", "Later", 2000, 30, "")), 200);
    PlistNode board = rank("new-client");
    EXPECT_EQ(rows(board).items.size(), 3u);
    // The three bets make 3600, and 5 % of that is 180. The unsigned reports feed the pool just as
    // the signed one does.
    EXPECT_EQ(board.numberOf("PrizePool"), 100000 + (800 + 800 + 2000) * 5 / 100);
}

TEST_P(Tournament, ADeviceRegistersOnceAndItsSecretReachesNoLog) {
    std::vector<std::string> lines;
    // The server writes its lines from its own threads while the test runs, so both sinks take
    // this mutex before they add one.
    std::mutex linesMutex;
    engine::setLogSink([&](std::string_view line) {
        std::lock_guard lock(linesMutex);
        lines.emplace_back(line);
    });
    // The access log is a separate output from the engine's log; both go into one list, so the
    // search at the end covers the two together.
    restartServer([&](quillserver::ServerConfig& config) {
        config.accessLog = [&](std::string_view line) {
            std::lock_guard lock(linesMutex);
            lines.emplace_back(line);
        };
    });
    const std::string body = "key=71c09f5e2b3d&uniqid=fresh-device&appid=100001";
    auto first = post("register.php", body);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200);
    const std::string secret = parsePlist(first->body)->textOf("DeviceSecret");
    // 64 hex digits stand for 32 bytes.
    EXPECT_EQ(secret.size(), 64u);
    EXPECT_TRUE(quillserver::hex::isLowerHex(secret));
    auto again = post("register.php", body);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 409);
    // The refusal must not hand the secret out again, or anyone who knows a device's id could ask
    // for it.
    EXPECT_EQ(again->body.find(secret), std::string::npos);
    auto other = post("register.php", "key=71c09f5e2b3d&uniqid=other-device&appid=100001");
    ASSERT_TRUE(other);
    EXPECT_NE(parsePlist(other->body)->textOf("DeviceSecret"), secret) << "every device its own secret";
    // The first secret still signs for its device.
    secrets_["fresh-device"] = *quillserver::hex::decode(secret);
    EXPECT_EQ(status("getrank.php", signedIdentity("fresh-device")), 200);
    // The sinks hold references to the locals above. The server is ended and the sink removed
    // before the list is read without the mutex, and before these locals go out of scope.
    server_.reset();
    engine::setLogSink({});
    // With no lines at all the loop below would pass without having checked anything.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// Every test above runs once for each store. A test that has to tell them apart asks GetParam(),
// as the one on concurrent claims does.
INSTANTIATE_TEST_SUITE_P(Stores, Tournament, ::testing::Values("sqlite", "redis"),
                         [](const ::testing::TestParamInfo<std::string>& store) { return store.param; });

}  // namespace
}  // namespace servertest

namespace servertest {
namespace {

// Builds its own server instead of using the fixture, because it has to end the Redis process
// while the server keeps running.
TEST(TournamentStoreDown, ARedisThatGoesAwayMakesReportsAnswer503) {
    testsupport::TempDir dir;
    std::unique_ptr<RedisProcess> redis = RedisProcess::start(dir.str());
    if (!redis) GTEST_SKIP() << "redis-server is not installed";
    int redisPort = redis->port();
    quillserver::ServerConfig config;
    // Port 0 lets the system pick a free port, which is why the client asks the server for it
    // after the start.
    config.port = 0;
    config.threads = 4;
    config.accessLog = [](std::string_view) {};
    config.runBounds = quillserver::RunBounds::load(QUILL_TEST_MATCH_MODE_DATA);
    quillserver::QuillServer server(std::move(config),
                                    quillserver::RedisTournamentStore::open("127.0.0.1", redisPort, "down", 2));
    ASSERT_TRUE(server.start());
    httplib::Client client("127.0.0.1", server.port());
    auto registered = client.Post("/androidslot/contest/register.php", "key=71c09f5e2b3d&uniqid=u&appid=100001",
                                  "application/x-www-form-urlencoded");
    ASSERT_TRUE(registered);
    ASSERT_EQ(registered->status, 200);
    const std::string secret = quillserver::hex::decode(parsePlist(registered->body)->textOf("DeviceSecret")).value();
    // Sends a properly signed rename that differs between calls by its nonce. With the same nonce
    // twice, the second request could be refused as a replay and would say nothing about the
    // store.
    auto rename = [&](const char* nonce) {
        std::string body = "key=71c09f5e2b3d&uniqid=u&name=U&openid=u&appid=100001&curbet=0&curwin=0&ts=" +
                           std::to_string(engine::Clock::now()) + "&nonce=" + nonce;
        // The signature covers all the text before it, so it is made last and appended; a field
        // added after this line would not be signed.
        body += "&sig=" + quillserver::RequestSignature::sign(secret, body);
        return client.Post("/androidslot/contest/reportscore.php", body, "application/x-www-form-urlencoded");
    };
    auto first = rename("00000000000000000000000000000001");
    ASSERT_TRUE(first);
    // The same kind of request works while Redis is up, so the 503 below can only come from its
    // loss.
    EXPECT_EQ(first->status, 200);

    redis.reset();
    auto lost = rename("00000000000000000000000000000002");
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->status, 503) << "a report that was not stored must not answer 200";
    server.stop();
}

}  // namespace
}  // namespace servertest
