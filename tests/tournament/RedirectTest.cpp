// Where a redirect may lead: nowhere for a tournament request (its body carries the
// key, the device id and a signature), and only to https for a package.
#include <gtest/gtest.h>

#include <fstream>

#include "Classes/content/CommonUtility.h"
#include "Classes/content/GameNetworking.h"
#include "engine/core/SettingsStore.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"
#include "tests/tournament/TournamentFixture.h"

namespace tournamenttest {
namespace {

class RedirectTest : public TournamentTest {};

TEST_F(RedirectTest, ATournamentRequestFollowsNoRedirect) {
    // Where a 307 would send the body again: a server of ours that records what it gets.
    testsupport::LoopbackServer target(certificates());
    // The target answers any post with 200, so a redirect that was followed would look like a
    // success and also appear in its list of requests.
    target.routes().Post(".*", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    ASSERT_TRUE(target.start());
    testsupport::LoopbackServer redirecting(certificates());
    const std::string elsewhere = target.baseUrl();
    // The path is kept, so a client that followed would reach the same endpoint on the target. The
    // address is captured by value because the handler runs on the server's side.
    redirecting.routes().Post(".*", [elsewhere](const httplib::Request& req, httplib::Response& res) {
        res.set_redirect(elsewhere + req.path, 307);
    });
    ASSERT_TRUE(redirecting.start());
    engine::SettingsStore::shared().setStringForKey(GameNetworking::kTournamentUrlKey, redirecting.baseUrl());

    // Both calls have the same signature, so one loop drives them through a member pointer. Each
    // must hand the 307 itself to its caller.
    for (auto request : {&GameNetworking::requestRank, &GameNetworking::requestWin}) {
        engine::HttpResponse answer;
        bool done = false;
        (GameNetworking::sharedNetworking()->*request)([&](const engine::HttpResponse& r) {
            answer = r;
            done = true;
        });
        ASSERT_TRUE(runUntil([&] { return done; }));
        EXPECT_EQ(answer.statusCode, 307);
        EXPECT_FALSE(answer.isOk()) << "a redirect is a failure";
    }
    // Exactly two requests for two calls: a redirect does not make the client try again.
    EXPECT_EQ(redirecting.requests().size(), 2u);
    EXPECT_TRUE(target.requests().empty()) << "the body went where the redirect pointed";
    redirecting.stop();
    target.stop();
}

TEST_F(RedirectTest, APackageRedirectedFromHttpsToHttpIsRefused) {
    testsupport::LoopbackServer plain;
    // This body differs from the one served over https, so the bytes on disk tell which server
    // they came from.
    plain.routes().Get("/slot.zip", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("forged package", "application/zip");
    });
    ASSERT_TRUE(plain.start());
    testsupport::LoopbackServer secure(certificates());
    const std::string plainUrl = plain.baseUrl();
    secure.routes().Get("/moved.zip", [plainUrl](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(plainUrl + "/slot.zip", 302);
    });
    secure.routes().Get("/slot.zip", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("real package", "application/zip");
    });
    // The relative location resolves against the https server itself, so this redirect changes the
    // path but not the scheme.
    secure.routes().Get("/secure-move.zip",
                        [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/slot.zip", 302); });
    ASSERT_TRUE(secure.start());
    testsupport::TempDir dir;
    // Downloads one address and returns the reported outcome with the bytes found on disk. A file
    // that was never written reads as an empty string, which is a valid result for a refused
    // download.
    auto fetch = [&](const std::string& url) {
        // The optional separates no answer yet from an answer of false. If none comes, the pair
        // says true, so the refusal expected below cannot be met by a mere timeout.
        std::optional<bool> succeeded;
        DownloadListener listener;
        listener.onFinished = [&](bool ok, int, const std::string&) { succeeded = ok; };
        download(url, dir.file("slot.zip"), 2, listener);
        EXPECT_TRUE(testsupport::pumpMainThreadUntil([&] { return succeeded.has_value(); }));
        std::ifstream in(dir.file("slot.zip"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return std::make_pair(succeeded.value_or(true), bytes);
    };

    auto [downgraded, forged] = fetch(secure.baseUrl() + "/moved.zip");
    EXPECT_FALSE(downgraded);
    EXPECT_EQ(forged.find("forged"), std::string::npos);
    // An empty list means that the refusal came before any request was sent to the plain address,
    // not after its answer had been thrown away.
    EXPECT_TRUE(plain.requests().empty()) << "the plain-http address was asked";

    auto [moved, real] = fetch(secure.baseUrl() + "/secure-move.zip");
    EXPECT_TRUE(moved) << "a redirect that stays on https is followed";
    EXPECT_EQ(real, "real package");
    secure.stop();
    plain.stop();
}

}  // namespace
}  // namespace tournamenttest
