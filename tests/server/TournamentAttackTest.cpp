// The tournament attacked as a cheating player or a hostile network would: every
// attack against a real server on loopback, over both stores, answered with its
// status and leaving the boards, prizes, names and tickets as they were.
#include <cstdio>
#include <functional>
#include <future>

#include "server/RequestSignature.h"
#include "server/RunBounds.h"
#include "tests/server/TournamentTestFixture.h"

namespace servertest {
namespace {

using quillserver::RunBounds;

// The tests start from the standing SetUp builds: today's bets of 5000, 5000 and 400, rows at 700
// and 600, a first prize of yesterday not yet claimed, and three tickets. The sums expected
// further down are worked out from these figures, so a changed bet or win here shifts them too.
class Attacks : public TournamentTestFixture {
protected:
    void SetUp() override {
        TournamentTestFixture::SetUp();
        // A skip raised in the base SetUp only leaves that function. Without this check the
        // reports below would run on a fixture that was not set up to the end.
        if (IsSkipped()) return;
        // Yesterday the victim won; today they are on the board under their name, and
        // hold a ticket of a run not reported yet. The attacker has played too.
        at(kFirstDay - 1, 12 * 3600);
        // A failed ASSERT in SetUp also keeps the test body from running, so no refusal is judged
        // against a half-built standing.
        ASSERT_EQ(report("victim", "Victor", 10000, 9000), 200);
        at(kFirstDay, 12 * 3600);
        ASSERT_EQ(report("victim", "Victor", 5000, 700), 200);
        ASSERT_EQ(report("attacker", "Mallory", 5000, 600), 200);
        // The clock goes back by kRunAge so that all three tickets are exactly that old at noon.
        // Issued at noon itself, they would be reported at age zero, which is refused as too
        // early.
        at(kFirstDay, 12 * 3600 - kRunAge);
        victimTicket_ = ticket("victim");
        attackerTicket_ = ticket("attacker");
        reportedTicket_ = ticket("attacker");
        at(kFirstDay, 12 * 3600);
        // This spends reportedTicket_. The win of 100 is below the 600 the device already has, so
        // its row stays as it is and only the pool grows, by the share of a 400 bet.
        ASSERT_EQ(
            status("reportscore.php", sign(reportFields("attacker", "Mallory", 400, 100, reportedTicket_), "attacker")),
            200);
        // Drops what the setup itself made the store do, so that a test reading the recorder sees
        // its own requests only.
        recorder_->forget();
    }

    // What anyone can see of the store: today's board as a bystander gets it.
    std::string boardSeenByBystander() {
        // The reader has no run of its own, so its answer shows the shared rows and the pool and
        // no standing that a report could move.
        auto result = post("getrank.php", signedIdentity("bystander"));
        if (!result || result->status != 200) return "no board";
        std::string body = result->body;
        // The time left is the only thing that may differ between two reads.
        size_t at = body.find("<key>RemainTime</key>");
        // Cuts from the key up to the closing tag, which stays in the text. Both reads lose the
        // same stretch and can be compared as whole strings; a body without the key is returned as
        // it came.
        return at == std::string::npos ? body : body.erase(at, body.find("</integer>", at) - at);
    }

    // A ticket of the current form with the issue time `seconds` and the 24 digits `rest`.
    static std::string issuedAt(long long seconds, const std::string& rest) {
        // Eight hex digits and the terminating zero. A time that fits 32 bits fills the eight
        // exactly, padded with zeros on the left: 255 becomes 000000ff.
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08llx", seconds);
        // Eight digits of time and 24 of tail make 32, the length the made-up ticket of 32 letters
        // has as well.
        return digits + rest;
    }

