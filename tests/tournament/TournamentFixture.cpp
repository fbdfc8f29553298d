/*
 * Builds and drives the world the tournament cases run in, on top of the UI fixture. Set-up starts
 * a reference and a scripted server inside the test process, makes the client trust their
 * certificate, points it at the reference server and registers it. From then on the address kept
 * in the settings store decides which server the client talks to. Network replies arrive in real
 * time while the game clock is fixed, so waiting means running frames with short sleeps until a
 * condition holds. Handlers of the scripted server run on its own threads and share the recorded
 * requests and set answers with the test under one mutex.
 */
#include "tests/tournament/TournamentFixture.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "Classes/content/GameNetworking.h"
#include "Classes/content/TournamentDevice.h"
#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "engine/core/Clock.h"
#include "engine/core/MainThread.h"
#include "engine/core/Plist.h"
#include "engine/core/SettingsStore.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "server/SqliteTournamentStore.h"
#include "tests/support/TempDir.h"

namespace tournamenttest {

namespace {

constexpr long long kDay = 86400;

// Returns 0 to 15 for a hex digit of either case ('f' - 'a' + 10 = 15) and -1 for other
// characters, which callers must test before using the value.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes form encoding for one key or value. "a%2Bb+c" gives "a+b c": %2B is 2 * 16 + 11 = 43, the
// code of '+', and the bare '+' becomes a space. A '%' without two hex digits after it is copied
// as it stands, so "100%" comes back unchanged.
std::string decodeValue(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() + 0 && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            // Skips the two digits just used; the loop's own step then passes the '%'.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

// One CA and server certificate for the whole program.
const testsupport::TestCertificates& TournamentTest::certificates() {
    // The directory is declared before the certificates so that it exists when they are written
    // and outlives them at exit. Both are made on the first call and reused, so the returned paths
    // stay valid for the whole run.
    static testsupport::TempDir dir;
    static testsupport::TestCertificates made = testsupport::TestCertificates::make(dir.str());
    return made;
}

void TournamentTest::forgetRegistration() {
    engine::SettingsStore::shared().removeKey(TournamentDevice::kIdentifierKey);
    engine::SettingsStore::shared().removeKey(TournamentDevice::kSecretKey);
}

// Splits on '&' first and decodes afterwards, so an encoded %26 or %3D inside a value cannot be
// taken for a separator. An empty body gives no fields, a piece without '=' gives a key with an
// empty value, and "a=1&" gives a second, empty field because start then equals the body's size.
std::vector<std::pair<std::string, std::string>> decodeForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    while (start <= body.size() && !body.empty()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        const size_t eq = pair.find('=');
        fields.emplace_back(decodeValue(pair.substr(0, eq)),
                            eq == std::string::npos ? "" : decodeValue(pair.substr(eq + 1)));
        start = end + 1;
    }
    return fields;
}

// The first of several fields with one name wins. The marker text for an absent field lets a case
// tell it from a field sent empty.
std::string Received::field(const std::string& name) const {
    for (const auto& [key, value] : fields)
        if (key == name) return value;
    return "<missing>";
}

// A failed assertion here returns at once, skips the test body and still runs TearDown, which is
// why TearDown checks both server pointers.
void TournamentTest::SetUp() {
    UiTest::SetUp();
    ASSERT_FALSE(certificates().caFile.empty()) << "the test certificates need the openssl command";
    host.answer("deviceid", kDevice);
    // The lobby's backdrop under every screen, as in the game.
    if (engine::Sprite* backdrop = engine::Sprite::create("HomeSceneBg1136.jpg")) {
        backdrop->setPosition(568, 320);
        scene->addChild(backdrop, -1);
    }

    quillserver::ServerConfig config;
    // Port 0 lets the system pick a free port; useServer and reportAs ask the running server which
    // one it got.
    config.port = 0;
    config.threads = 8;
    config.certFile = certificates().certFile;
    config.keyFile = certificates().keyFile;
    config.accessLog = [](std::string_view) {};
    config.runBounds = quillserver::RunBounds::load(QUILL_TEST_MATCH_MODE_DATA);
    auto store = quillserver::SqliteTournamentStore::open(writable.file("tournament.db"), 2);
    ASSERT_TRUE(store);
    reference = std::make_unique<quillserver::QuillServer>(std::move(config), std::move(store));
    ASSERT_TRUE(reference->start());

    scripted = std::make_unique<testsupport::LoopbackServer>(certificates());
    // The group in the pattern captures the script name, such as "getrank.php", which is the key
    // scriptAnswer stores under. The request is recorded before the answer is looked up, so one
    // that ends in 404 for lack of an answer still shows in received().
    scripted->routes().Post(R"(/androidslot/contest/(\w+\.php))",
                            [this](const httplib::Request& request, httplib::Response& response) {
                                std::lock_guard<std::mutex> lock(mutex_);
                                received_.push_back({request.path, request.body, decodeForm(request.body)});
                                auto answer = answers_.find(request.matches[1]);
                                if (answer == answers_.end()) {
                                    response.status = 404;
                                    return;
                                }
                                response.status = answer->second.first;
                                response.set_content(answer->second.second, "text/xml");
                            });
    ASSERT_TRUE(scripted->start());

    engine::SettingsStore::shared().setStringForKey(GameNetworking::kCaFileKey, certificates().caFile);
    GameNetworking::sharedNetworking()->applyTrustSettings();
    useServer(Server::Reference);
    // The game registered with the reference server long ago, as any copy that has
    // played the tournament has; the scripted server takes any signature.
    ASSERT_TRUE(registerGame());
}

// True only if the reply came in time and was a success; a timeout and an error status both give
// false.
bool TournamentTest::registerGame() {
    bool done = false, ok = false;
    GameNetworking::sharedNetworking()->ensureRegistered([&](const engine::HttpResponse& r) {
        ok = r.isOk();
        done = true;
    });
    return runUntil([&] { return done; }) && ok;
}

void TournamentTest::TearDown() {
    // Requests still under way get to finish while the servers are up; stopping first would turn
    // them into connection errors. The wait is bounded, and teardown goes on even if it runs out.
    settle();
    if (scripted) scripted->stop();
    if (reference) reference->stop();
    UiTest::TearDown();
}

void TournamentTest::useServer(Server server) {
    std::string url;
    switch (server) {
        case Server::Reference:
            url = "https://127.0.0.1:" + std::to_string(reference->port());
            break;
        case Server::Scripted:
            url = scripted->baseUrl();
            break;
        case Server::Refused:
            url = "https://127.0.0.1:" + std::to_string(testsupport::LoopbackServer::refusedPort());
            break;
    }
    engine::SettingsStore::shared().setStringForKey(GameNetworking::kTournamentUrlKey, url);
}

void TournamentTest::scriptAnswer(const std::string& call, int status, const std::string& body) {
    // Server threads read this map, hence the lock. A second answer for the same call replaces the
    // first.
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[call] = {status, body};
}

// Returns a copy made under the lock, so a case can walk through it while the server appends
// further requests.
std::vector<Received> TournamentTest::received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

// The deadline is real time, untouched by the fixed game clock. Each turn runs 1/60 s of game time
// but sleeps only about 2 ms, so game time can pass much faster than real time: 10 s allow up to
// some 5000 turns, or 83 s of game time. Timers in the scene may therefore fire during a wait.
bool TournamentTest::runUntil(const std::function<bool()>& done, double realSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        advance(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Asks once more, because the last frame may have met the condition just as the deadline
    // passed.
    return done();
}

bool TournamentTest::settle() {
    const bool idle = runUntil([] { return engine::HttpClient::shared().pendingRequests() == 0; });
    // The last completion may still wait in the main-thread queue.
    advance(1.0 / 60);
    return idle;
}

// The clock goes back 3600 s only while the ticket is requested, and returns to the saved moment
// before the ticket is kept. The check on the wait is non-fatal, so the clock is restored even if
// no ticket comes.
void TournamentTest::finishRun(double bet, double win) {
    const time_t now = engine::Clock::now();
    engine::Clock::setFixed(now - 3600);
    std::string ticket;
    bool done = false;
    GameNetworking::sharedNetworking()->requestRunTicket([&](const std::string& id) {
        ticket = id;
        done = true;
    });
    EXPECT_TRUE(runUntil([&] { return done; }));
    engine::Clock::setFixed(now);
    GameNetworking::keepRunTicket(ticket);
    User* user = Game::sharedGame()->getUser();
    user->setMatchModeBetCoins(bet);
    user->setMatchModeWinCoins(win);
    user->setisNeedUploadMatchScore(true);
}

// Talks to the server with its own HTTPS client, leaving the game's stored registration alone.
// Returns the status of the first step that is not 200, or else that of the report; 0 means no
// HTTP reply at all.
int TournamentTest::reportAs(const std::string& device, const std::string& name, long long bet, long long win) {
    httplib::SSLClient client("127.0.0.1", reference->port());
    client.set_ca_cert_path(certificates().caFile.c_str());
    auto post = [&](const char* path, const std::string& body) {
        auto result = client.Post(path, body, "application/x-www-form-urlencoded");
        return result ? std::make_pair(result->status, result->body) : std::make_pair(0, std::string());
    };
    auto field = [](const std::string& body, const char* key) {
        engine::Dictionary* root = engine::plist::readDictionaryFromText(body);
        return root ? root->valueForKey(key)->getString() : std::string();
    };
    const GameNetworking::Fields id{{"key", GameNetworking::kDefaultServiceKey},
                                    {"uniqid", device},
                                    {"openid", device},
                                    {"appid", GameNetworking::kAppId}};
    // Registration sends the key, uniqid and appid and leaves out openid, id[2].
    auto [registered, answer] = post(GameNetworking::kRegisterPath, GameNetworking::formEncode({id[0], id[1], id[3]}));
    if (registered != 200) return registered;
    std::string secretHex = field(answer, "DeviceSecret"), secret;
    // Turns each pair of hex digits into one byte, so "0a1f" becomes the two bytes 10 and 31; an
    // odd last digit would be dropped.
    for (size_t i = 0; i + 1 < secretHex.size(); i += 2)
        secret += static_cast<char>(std::stoi(secretHex.substr(i, 2), nullptr, 16));
    const time_t now = engine::Clock::now();
    engine::Clock::setFixed(now - 3600);
    // The signature carries the same moment the clock is set to, an hour before the report that
    // follows.
    auto [issued, ticket] = post(GameNetworking::kStartRunPath, GameNetworking::signedBody(id, secret, now - 3600));
    engine::Clock::setFixed(now);
    if (issued != 200) return issued;
    const GameNetworking::Fields run{id[0],
                                     id[1],
                                     {"name", name},
                                     id[2],
                                     id[3],
                                     {"curbet", std::to_string(bet)},
                                     {"curwin", std::to_string(win)},
                                     {"runid", field(ticket, "RunID")}};
    return post(GameNetworking::kReportScorePath, GameNetworking::signedBody(run, secret, now)).first;
}

void TournamentTest::atSecondOfDay(long long seconds) {
    // Whole days since the epoch, rounded down. From the fixture's 1798000000 this is day 20810,
    // which starts at 1797984000, so atSecondOfDay(60) sets 1797984060.
    const long long day = static_cast<long long>(engine::Clock::now()) / kDay;
    engine::Clock::setFixed(static_cast<time_t>(day * kDay + seconds));
}

// Goes to 09:00 UTC of the following day, whatever the present hour: from 1798000000 to 20811 *
// 86400 + 32400 = 1798102800.
void TournamentTest::nextDay() {
    const long long day = static_cast<long long>(engine::Clock::now()) / kDay;
    engine::Clock::setFixed(static_cast<time_t>((day + 1) * kDay + 9 * 3600));
}

// Attaches the canvas's renderer for this one draw and detaches it again, as UiTest::screenshot
// does, but writes to the tournament suite's own directory.
void TournamentTest::writeScreenshot(const std::string& name) {
    const std::filesystem::path dir = QUILL_TOURNAMENT_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    engine::Director& director = engine::Director::shared();
    director.setRenderer(&canvas->renderer());
    director.drawScene();
    director.setRenderer(nullptr);
    EXPECT_TRUE(canvas->renderer().writePng((dir / (name + ".png")).string())) << name;
}

}  // namespace tournamenttest
