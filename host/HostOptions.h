#pragma once
// The desktop host's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct HostOptions {
    std::string dataDir;            // --data-dir: the writable directory (default: the per-user one)
    std::string resources;          // --resources: the resource directory
    std::string screen = "16:9";    // --screen: the host's answer to "screenRatio"
    std::string contentUrl;         // --content-url
    std::string tournamentUrl;      // --tournament-url
    std::string caFile;             // --ca-file: trusted certificates for private servers
    std::string store;              // --store confirm|cancel: the sandbox store's headless answer
    std::string ads;                // --ads ready|never|flaky: the simulated advert network
    std::string renderer = "auto";  // --renderer auto|gpu|software: how a window is drawn
    std::optional<uint32_t> seed;   // --seed
    std::optional<int> slot;        // --slot N: open machine N instead of the lobby
    bool headless = false;          // --headless: no window, no audio device, fixed 1/60 s frames
    std::optional<double> seconds;  // --seconds: stop after this much game time
    std::string screenshot;         // --screenshot: the last frame as PNG
    std::string script;             // --script: commands to run
    bool help = false;
    bool version = false;

    // False with `error` set for an unknown option, a missing or malformed value.
    [[nodiscard]] static bool parse(const std::vector<std::string>& args, HostOptions& out, std::string& error);
    static std::string usage(const std::string& program);
};

}  // namespace host