    // The first two are kRunAge old and not reported yet; the third was spent in SetUp. Tests that
    // need an accepted report use up one of the first two, so each of those serves for one
    // success.
    std::string victimTicket_, attackerTicket_, reportedTicket_;
};

// The table is run against one standing without resetting it in between. This works because a
// refused request must leave both tickets unspent and the prize unclaimed; the checks after the
// loop then use the victim's ticket and prize for real.
TEST_P(Attacks, EveryAttackIsRefusedAndChangesNothing) {
    // A report of these amounts is accepted when everything else is right, as the victim's own
    // report at the end shows. A row that uses them is therefore refused for the one thing it gets
    // wrong.
    const long long bet = 200, win = 500;
    const std::string attackerRun = reportFields("attacker", "Mallory", bet, win, attackerTicket_);
    const std::string stolenId = identity("victim");
    // The body is a function, called only when its row's turn comes, so a row can take several
    // statements to build its request and a failure while doing so is reported under that row's
    // trace.
    struct Attack {
        const char* what;
        const char* call;
        std::function<std::string()> body;
        int status;
    };
    // The expected statuses tell the refusals apart: 401 when the signature, the device or the ts
    // does not hold, 400 when openid and uniqid disagree, 409 for a device that is registered
    // already, and 422 for a properly signed report whose ticket or amounts are not accepted.
    const Attack attacks[] = {
        {"an unsigned report", "reportscore.php", [&] { return attackerRun + "&ts=" + std::to_string(now()); }, 401},
        {"an unsigned board request", "getrank.php", [&] { return identity("attacker"); }, 401},
        {"an unsigned prize claim", "getwin.php", [&] { return stolenId; }, 401},
        {"a wrong signature", "reportscore.php",
         [&] {
             std::string body = sign(attackerRun, "attacker");
             // The new character differs from the old one in every case: 0 turns into 1, and
             // anything else turns into 0. Writing a fixed digit would leave the body unchanged
             // whenever it already ended in that digit.
             body.back() = body.back() == '0' ? '1' : '0';
             return body;
         },
         401},
        {"a signed body changed afterwards", "reportscore.php",
         [&] {
             std::string body = sign(attackerRun, "attacker");
             // Both strings are 10 characters long, so the length of the body stays and only the
             // amount differs from what was signed. The search text repeats the value of win: if
             // that constant changes, find returns npos and replace throws.
             return body.replace(body.find("curwin=500"), 10, "curwin=900");
         },
         401},
        {"a device that never registered", "getrank.php", [&] { return sign(identity("ghost"), "attacker"); }, 401},
        {"a report signed with another device's secret", "reportscore.php",
         [&] { return sign(reportFields("victim", "Victor", bet, win, victimTicket_), "attacker"); }, 401},
        {"a prize claimed with another device's id", "getwin.php", [&] { return sign(stolenId, "attacker"); }, 401},
        {"a standing asked with another device's id", "getrank.php", [&] { return sign(stolenId, "attacker"); }, 401},
        {"a rename of another device", "reportscore.php",
         [&] { return sign(reportFields("victim", "pwned", 0, 0, ""), "attacker"); }, 401},
        {"a ts more than 300 s old", "getrank.php", [&] { return sign(identity("attacker"), "attacker", now() - 301); },
         401},
        {"a ts more than 300 s ahead", "getrank.php",
         [&] { return sign(identity("attacker"), "attacker", now() + 301); }, 401},
        {"openid naming another device", "getrank.php",
         [&] { return sign("key=71c09f5e2b3d&uniqid=attacker&openid=victim&appid=100001", "attacker"); }, 400},
        {"a second registration of a device", "register.php",
         [&] { return std::string("key=71c09f5e2b3d&uniqid=victim&appid=100001"); }, 409},
        {"a report without a ticket", "reportscore.php",
         [&] { return sign(reportFields("attacker", "Mallory", bet, win, ""), "attacker"); }, 422},
        {"a made-up ticket", "reportscore.php",
         [&] { return sign(reportFields("attacker", "Mallory", bet, win, std::string(32, 'a')), "attacker"); }, 422},
        {"a forged ticket: this second's time and a made-up tail", "reportscore.php",
         [&] {
             // The time digits are the present second and the length is right, so the refusal has
             // to come from the tail.
             return sign(reportFields("attacker", "Mallory", bet, win, issuedAt(now(), "0badc0de0badc0de0badc0de")),
                         "attacker");
         },
         422},
        {"a ticket whose time digits were moved an hour back", "reportscore.php",
         [&] {
             // The tail is that of a real ticket, issued at now() - kRunAge. Only the time in
             // front of it is moved, 3600 s further back, so this row fails if the tail is not
             // checked against the time it belongs to.
             const std::string edited = issuedAt(now() - kRunAge - 3600, attackerTicket_.substr(8));
             return sign(reportFields("attacker", "Mallory", bet, win, edited), "attacker");
         },
         422},
        {"another device's ticket", "reportscore.php",
         [&] { return sign(reportFields("attacker", "Mallory", bet, win, victimTicket_), "attacker"); }, 422},
        {"another device's ticket after its report", "reportscore.php",
         [&] { return sign(reportFields("victim", "Victor", bet, win, reportedTicket_), "victim"); }, 422},
        {"a ticket reported twice", "reportscore.php",
         [&] { return sign(reportFields("attacker", "Mallory", 400, 100, reportedTicket_), "attacker"); }, 422},
        {"a bet above what the run's time allows", "reportscore.php",
         [&] {
             // One more than the largest bet for a ticket of this age. The win is 0 to keep the
             // win bound out of it; the bet without the extra one is accepted in
             // TheLargestBetAndWinTheRulesAllowPass.
             const long long most =
                 RunBounds::load(QUILL_TEST_MATCH_MODE_DATA)->largestBet(kRunAge);
             return sign(reportFields("attacker", "Mallory", most + 1, 0, attackerTicket_), "attacker");
         },
         422},
        {"a win above the run-win bound", "reportscore.php",
         [&] {
             // The win bound grows with the bet, so it is worked out for the 200 bet here. The
             // cast drops a fraction, and the added 1 puts the win just past the largest whole
             // amount allowed.
             const auto most = static_cast<long long>(bet * RunBounds::kDefaultRunWinMultiple);
             return sign(reportFields("attacker", "Mallory", bet, most + 1, attackerTicket_), "attacker");
         },
         422},
        {"the issue's report of 999999999999999 bet and win", "reportscore.php",
         [&] {
             // Fifteen digits still count as a well-formed amount, so the answer is 422 from the
             // run's bounds. An amount of 16 digits is expected to fail earlier, with 400, in the
             // malformed-body test.
             return sign(reportFields("attacker", "Mallory", 999999999999999, 999999999999999, attackerTicket_),
                         "attacker");
         },
         422},
    };
    const std::string boardBefore = boardSeenByBystander();
    for (const Attack& attack : attacks) {
        SCOPED_TRACE(attack.what);
        // Cleared for each row, so a change is reported under the trace of the request that made
        // it and not again under the rows after it.
        recorder_->forget();
        auto answer = post(attack.call, attack.body());
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, attack.status);
        // Looks at the changes and not at all the calls, since a request may have to read from the
        // store before it can be refused.
        EXPECT_EQ(recorder_->changes(), std::vector<std::string>{}) << "the store changed";
    }
    EXPECT_EQ(boardSeenByBystander(), boardBefore);
    PlistNode victim = rank("victim");
    // The victim's 700 stands above the 600 of the other device, so the first row must be theirs,
    // still under the old name after the attempted rename.
    EXPECT_EQ(victim.find("RankingList")->items[0].textOf("name"), "Victor");

