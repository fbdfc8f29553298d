// The tournament requests as they leave the game: the form encoding, the fields and
// their order, the settings they come from, and names that must arrive unchanged.
#include <gtest/gtest.h>

#include "Classes/content/GameNetworking.h"
#include "Classes/content/TournamentDevice.h"
#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/core/ZephConfig.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Value.h"
#include "server/RequestSignature.h"
#include "tests/tournament/TournamentFixture.h"

namespace tournamenttest {
namespace {

// Letters, digits and the four marks - _ . ~ pass unchanged, and everything else becomes % and two
// hex digits for each byte. A space is %20, not +, and ë is two bytes in UTF-8, hence %C3%AB.
TEST(FormEncode, EveryValueIsPercentEncodedAndTheOrderKept) {
    struct Case {
        std::string value, encoded;
    };
    for (const Case& c : {Case{"plain-Name_1.~", "plain-Name_1.~"}, Case{"Tom & Jerry", "Tom%20%26%20Jerry"},
                          Case{"a+b=c", "a%2Bb%3Dc"}, Case{"50%", "50%25"}, Case{"Zoë", "Zo%C3%AB"}, Case{"", ""}}) {
        EXPECT_EQ(GameNetworking::formEncode({{"name", c.value}}), "name=" + c.encoded) << c.value;
    }
    // The keys are deliberately out of alphabetical order to show that nothing sorts them, and an
    // empty value still keeps its name and equals sign.
    EXPECT_EQ(GameNetworking::formEncode({{"b", "2"}, {"a", "1"}, {"c", ""}}), "b=2&a=1&c=");
}

// A name is limited to 32 bytes, not characters, and is cut only between whole characters. Control
// characters and bytes that are not valid UTF-8 are dropped, and the rest moves together.
TEST(ReportableName, KeepsWhatTheServerStoresAndCutsOnACharacterBoundary) {
    const std::string smile = "\xF0\x9F\x98\x80";  // four bytes
    std::string tenSmiles;
    for (int i = 0; i < 10; ++i) tenSmiles += smile;
    struct Case {
        std::string name, sent;
    };
    // Ten smiles are 40 bytes, and eight of them fill the 32 exactly. In the last case 31 letters
    // and a two-byte character make 33, so the whole character goes and 31 bytes remain. The pair
    // C2 85 is a single control character and disappears as one.
    for (const Case& c :
         {Case{"Ada", "Ada"}, Case{"", ""}, Case{"Zo\xC3\xAB & Co", "Zo\xC3\xAB & Co"},
          Case{tenSmiles, tenSmiles.substr(0, 32)}, Case{"a\tb\nc\x7F", "abc"}, Case{"x\xC2\x85y", "xy"},
          Case{"bad\xFF\xC3", "bad"}, Case{std::string(31, 'a') + "\xC3\xAB", std::string(31, 'a')}}) {
        EXPECT_EQ(GameNetworking::reportableName(c.name), c.sent) << c.name;
    }
}

TEST(PrizeAnswer, OnlyAPositiveUserBonusIsAPrize) {
    auto answer = [](const std::string& userData) {
        return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>UserData</key>" + userData + "</dict></plist>";
    };
    struct Case {
        std::string body;
        double prize;
    };
    // Integers and reals both count. Zero, a negative amount, a missing entry and a body that is
    // no plist all give 0, so a caller needs no separate error check before paying.
    for (const Case& c :
         {Case{answer("<dict><key>UserBonus</key><integer>4500</integer></dict>"), 4500},
          Case{answer("<dict><key>UserBonus</key><real>12.5</real></dict>"), 12.5},
          Case{answer("<dict><key>UserBonus</key><integer>0</integer></dict>"), 0},
          Case{answer("<dict><key>UserBonus</key><integer>-300</integer></dict>"), 0},
          Case{answer("<dict><key>Other</key><integer>9</integer></dict>"), 0}, Case{answer("<dict/>"), 0},
          Case{"<plist><dict></dict></plist>", 0}, Case{"not xml", 0}, Case{"", 0}}) {
        EXPECT_EQ(GameNetworking::prizeFromAnswer(c.body), c.prize) << c.body;
    }
}

class RequestTest : public TournamentTest {
protected:
    // The scripted server records each request and answers 200 with an empty body, since these
    // tests look at what is sent. The coin amounts have fractions above one half, so rounding
    // would give other numbers than cutting off.
    void SetUp() override {
        TournamentTest::SetUp();
        useServer(Server::Scripted);
        scriptAnswer("reportscore.php", 200, "");
        scriptAnswer("getrank.php", 200, "");
        scriptAnswer("getwin.php", 200, "");
        ZephConfig::sharedConfig()->setUserName(engine::String::create("Tom & Jerry 2"));
        User* user = Game::sharedGame()->getUser();
        user->setMatchModeBetCoins(12000.9);
        user->setMatchModeWinCoins(8450.75);
    }
    // Sends one request, waits for its completion and returns what the server recorded. Exactly
    // one new entry is expected; otherwise the result is an empty Received, so that an older
    // request is not taken for this one.
    Received send(void (GameNetworking::*request)(GameNetworking::Completion)) {
        const size_t before = received().size();
        bool done = false;
        (GameNetworking::sharedNetworking()->*request)([&](const engine::HttpResponse&) { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }));
        EXPECT_EQ(received().size(), before + 1);
        return received().size() == before + 1 ? received().back() : Received{};
    }
    // reportScore takes an extra argument and does not fit the member pointer of send. This
    // returns the latest request on record, or an empty one when there is none.
    Received report(bool renameOnly) {
        bool done = false;
        GameNetworking::sharedNetworking()->reportScore(renameOnly, [&](const engine::HttpResponse&) { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }));
        return received().empty() ? Received{} : received().back();
    }
};

