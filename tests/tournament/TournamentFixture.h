#pragma once
// The tournament client's world: the dialog suites' set-up (generated resources, a
// software canvas, a fresh settings store, fixed seed and clock), a host that answers
// the device identifier, and two servers on loopback over HTTPS with a throw-away CA
// the client is told to trust:
//   - the reference tournament server on a temporary SQLite database, and
//   - a scripted server that records every POST body and answers what a case sets,
//     for answers the reference server never gives (a negative prize, a 500).
// `useServer` points the client at one of them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/QuillServer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScriptedHost.h"
#include "tests/ui/UiFixture.h"

namespace tournamenttest {

// A POST the scripted server received.
struct Received {
    std::string path;
    std::string body;
    // The body's fields in order, decoded.
    std::vector<std::pair<std::string, std::string>> fields;
    std::string field(const std::string& name) const;
};

class TournamentTest : public uitest::UiTest {
protected:
    static constexpr const char* kDevice = "device-7f3a";

    void SetUp() override;
    void TearDown() override;

    enum class Server { Reference, Scripted, Refused };
    void useServer(Server server);
    // What the scripted server answers to a path ("getrank.php" ...): status and body.
    void scriptAnswer(const std::string& call, int status, const std::string& body);
    std::vector<Received> received() const;

    // Frames (with the network running in real time) until `done` or `realSeconds`.
    bool runUntil(const std::function<bool()>& done, double realSeconds = 10);
    // Frames until every HTTP request has completed.
    bool settle();

    // A run straight to the reference server as another copy of the game would play
    // it: registration, a ticket an hour ago, the signed report now.
    int reportAs(const std::string& device, const std::string& name, long long bet, long long win);
    // Runs frames until the game's device is registered with the server in use.
    bool registerGame();
    // The game as freshly installed: no identifier or secret kept.
    static void forgetRegistration();
    // A Lucky Mode run of the game that ended now: its ticket taken from the server in
    // use an hour ago, its bet and win in the profile, its report pending.
    void finishRun(double bet, double win);
    // Moves the fixed clock to `seconds` after the start of the current UTC day.
    void atSecondOfDay(long long seconds);
    void nextDay();
    void writeScreenshot(const std::string& name);

    // The throw-away CA and localhost certificate every server of the suite uses.
    static const testsupport::TestCertificates& certificates();

    testsupport::ScriptedHost host;
    std::unique_ptr<quillserver::QuillServer> reference;
    std::unique_ptr<testsupport::LoopbackServer> scripted;

private:
    mutable std::mutex mutex_;
    std::vector<Received> received_;
    std::map<std::string, std::pair<int, std::string>> answers_;
};

// Fields of a form-encoded body, decoded ('+' is a space, %XX a byte).
std::vector<std::pair<std::string, std::string>> decodeForm(const std::string& body);

}  // namespace tournamenttest