    // The victim's ticket still counts, and yesterday's prize is still theirs.
    EXPECT_EQ(status("reportscore.php", sign(reportFields("victim", "Victor", bet, win, victimTicket_), "victim")),
              200);
    // Yesterday's pool is 100000 + 10000 * 5 / 100 = 100500, and first place gets 30 % of it,
    // 30150. The full sum also shows that none of the refused claims used the prize up.
    EXPECT_EQ(collect("victim"), 100500 * 30 / 100);
}

// Each body is built once and sent twice byte for byte, so the second request carries the same ts,
// nonce and signature as the first.
TEST_P(Attacks, AReplayedRequestIsRefusedEvenWhenTheFirstOneWorked) {
    for (const char* call : {"getrank.php", "getwin.php"}) {
        SCOPED_TRACE(call);
        const std::string body = signedIdentity("attacker");
        EXPECT_EQ(status(call, body), 200);
        // The first request was allowed to change the store, a prize claim above all. Clearing
        // here leaves only what the repeated one does.
        recorder_->forget();
        EXPECT_EQ(status(call, body), 401);
        EXPECT_EQ(recorder_->changes(), std::vector<std::string>{});
    }
    // A report replayed with its ticket: the ticket was used, the nonce too.
    const std::string runBody = sign(reportFields("attacker", "Mallory", 200, 100, attackerTicket_), "attacker");
    // This first report has to succeed: it spends the ticket, which makes the repeat wrong in two
    // ways at once.
    EXPECT_EQ(status("reportscore.php", runBody), 200);
    recorder_->forget();
    // A spent ticket alone would give 422, as in the table above. The 401 shows that the repeated
    // nonce is caught before the ticket is judged.
    EXPECT_EQ(status("reportscore.php", runBody), 401);
    EXPECT_EQ(recorder_->changes(), std::vector<std::string>{});
    // Ten minutes on the nonce is forgotten, but the ts has long gone stale.
    at(kFirstDay, 12 * 3600 + 601);
    // The ts is now 601 s old against the 300 s allowed, so the refusal no longer depends on the
    // nonce being remembered.
    EXPECT_EQ(status("reportscore.php", runBody), 401);
}

// A secret damaged in the store (not hex, an odd number of digits) is no key at all: its
// device is refused, also when it signs with the empty key such a secret would decode to,
// and the board is left as it was.
TEST_P(Attacks, ADeviceWhoseStoredSecretIsDamagedIsRefused) {
    const std::string board = boardSeenByBystander();
    int device = 0;
    for (const char* damaged : {"not hex at all", "abc"}) {
        SCOPED_TRACE(damaged);
        // A device can register only once, so each damaged secret gets a name of its own.
        const std::string uid = "damaged-" + std::to_string(++device);
        // The store answers through a callback. The promise turns that into a wait, and the get()
        // below also keeps this local alive until the callback has set it.
        std::promise<std::optional<quillserver::Registration>> registered;
        // Goes to the store directly because register.php makes up the secret itself and would not
        // take a damaged one.
        recorder_->registerDevice(uid, damaged, now(), [&](std::optional<quillserver::Registration> registration) {
            registered.set_value(registration);
        });
        // An empty optional compares unequal to Registered, so a store that could not answer fails
        // here as well.
        ASSERT_EQ(registered.get_future().get(), quillserver::Registration::Registered);
        secrets_[uid] = "";
        // The registration just made is itself a change to the store and must not be counted
        // against the two requests below.
        recorder_->forget();
        EXPECT_EQ(status("getrank.php", signedIdentity(uid)), 401);
        EXPECT_EQ(status("reportscore.php", sign(reportFields(uid, "Dee", 0, 0, ""), uid)), 401);
        EXPECT_EQ(recorder_->changes(), std::vector<std::string>{});
    }
    EXPECT_EQ(boardSeenByBystander(), board);
}

// Servers sharing one Redis share its nonces: a request replayed to another server
// behind the same balancer is refused there too, every kind of call. (A SQLite file
// belongs to one server, so this is Redis's alone.)
class SharedRedisAttacks : public Attacks {};

TEST_P(SharedRedisAttacks, ANonceUsedOnOneServerIsRefusedByEveryServerOnTheSameRedis) {
    std::unique_ptr<quillserver::QuillServer> second = startServer();
    ASSERT_TRUE(second);
    const std::string runBody = sign(reportFields("attacker", "Mallory", 200, 100, attackerTicket_), "attacker");
    // One request for each of the four signed calls, all built up front, so that both servers are
    // sent the very same text.
    const std::pair<const char*, std::string> requests[] = {
        {"getrank.php", signedIdentity("attacker")},
        {"startrun.php", signedIdentity("attacker")},
        {"getwin.php", signedIdentity("attacker")},
        {"reportscore.php", runBody},
    };
    for (const auto& [call, body] : requests) {
        SCOPED_TRACE(call);
        // The second server gets the request first and the fixture's own server the repeat. That
        // one has not met the nonce itself, so it can only know of it through the shared Redis.
        EXPECT_EQ(status(call, body, second->port()), 200);
        recorder_->forget();
        EXPECT_EQ(status(call, body), 401) << "the first server let the replay through";
        EXPECT_EQ(recorder_->changes(), std::vector<std::string>{});
    }
    second->stop();
}

TEST_P(Attacks, AReportTooEarlyOrTooLateIsRefusedAndTheEdgesPass) {
    const RunBounds bounds = *RunBounds::load(QUILL_TEST_MATCH_MODE_DATA);
    // A report may come a little before the run's full length: the first age accepted is the
    // length less the tolerance. The table tests that second and the one before it, then the last
    // second of the payment window and the one after it.
    const long long edge = bounds.runSeconds() - RunBounds::kEarlyToleranceSeconds;
    struct Case {
        const char* what;
        long long age;
        int status;
    };
    for (const Case& c :
         {Case{"one second before the run could end", edge - 1, 422}, Case{"when the run could first end", edge, 200},
          Case{"at the end of the payment window", RunBounds::kPaymentWindowSeconds, 200},
          Case{"after the payment window", RunBounds::kPaymentWindowSeconds + 1, 422}}) {
        SCOPED_TRACE(c.what);
        // Each round sets the clock back to noon for a fresh ticket and then moves it on by the
        // age under test. An accepted report spends its ticket, so one ticket could not serve all
        // the cases.
        at(kFirstDay, 12 * 3600);
        std::string runid = ticket("attacker");
        at(kFirstDay, 12 * 3600 + c.age);
        // The bet is the largest allowed at this very age, so a refusal comes from the age and not
        // from the amount, while the accepted cases also try the bet bound at other ages than
        // kRunAge.
        const long long most = bounds.largestBet(c.age);
        EXPECT_EQ(status("reportscore.php", sign(reportFields("attacker", "Mallory", most, most, runid), "attacker")),
                  c.status);
    }
}

// The counterpart of the two rows in the table that go one over a bound: the same limits without
// the extra one must be accepted, or honest players would be turned away.
TEST_P(Attacks, TheLargestBetAndWinTheRulesAllowPass) {
    const RunBounds bounds = *RunBounds::load(QUILL_TEST_MATCH_MODE_DATA);
    const long long most = bounds.largestBet(kRunAge);
    EXPECT_EQ(
        status("reportscore.php", sign(reportFields("attacker", "Mallory", most, 0, attackerTicket_), "attacker")),
        200);
    // The report above spent the ticket from SetUp, so a second one is issued kRunAge earlier and
    // reported at noon like the first.
    at(kFirstDay, 12 * 3600 - kRunAge);
    std::string runid = ticket("attacker");
    at(kFirstDay, 12 * 3600);
    const auto largestWin = static_cast<long long>(20 * RunBounds::kDefaultRunWinMultiple);
    EXPECT_EQ(status("reportscore.php", sign(reportFields("attacker", "Mallory", 20, largestWin, runid), "attacker")),
              200);
    // To show as the day's best, this win must be no lower than the 600 from SetUp. At a bet of 20
    // that takes a multiple of at least 30, which matters if kDefaultRunWinMultiple is ever
    // lowered.
    EXPECT_EQ(rank("attacker").find("UserData")->numberOf("UserTodayBestScore"), largestWin);
}

TEST_P(Attacks, ARunCountsOnTheBoardOfTheDayItsTicketWasIssued) {
    at(kFirstDay, 86400 - 60);
    std::string runid = ticket("late-player");
    // The ticket is issued 60 s before midnight and reported 200 s after it, so the run is 260 s
    // old and its two ends lie on different days.
    at(kFirstDay + 1, 200);
    ASSERT_EQ(status("reportscore.php", sign(reportFields("late-player", "Owl", 1000, 50000, runid), "late-player")),
              200);
    EXPECT_TRUE(rank("late-player").find("UserData")->entries.empty()) << "not on the new day's board";
    // That day's bets: the victim's and the attacker's two runs, and this one.
    EXPECT_EQ(collect("late-player"), (100000 + (5000 + 5000 + 400 + 1000) * 5 / 100) * 30 / 100)
        << "first on the board of the day before";
}

INSTANTIATE_TEST_SUITE_P(Stores, Attacks, ::testing::Values("sqlite", "redis"),
                         [](const ::testing::TestParamInfo<std::string>& store) { return store.param; });
// GoogleTest registers tests by suite name, so deriving from Attacks brings over its SetUp and
// helpers but does not run its tests a second time.
INSTANTIATE_TEST_SUITE_P(Stores, SharedRedisAttacks, ::testing::Values("redis"),
                         [](const ::testing::TestParamInfo<std::string>& store) { return store.param; });

// ---- Floods ---------------------------------------------------------------------------

class Floods : public TournamentTestFixture {
protected:
    // A limit is a refill rate per second and a burst: {0.02, 5} allows five requests at once and
    // then one every 50 s, and {0, 0} leaves that kind of limit off. Devices registered before the
    // restart stay known after it, which the tests rely on.
    void restartWithLimits(quillserver::RateLimit device, quillserver::RateLimit address, bool trustLoopback = false) {
        restartServer([&](quillserver::ServerConfig& config) {
            config.policy.perDevice = device;
            config.policy.perAddress = address;
            if (trustLoopback) {
                // The test client connects from loopback, so trusting that address is what makes
                // the server look at the forwarded one.
                EXPECT_TRUE(config.trustedProxies.add("127.0.0.1"));
            }
        });
    }
    // Statuses of `count` requests made as fast as one client can.
    std::vector<int> flood(int count, const std::function<std::string(int)>& body,
                           const std::function<httplib::Headers(int)>& headers = {}) {
        // One client sends everything over a kept-alive connection, one request after the other,
        // so the statuses stand in the order of sending.
        std::vector<int> statuses;
        httplib::Client client("127.0.0.1", server_->port());
        client.set_keep_alive(true);
        // A suite starting many servers at once on a busy machine can be slow to answer.
        client.set_read_timeout(30, 0);
        for (int i = 0; i < count; ++i) {
            auto answer = client.Post("/androidslot/contest/getrank.php", headers ? headers(i) : httplib::Headers{},
                                      body(i), "application/x-www-form-urlencoded");
            // A request without an answer is noted as -1. It then counts neither as served nor as
            // refused, and the totals in the tests come out short.
            statuses.push_back(answer ? answer->status : -1);
            if (answer && answer->status == 429) {
                // At 0.02 tokens a second the longest wait for the next one is 50 s. A missing
                // header reads as 0 and fails the lower bound.
                EXPECT_GE(std::atoi(answer->get_header_value("Retry-After").c_str()), 1);
                EXPECT_LE(std::atoi(answer->get_header_value("Retry-After").c_str()), 50);
            }
        }
        return statuses;
    }
    static long counted(const std::vector<int>& statuses, int status) {
        return std::count(statuses.begin(), statuses.end(), status);
    }
    // Counts since the last forget(), so a test clears the recorder after its setup and before the
    // flood.
    long callsNamed(const char* name) const {
        auto calls = recorder_->calls();
        return std::count(calls.begin(), calls.end(), name);
    }
};

TEST_P(Floods, ADeviceOverItsLimitGets429AndCostsTheStoreNothing) {
    // A token every 50 s: none comes back while the flood lasts, however slow it is.
    restartWithLimits({0.02, 5}, {0, 0});
    (void)secretOf("flooder");
    (void)secretOf("neighbour");
    recorder_->forget();
    std::vector<std::string> bodies;
    // Every body has its own nonce and is signed before the flood starts. Sending one body 60
    // times would bring 401 for replays, and signing in between would slow the flood down.
    for (int i = 0; i < 60; ++i) bodies.push_back(signedIdentity("flooder"));
    std::vector<int> statuses = flood(60, [&](int i) { return bodies[static_cast<size_t>(i)]; });
    const long served = counted(statuses, 200);
    EXPECT_EQ(served, 5) << "the burst, and nothing refilled";
    // Served and refused must make up all 60, which rules out lost answers and any other status.
    EXPECT_EQ(served + counted(statuses, 429), 60);
    EXPECT_EQ(callsNamed("board"), served) << "the refused requests reached the store";
    // A refused request does not reach the nonce check either, so the limit is applied before the
    // store is asked to remember anything.
    EXPECT_EQ(callsNamed("useNonce"), served);
    // Another device keeps its own allowance.
    EXPECT_EQ(status("getrank.php", signedIdentity("neighbour")), 200);
}

TEST_P(Floods, AnAddressOverItsLimitGets429BeforeAnythingIsRead) {
    (void)secretOf("flooder");  // registered before the limit, which counts registrations too
    // The device limit is off here, so only the shared address can cause a 429.
    restartWithLimits({0, 0}, {0.02, 5});
    recorder_->forget();
    // Many devices, one address: each request another made-up device.
    std::vector<int> statuses =
        flood(60, [&](int i) { return sign(identity("made-up-" + std::to_string(i)), "flooder"); });
    EXPECT_EQ(counted(statuses, 401), 5) << "the first five are read, and refused as unknown devices";
    // The other 55 must all be 429: no made-up name gets an allowance of its own.
    EXPECT_EQ(counted(statuses, 429) + 5, 60);
    // Room for one call for each of the five requests that were read and one to spare. If the
    // refused 55 reached the store, the count would be far higher.
    EXPECT_LE(recorder_->calls().size(), 6u);
}

TEST_P(Floods, ForwardedAddressesCountOnlyFromATrustedProxy) {
    auto headers = [](int i) { return httplib::Headers{{"X-Forwarded-For", "198.51.100." + std::to_string(i)}}; };
    (void)secretOf("player");
    // Thirty bodies for two floods of 15. The second flood takes the upper half, because the
    // nonces of the first may be used up by then and would answer 401.
    std::vector<std::string> bodies;
    for (int i = 0; i < 30; ++i) bodies.push_back(signedIdentity("player"));
    auto body = [&](int i) { return bodies[static_cast<size_t>(i)]; };

    restartWithLimits({0, 0}, {0.02, 5});
    std::vector<int> ignored = flood(15, body, headers);
    // All 15 requests count against the one real address: 5 pass on the burst and 10 are refused,
    // although each names a different address in its header.
    EXPECT_EQ(counted(ignored, 429), 10) << "an untrusted sender's header is ignored: "
                                         << testing::PrintToString(ignored);

    restartWithLimits({0, 0}, {0.02, 5}, /*trustLoopback=*/true);
    std::vector<int> spread = flood(
        15, [&](int i) { return bodies[static_cast<size_t>(15 + i)]; }, headers);
    // Now the 15 forwarded addresses are counted apart, and each spends one of its own five
    // tokens.
    EXPECT_EQ(counted(spread, 200), 15) << "behind a trusted proxy each client has its own allowance: "
                                        << testing::PrintToString(spread);
}

INSTANTIATE_TEST_SUITE_P(Stores, Floods, ::testing::Values("sqlite", "redis"),
                         [](const ::testing::TestParamInfo<std::string>& store) { return store.param; });

}  // namespace
}  // namespace servertest
