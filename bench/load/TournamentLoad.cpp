/*
 * Supplies the tournament side of the load: a server set up for benchmarking, registered players,
 * and the sessions that decide what each connection sends. registerPlayers() needs a server
 * already listening and returns the secrets with which PlayerSession and boardAnswer() sign their
 * requests. A player's session cycles through four steps and carries the run ticket from one
 * answer to a later report. fileSession() is the plain counterpart, asking for the same path each
 * time.
 */
#include "bench/load/TournamentLoad.h"

#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "engine/core/Clock.h"
#include "server/PlistWriter.h"
#include "server/RequestSignature.h"
#include "server/RunBounds.h"

namespace loadtest {
namespace {

constexpr const char* kContest = "/androidslot/contest/";

// Steps run getrank, startrun, getrank, reportscore, then start over. It relies on one request
// being out at a time: answered() tells from `step_` which request the answer belongs to.
class PlayerSession : public LoadSession {
public:
    // Seeding with the index gives a session the same random sequence in each run, and the nonce
    // prefix keeps sessions with different indexes apart.
    PlayerSession(Player player, int index) : player_(std::move(player)), chance_(static_cast<unsigned>(index)) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%08x", static_cast<unsigned>(index));
        noncePrefix_ = prefix;
        identity_ = "key=71c09f5e2b3d&uniqid=" + player_.uid + "&openid=" + player_.uid + "&appid=100001";
    }

    LoadRequest next() override {
        switch (step_++ % 4) {
            case 1:
                return {true, std::string(kContest) + "startrun.php", sign(identity_)};
            case 3:
                if (!ticket_.empty()) {
                    // The bet falls in 1000 to 2599 and the win in 0 to 19999.
                    std::string run = "key=71c09f5e2b3d&uniqid=" + player_.uid + "&name=Player%20" + player_.uid +
                                      "&openid=" + player_.uid +
                                      "&appid=100001&curbet=" + std::to_string(1000 + chance_() % 1600) +
                                      "&curwin=" + std::to_string(chance_() % 20000) + "&runid=" + ticket_;
                    // A ticket is used for one report. Without one, say after a failed startrun,
                    // this step asks for the ranking instead.
                    ticket_.clear();
                    return {true, std::string(kContest) + "reportscore.php", sign(run)};
                }
                [[fallthrough]];
            default:
                return {true, std::string(kContest) + "getrank.php", sign(identity_)};
        }
    }

    void answered(int status, std::string_view body) override {
        // The ticket of startrun.php: the one <string> of its answer.
        if (status != 200 || step_ % 4 != 2) return;
        size_t at = body.find("<string>");
        // 8 is the length of `<string>`, and the 32 characters after it are the ticket.
        if (at != std::string_view::npos) ticket_ = std::string(body.substr(at + 8, 32));
    }

private:
    std::string sign(const std::string& fields) {
        char nonce[40];
        // 8 digits of prefix and 24 of counter make 32: index 5 starts with 00000005, then 23
        // zeros and a 1.
        std::snprintf(nonce, sizeof nonce, "%s%024llx", noncePrefix_.c_str(), ++nonces_);
        std::string body = fields + "&ts=" + std::to_string(engine::Clock::now()) + "&nonce=" + nonce;
        // The signature covers all the text before `&sig=`, so it has to be added last, after the
        // time and nonce.
        return body + "&sig=" + quillserver::RequestSignature::sign(player_.secret, body);
    }

    Player player_;
    std::mt19937 chance_;
    std::string noncePrefix_;
    std::string identity_;
    std::string ticket_;
    unsigned long long nonces_ = 0;
    unsigned step_ = 0;
};

class FileSession : public LoadSession {
public:
    explicit FileSession(std::string path) : path_(std::move(path)) {}
    LoadRequest next() override { return {false, path_, {}}; }
    void answered(int, std::string_view) override {}

private:
    std::string path_;
};

}  // namespace

std::unique_ptr<quillserver::QuillServer> startTournamentServer(std::unique_ptr<quillserver::TournamentStore> store,
                                                                int loops) {
    quillserver::ServerConfig config;
    config.port = 0;
    config.threads = loops;
    config.accessLog = [](std::string_view) {};
    // The benchmark is one address and a few hundred busy players: no limits.
    config.policy.perDevice = {0, 0};
    config.policy.perAddress = {0, 0};
    // The largest bet of the game's Lucky Mode, and a five-second run.
    config.runBounds = quillserver::RunBounds(200, 5, quillserver::RunBounds::kDefaultShortestSpinSeconds,
                                              quillserver::RunBounds::kDefaultRunWinMultiple);
    // The configuration is moved away here, so every setting must be made above.
    auto server = std::make_unique<quillserver::QuillServer>(std::move(config), std::move(store));
    if (!server->start()) return nullptr;
    return server;
}

// The uids are the prefix and a number: `p` and 3 give p0, p1 and p2. One failure gives an empty
// list, not a shorter one.
std::vector<Player> registerPlayers(int port, int count, const std::string& prefix) {
    std::vector<Player> players;
    httplib::Client client("127.0.0.1", port);
    for (int i = 0; i < count; ++i) {
        std::string uid = prefix + std::to_string(i);
        auto answer =
            client.Post((std::string(kContest) + "register.php").c_str(),
                        "key=71c09f5e2b3d&uniqid=" + uid + "&appid=100001", "application/x-www-form-urlencoded");
        if (!answer || answer->status != 200) return {};
        size_t at = answer->body.find("<string>");
        // 64 hex digits decode to the 32 raw bytes used as the signing key.
        std::optional<std::string> secret = quillserver::hex::decode(answer->body.substr(at + 8, 64));
        if (!secret) return {};
        players.push_back({uid, *secret});
    }
    return players;
}

std::unique_ptr<LoadSession> playerSession(const Player& player, int index) {
    return std::make_unique<PlayerSession>(player, index);
}

std::unique_ptr<LoadSession> fileSession(const std::string& path) {
    return std::make_unique<FileSession>(path);
}

std::string boardAnswer(int port, const Player& player) {
    httplib::Client client("127.0.0.1", port);
    std::string body = "key=71c09f5e2b3d&uniqid=" + player.uid + "&openid=" + player.uid +
                       "&appid=100001&ts=" + std::to_string(engine::Clock::now()) +
                       "&nonce=ffffffffffffffffffffffffffffffff";
    body += "&sig=" + quillserver::RequestSignature::sign(player.secret, body);
    auto answer =
        client.Post((std::string(kContest) + "getrank.php").c_str(), body, "application/x-www-form-urlencoded");
    // An empty string stands for a failed request or a status other than 200.
    return answer && answer->status == 200 ? answer->body : std::string();
}

std::string machineLoad() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    // If the file cannot be read, the three strings stay empty and only the two blanks remain.
    return one + " " + five + " " + fifteen;
}

}  // namespace loadtest