// Keeps the order of arrival, so comparing the result with a list checks the order of the fields
// as well as their presence.
std::vector<std::string> names(const Received& r) {
    std::vector<std::string> out;
    for (const auto& field : r.fields) out.push_back(field.first);
    return out;
}

// The signature of a received body as the server checks it: the HMAC-SHA256 of the
// bytes before "&sig=", keyed with the device secret.
std::string expectedSignature(const Received& r) {
    // The signature is the last field, so the search runs from the end. The part before it is
    // taken as received, still encoded, because decoding and encoding again might give other bytes
    // than those signed.
    const std::string signedPart = r.body.substr(0, r.body.rfind("&sig="));
    return quillserver::RequestSignature::sign(TournamentDevice::secret(), signedPart);
}

TEST_F(RequestTest, EachCallPostsItsFieldsInOrderWithTheDefaultKeyAndASignature) {
    const Received win = send(&GameNetworking::requestWin);
    EXPECT_EQ(win.path, GameNetworking::kGetWinPath);
    EXPECT_EQ(names(win), (std::vector<std::string>{"key", "uniqid", "openid", "appid", "ts", "nonce", "sig"}));
    EXPECT_EQ(win.field("key"), "71c09f5e2b3d");
    EXPECT_EQ(win.field("uniqid"), kDevice);
    EXPECT_EQ(win.field("openid"), kDevice);
    EXPECT_EQ(win.field("appid"), "100001");
    // The engine's clock stands still between the request and this check unless it is moved, so
    // the timestamp can be compared exactly.
    EXPECT_EQ(win.field("ts"), std::to_string(engine::Clock::now()));
    EXPECT_EQ(win.field("nonce").size(), 32u);
    EXPECT_EQ(win.field("sig"), expectedSignature(win));

    const Received rank = send(&GameNetworking::requestRank);
    EXPECT_EQ(rank.path, GameNetworking::kGetRankPath);
    EXPECT_EQ(names(rank), (std::vector<std::string>{"key", "uniqid", "openid", "appid", "ts", "nonce", "sig"}));
    EXPECT_EQ(rank.field("sig"), expectedSignature(rank));
    EXPECT_NE(rank.field("nonce"), win.field("nonce")) << "a nonce serves one request";
}

