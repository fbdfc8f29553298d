#pragma once
// What the server benchmarks put on the tournament server: players that register
// once and then, over and over, look at the board, start a Lucky Mode run, look
// again and report it (half reads, half writes), each request signed as the game
// signs it. The server under load runs in this process on loopback, with no rate
// limits and a five-second run (so a report can follow its ticket at once), and
// the static-file and Redis references beside it.
#include <memory>
#include <string>
#include <vector>

#include "bench/load/LoadClient.h"
#include "server/QuillServer.h"
#include "server/TournamentStore.h"

namespace loadtest {

// A server on a free loopback port on `store`, with `loops` event loops (0: one a core).
std::unique_ptr<quillserver::QuillServer> startTournamentServer(std::unique_ptr<quillserver::TournamentStore> store,
                                                                int loops);

// Registers `count` players with the server at `port`: their ids and secrets.
struct Player {
    std::string uid;
    std::string secret;
};
std::vector<Player> registerPlayers(int port, int count, const std::string& prefix);

// One connection's player.
std::unique_ptr<LoadSession> playerSession(const Player& player, int index);
// A connection that fetches one file again and again.
std::unique_ptr<LoadSession> fileSession(const std::string& path);

// The board's answer as a player gets it now (its size is the static reference's).
std::string boardAnswer(int port, const Player& player);

// The machine's load averages, as /proc/loadavg has them.
std::string machineLoad();

}  // namespace loadtest
