// slotsim: the balance simulator and grid evaluator over the game's own spin rules.
//
//   slotsim eval [--config FILE] [--lucky]
//   slotsim simulate --spins N [--seed S] [--threads T] [--bet-index I] [--lucky]
//                    [--json] [--plot FILE.svg] [--config FILE]
//   slotsim luckybound [--spins N] ...   (see LuckyBoundCommand.h)
//
// The configuration is the packaged "Slot1Data.plist" with "SpecialWinData.plist" and
// "MatchModeData.plist" beside it; --config names another level-data file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "Classes/slot/rules/MachineConfig.h"
#include "Classes/slot/rules/SlotRules.h"
#include "tools/slotsim/GridEvalCommand.h"
#include "tools/slotsim/LuckyBoundCommand.h"
#include "tools/slotsim/MachineFiles.h"
#include "tools/slotsim/SimulationReport.h"
#include "tools/slotsim/Simulator.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: slotsim eval [--config FILE] [--lucky]\n"
                 "       slotsim simulate --spins N [--seed S] [--threads T] [--bet-index I] [--lucky]\n"
                 "                        [--json] [--plot FILE.svg] [--config FILE]\n"
                 "       slotsim luckybound [--spins N] [--seed S] [--threads T] [--shortest-spin SECONDS]\n"
                 "                          [--odds P] [--config FILE]\n");
    return 2;
}

std::optional<unsigned long long> parseCount(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return std::nullopt;
    return value;
}

struct Arguments {
    std::string command;
    std::string config;
    std::optional<unsigned long long> spins, seed, threads, betIndex;
    bool lucky = false;
    bool json = false;
    std::string plot;
};

bool parse(int argc, char** argv, Arguments& args) {
    if (argc < 2) return false;
    args.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        auto next = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        auto number = [&](std::optional<unsigned long long>& into) {
            const auto text = next();
            into = text ? parseCount(*text) : std::nullopt;
            if (!into) std::fprintf(stderr, "slotsim: %s needs a whole number\n", option.c_str());
            return into.has_value();
        };
        if (option == "--config") {
            const auto text = next();
            if (!text) return false;
            args.config = *text;
        } else if (option == "--plot") {
            const auto text = next();
            if (!text) return false;
            args.plot = *text;
        } else if (option == "--lucky") {
            args.lucky = true;
        } else if (option == "--json") {
            args.json = true;
        } else if (option == "--spins") {
            if (!number(args.spins)) return false;
        } else if (option == "--seed") {
            if (!number(args.seed)) return false;
        } else if (option == "--threads") {
            if (!number(args.threads)) return false;
        } else if (option == "--bet-index") {
            if (!number(args.betIndex)) return false;
        } else {
            std::fprintf(stderr, "slotsim: unknown option %s\n", option.c_str());
            return false;
        }
    }
    return true;
}

int simulate(const Arguments& args, const MachineConfig& config, PlayType playType) {
    if (!args.spins || *args.spins == 0) {
        std::fprintf(stderr, "slotsim: simulate needs --spins N with N above 0\n");
        return usage();
    }
    SimulationOptions options;
    options.spins = *args.spins;
    options.seed = args.seed.value_or(1);
    options.threads = static_cast<int>(args.threads.value_or(1));
    if (options.threads < 1 || options.threads > 1024) {
        std::fprintf(stderr, "slotsim: --threads must be 1 to 1024\n");
        return 2;
    }
    options.playType = playType;
    // The bet a new player starts with (machine level 0), or Lucky Mode's.
    options.betIndex = args.betIndex ? static_cast<size_t>(*args.betIndex)
                                     : SlotRules::startingBetIndex(0, playType, config.bets.size());
    if (options.betIndex >= config.bets.size()) {
        std::fprintf(stderr, "slotsim: --bet-index %zu outside the bet table of %zu entries\n", options.betIndex,
                     config.bets.size());
        return 2;
    }
    const SimulationStats stats = Simulator(config, options).run();
    const SimulationReport report(stats, options, config.bets[options.betIndex] * config.numOfLines);
    if (args.json) {
        report.writeJson(std::cout);
    } else {
        report.writeText(std::cout);
    }
    if (!args.plot.empty() && !report.writePlot(args.plot)) {
        std::fprintf(stderr, "slotsim: cannot write %s\n", args.plot.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "luckybound") {
        return LuckyBoundCommand::run({argv + 2, argv + argc}, QUILL_SLOTSIM_CONFIG_DIR);
    }
    Arguments args;
    if (!parse(argc, argv, args)) return usage();
    if (args.command != "eval" && args.command != "simulate") return usage();

    const PlayType playType = args.lucky ? PlayTypeLuckyMode : PlayTypeNormal;
    const MachineFiles files = MachineFiles::locate(QUILL_SLOTSIM_CONFIG_DIR, args.config);
    MachineConfig config;
    if (!files.load(playType, config)) return 1;

    if (args.command == "eval") return GridEvalCommand::run(config, std::cin, std::cout);
    return simulate(args, config, playType);
}
