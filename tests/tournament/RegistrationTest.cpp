// The game's tournament identity: one registration before the first request, a
// secret kept scrambled and never logged, a new identifier when the server holds the
// old one, and signatures the reference server accepts.
#include <gtest/gtest.h>

#include "Classes/content/GameNetworking.h"
#include "Classes/content/TournamentDevice.h"
#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/core/ZephConfig.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Value.h"
#include "server/RequestSignature.h"
#include "tests/tournament/TournamentFixture.h"

namespace tournamenttest {
namespace {

const std::string kScriptedSecret = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

class RegistrationTest : public TournamentTest {
protected:
    void SetUp() override {
        TournamentTest::SetUp();
        ZephConfig::sharedConfig()->setUserName(engine::String::create("Ada"));
        forgetRegistration();
    }
    // Runs `request` and frames until its answer came.
    engine::HttpResponse await(const std::function<void(GameNetworking::Completion)>& request) {
        engine::HttpResponse answer;
        bool done = false;
        request([&](const engine::HttpResponse& r) {
            answer = r;
            done = true;
        });
        EXPECT_TRUE(runUntil([&] { return done; }));
        return answer;
    }
    long long ownScoreOnTheBoard() {
        engine::HttpResponse board =
            await([](GameNetworking::Completion done) { GameNetworking::sharedNetworking()->requestRank(done); });
        engine::Dictionary* root = engine::plist::readDictionaryFromText(board.body);
        const engine::Dictionary* user =
            root ? root->dictionaryForKey("RankData")->dictionaryForKey("UserData") : nullptr;
        return user && user->count() ? user->valueForKey("UserTodayBestScore")->intValue() : -1;
    }
};

TEST_F(RegistrationTest, TheFirstRequestsWaitForOneRegistrationAndAreSignedWithItsSecret) {
    useServer(Server::Scripted);
    scriptAnswer("register.php", 200,
                 "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>DeviceSecret</key><string>" +
                     kScriptedSecret + "</string></dict></plist>");
    scriptAnswer("getrank.php", 200, "");
    scriptAnswer("getwin.php", 200, "");
    std::vector<std::string> lines;
    engine::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    // The start of the game: two requests at once, and the player opens the board.
    GameNetworking::sharedNetworking()->getMatchWinData();
    GameNetworking::sharedNetworking()->requestRank({});
    GameNetworking::sharedNetworking()->requestWin({});
    // The three requests leave when the registration's answer has come.
    ASSERT_TRUE(runUntil([&] { return received().size() >= 4; }));
    ASSERT_TRUE(settle());
    engine::setLogSink({});

    const std::vector<Received> posts = received();
    ASSERT_EQ(posts.size(), 4u);
    EXPECT_EQ(posts[0].path, GameNetworking::kRegisterPath);
    EXPECT_EQ(posts[0].fields, (std::vector<std::pair<std::string, std::string>>{
                                   {"key", "71c09f5e2b3d"}, {"uniqid", kDevice}, {"appid", "100001"}}));
    const std::string secret = *quillserver::hex::decode(kScriptedSecret);
    for (size_t i = 1; i < posts.size(); ++i) {
        const std::string& body = posts[i].body;
        EXPECT_EQ(posts[i].field("sig"),
                  quillserver::RequestSignature::sign(secret, body.substr(0, body.rfind("&sig="))));
    }
    // Kept for the next start, scrambled, and never written to the log.
    EXPECT_TRUE(TournamentDevice::isRegistered());
    EXPECT_EQ(TournamentDevice::secret(), secret);
    const std::string stored = engine::SettingsStore::shared().getStringForKey(TournamentDevice::kSecretKey);
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find(kScriptedSecret), std::string::npos) << "the secret is stored in the clear";
    for (const std::string& line : lines) EXPECT_EQ(line.find(kScriptedSecret), std::string::npos) << line;

    // Registered once: the next request goes straight out.
    GameNetworking::sharedNetworking()->requestRank({});
    ASSERT_TRUE(settle());
    ASSERT_EQ(received().size(), 5u);
    EXPECT_EQ(received()[4].path, GameNetworking::kGetRankPath);
}

TEST_F(RegistrationTest, AnIdentifierTheServerHoldsWithALostSecretMakesWayForANewOne) {
    // The fixture registered this device with the reference server; the profile that
    // held its secret is gone (a reinstall).
    ASSERT_FALSE(TournamentDevice::isRegistered());
    engine::HttpResponse registered =
        await([](GameNetworking::Completion done) { GameNetworking::sharedNetworking()->ensureRegistered(done); });
    ASSERT_TRUE(registered.isOk());
    const std::string identifier = TournamentDevice::identifier();
    EXPECT_NE(identifier, kDevice);
    EXPECT_EQ(identifier.rfind(std::string(kDevice) + "-", 0), 0u) << identifier;
    EXPECT_EQ(identifier.size(), std::string(kDevice).size() + 9);

    // The new identity plays and reports as any other.
    finishRun(2000, 1234);
    engine::HttpResponse report =
        await([](GameNetworking::Completion done) { GameNetworking::sharedNetworking()->reportScore(false, done); });
    EXPECT_EQ(report.statusCode, 200);
    EXPECT_EQ(ownScoreOnTheBoard(), 1234);
}

TEST_F(RegistrationTest, AFailedRegistrationFailsItsRequestsAndIsTriedAgainLater) {
    useServer(Server::Refused);
    engine::HttpResponse refused =
        await([](GameNetworking::Completion done) { GameNetworking::sharedNetworking()->requestRank(done); });
    EXPECT_FALSE(refused.isOk());
    EXPECT_FALSE(TournamentDevice::isRegistered());

    // A registration answer without a secret registers nothing either.
    useServer(Server::Scripted);
    scriptAnswer("register.php", 200, "<plist version=\"1.0\"><dict/></plist>");
    EXPECT_FALSE(
        await([](GameNetworking::Completion done) { GameNetworking::sharedNetworking()->requestRank(done); }).isOk());
    EXPECT_FALSE(TournamentDevice::isRegistered());
    EXPECT_EQ(received().size(), 1u) << "nothing was sent unsigned";

    useServer(Server::Reference);
    finishRun(2000, 777);
    engine::HttpResponse report =
        await([](GameNetworking::Completion done) { GameNetworking::sharedNetworking()->reportScore(false, done); });
    EXPECT_EQ(report.statusCode, 200);
    EXPECT_EQ(ownScoreOnTheBoard(), 777);
}

}  // namespace
}  // namespace tournamenttest