TEST_F(RequestTest, AReportCarriesTheNameTheRunAsWholeCoinsAndItsTicket) {
    // The ticket is put in place by hand because no run is played here.
    GameNetworking::keepRunTicket("0123456789abcdef0123456789abcdef");
    const Received run = report(false);
    EXPECT_EQ(run.path, GameNetworking::kReportScorePath);
    EXPECT_EQ(names(run), (std::vector<std::string>{"key", "uniqid", "name", "openid", "appid", "curbet", "curwin",
                                                    "runid", "ts", "nonce", "sig"}));
    EXPECT_EQ(run.field("name"), "Tom & Jerry 2");
    // Fractions are cut off, not rounded: 12000.9 is sent as 12000 and 8450.75 as 8450.
    EXPECT_EQ(run.field("curbet"), "12000");
    EXPECT_EQ(run.field("curwin"), "8450");
    EXPECT_EQ(run.field("runid"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(run.field("sig"), expectedSignature(run));
    // The raw body is searched because a decoded field looks the same whether a space was sent as
    // %20 or as +.
    EXPECT_NE(run.body.find("name=Tom%20%26%20Jerry%202&"), std::string::npos) << run.body;

    // A rename is no run: no ticket.
    const Received rename = report(true);
    EXPECT_EQ(names(rename), (std::vector<std::string>{"key", "uniqid", "name", "openid", "appid", "curbet", "curwin",
                                                       "ts", "nonce", "sig"}));
    // The profile still holds the bet and win of the run, so these zeros show that a rename does
    // not send them a second time.
    EXPECT_EQ(rename.field("curbet"), "0");
    EXPECT_EQ(rename.field("curwin"), "0");
}

// Both settings are read again at each use, so a changed value takes effect on the same networking
// object without a restart.
TEST_F(RequestTest, TheKeyAndAddressAreSettings) {
    engine::SettingsStore& store = engine::SettingsStore::shared();
    store.setStringForKey(GameNetworking::kServiceKeyKey, "0123456789ab");
    EXPECT_EQ(send(&GameNetworking::requestWin).field("key"), "0123456789ab");
    // A damaged key would only earn refusals: the default serves instead.
    for (const char* damaged : {"0123456789AB", "0123", "0123456789abc", "zzzzzzzzzzzz"}) {
        store.setStringForKey(GameNetworking::kServiceKeyKey, damaged);
        EXPECT_EQ(GameNetworking::sharedNetworking()->serviceKey(), "71c09f5e2b3d") << damaged;
    }
    store.setStringForKey(GameNetworking::kTournamentUrlKey, "");
    EXPECT_EQ(GameNetworking::sharedNetworking()->tournamentBaseUrl(), GameNetworking::kDefaultTournamentUrl);
    // The default is also written back, so the setting holds a usable address after the first
    // read.
    EXPECT_EQ(store.getStringForKey(GameNetworking::kTournamentUrlKey), GameNetworking::kDefaultTournamentUrl);
    store.setStringForKey(GameNetworking::kTournamentUrlKey, "https://example.test/base//");
    // All trailing slashes go, not just one, so a path can be appended without doubling the slash.
    EXPECT_EQ(GameNetworking::sharedNetworking()->tournamentBaseUrl(), "https://example.test/base");
}

// Covers the default key, a valid key of its own and a malformed one that is replaced by the
// default. All three are looked for in each line, whichever was in use.
TEST_F(RequestTest, TheServiceKeyNeverReachesTheLog) {
    std::vector<std::string> lines;
    engine::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    // A refusal makes the rank request fail, so what is logged on a failure is checked along with
    // what is logged on success.
    scriptAnswer("getrank.php", 403, "");
    for (const char* key : {"", "a1b2c3d4e5f6", "NOT-A-KEY"}) {
        engine::SettingsStore::shared().setStringForKey(GameNetworking::kServiceKeyKey, key);
        send(&GameNetworking::requestWin);
        send(&GameNetworking::requestRank);
        report(false);
    }
    // The sink holds a reference to the local list, so it is removed before the list goes out of
    // scope.
    engine::setLogSink({});
    // Without a single line the loop below would pass while checking nothing.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        for (const char* key : {"71c09f5e2b3d", "a1b2c3d4e5f6", "NOT-A-KEY"})
            EXPECT_EQ(line.find(key), std::string::npos) << line;
}

TEST_F(RequestTest, APlainHttpAddressSendsNothing) {
    // The scripted server's own port, asked without TLS.
    engine::SettingsStore::shared().setStringForKey(GameNetworking::kTournamentUrlKey,
                                                    "http://127.0.0.1:" + std::to_string(scripted->port()));
    engine::HttpResponse answer;
    bool done = false;
    // The refusal still goes through the completion, so callers handle it as they would a failed
    // transfer. An error text is set although no server was ever asked.
    GameNetworking::sharedNetworking()->reportScore(false, [&](const engine::HttpResponse& r) {
        answer = r;
        done = true;
    });
    // A completion that ran inside the call could reach a caller that has not finished setting up
    // its own state.
    EXPECT_FALSE(done) << "the answer comes later, as a transfer's would";
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_FALSE(answer.isOk());
    EXPECT_FALSE(answer.error.empty());
    EXPECT_TRUE(received().empty());
}

TEST_F(RequestTest, AServerWithoutTheTrustedCaIsRefused) {
    // The client verifies the certificate: without our CA the scripted server is a stranger.
    engine::SettingsStore::shared().setStringForKey(GameNetworking::kCaFileKey, "");
    // Changing the setting alone is not enough for this test: the call makes the client take up
    // the changed trust settings before the request is sent.
    GameNetworking::sharedNetworking()->applyTrustSettings();
    engine::HttpResponse answer;
    bool done = false;
    GameNetworking::sharedNetworking()->requestRank([&](const engine::HttpResponse& r) {
        answer = r;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_FALSE(answer.isOk());
    // The handshake fails before any of the request is sent, so the server has nothing on record.
    EXPECT_TRUE(received().empty());
}

TEST_F(RequestTest, NamesWithSpecialCharactersReachTheReferenceServerUnchanged) {
    useServer(Server::Reference);
    // Each name strains a different step: separators of the form encoding, leading and doubled
    // spaces that XML handling might fold, percent and plus signs, markup together with a two-byte
    // letter, and no name at all.
    for (const char* name : {"Tom & Jerry", "  two  spaces", "a+b=c%", "Zoë <b>", ""}) {
        ZephConfig::sharedConfig()->setUserName(engine::String::create(name));
        // Each report needs a finished run of its own, so one is prepared again for every name.
        finishRun(12000, 500);
        engine::HttpResponse reported;
        bool done = false;
        GameNetworking::sharedNetworking()->reportScore(false, [&](const engine::HttpResponse& r) {
            reported = r;
            done = true;
        });
        ASSERT_TRUE(runUntil([&] { return done; }));
        EXPECT_EQ(reported.statusCode, 200) << name;

        std::string board;
        // The flag is used for both requests of a round. Left true from the report, it would end
        // the wait before the board had arrived.
        done = false;
        GameNetworking::sharedNetworking()->requestRank([&](const engine::HttpResponse& r) {
            board = r.body;
            done = true;
        });
        ASSERT_TRUE(runUntil([&] { return done; }));
        engine::Dictionary* root = engine::plist::readDictionaryFromText(board);
        ASSERT_NE(root, nullptr) << board;
        engine::Array* list = root->dictionaryForKey("RankData")->arrayForKey("RankingList");
        ASSERT_NE(list, nullptr);
        // The same device reports each time, so the list keeps one entry whose name changes, and
        // the first entry is the one to compare.
        ASSERT_EQ(list->count(), 1u);
        EXPECT_EQ(list->dictionaryAt(0)->valueForKey("name")->getString(), name);
    }

    // Ten four-byte characters are more than the server keeps: the report still counts.
    std::string tenSmiles;
    // Forty bytes in all, which the game shortens to the first eight characters before sending.
    // Only the status is checked, since the name on the board would be the shortened one.
    for (int i = 0; i < 10; ++i) tenSmiles += "\xF0\x9F\x98\x80";
    ZephConfig::sharedConfig()->setUserName(engine::String::create(tenSmiles));
    finishRun(12000, 500);
    long status = 0;
    bool done = false;
    GameNetworking::sharedNetworking()->reportScore(false, [&](const engine::HttpResponse& r) {
        status = r.statusCode;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(status, 200);
}

}  // namespace
}  // namespace tournamenttest
