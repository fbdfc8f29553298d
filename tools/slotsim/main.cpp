// slotsim: the balance simulator, grid evaluator, exact first-drop odds and PAR sheets
// over the game's own spin rules.
//
//   slotsim eval [--config FILE] [--machine N] [--lucky]
//   slotsim simulate --spins N [--seed S] [--threads T] [--bet-index I] [--lucky]
//                    [--json] [--plot FILE.svg] [--config FILE] [--machine N]
//   slotsim exact [--machine N] [--json] [--config FILE]
//   slotsim par --spins N --out DIR [--machine N] [--seed S] [--threads T] [--json]
//
// The configuration is the packaged "Slot1Data.plist" with "SpecialWinData.plist" and
// "MatchModeData.plist" beside it (the installed resources, or the build tree's);
// --config names another level-data file. --machine N plays machine N's own maths in
// normal play (Slot<N>Data.plist among the installed machine files, or the source
// tree's assets/machines, or the folder --machines names), as the game does when the
// machine's package carries it; without --machine the shared configuration is played.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "Classes/slot/rules/FirstDropOdds.h"
#include "Classes/slot/rules/MachineConfig.h"
#include "Classes/slot/rules/SlotRules.h"
#include "tools/slotsim/ExactReport.h"
#include "tools/slotsim/GridEvalCommand.h"
#include "tools/slotsim/MachineFiles.h"
#include "tools/slotsim/ParSheet.h"
#include "tools/slotsim/SimulationReport.h"
#include "tools/slotsim/Simulator.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: slotsim eval [--config FILE] [--machine N] [--lucky]\n"
                 "       slotsim simulate --spins N [--seed S] [--threads T] [--bet-index I] [--lucky]\n"
                 "                        [--json] [--plot FILE.svg] [--config FILE] [--machine N]\n"
                 "       slotsim exact [--machine N] [--json] [--config FILE]\n"
                 "       slotsim par --spins N --out DIR [--machine N] [--seed S] [--threads T] [--json]\n"
                 "       (--machines DIR: where machine maths files are, default the installed or source ones)\n");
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
    std::string commandLine;
    std::string config;
    std::string machines;  // empty: found beside the program
    std::optional<unsigned long long> spins, seed, threads, betIndex, machine;
    bool lucky = false;
    bool json = false;
    std::string plot;
    std::string out;
};

bool parse(int argc, char** argv, Arguments& args) {
    if (argc < 2) return false;
    args.command = argv[1];
    args.commandLine = "slotsim";
    for (int i = 1; i < argc; ++i) args.commandLine += std::string(" ") + argv[i];
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        auto text = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        auto number = [&](std::optional<unsigned long long>& into) {
            into = i + 1 < argc ? parseCount(argv[++i]) : std::nullopt;
            if (!into) std::fprintf(stderr, "slotsim: %s needs a whole number\n", option.c_str());
            return into.has_value();
        };
        bool ok = true;
        if (option == "--config") {
            ok = text(args.config);
        } else if (option == "--plot") {
            ok = text(args.plot);
        } else if (option == "--out") {
            ok = text(args.out);
        } else if (option == "--machines") {
            ok = text(args.machines);
        } else if (option == "--lucky") {
            args.lucky = true;
        } else if (option == "--json") {
            args.json = true;
        } else if (option == "--spins") {
            ok = number(args.spins);
        } else if (option == "--seed") {
            ok = number(args.seed);
        } else if (option == "--threads") {
            ok = number(args.threads);
        } else if (option == "--bet-index") {
            ok = number(args.betIndex);
        } else if (option == "--machine") {
            ok = number(args.machine);
        } else {
            std::fprintf(stderr, "slotsim: unknown option %s\n", option.c_str());
            ok = false;
        }
        if (!ok) return false;
    }
    return true;
}

PlayType playTypeOf(const Arguments& args) {
    return args.lucky ? PlayTypeLuckyMode : PlayTypeNormal;
}

// The configuration the arguments name; false (with a message) when it cannot be played.
// The first of `relatives` (paths from this program's folder) that holds `probe`; empty,
// with a message naming `what` and the option that gives it, when none does.
std::string folderBesideProgram(std::initializer_list<const char*> relatives, const char* probe, const char* what,
                                const char* option) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::fprintf(stderr, "slotsim: cannot tell where the program lies (%s); give %s\n", error.message().c_str(),
                     option);
        return {};
    }
    for (const char* relative : relatives) {
        const std::filesystem::path folder = (program.parent_path() / relative).lexically_normal();
        if (std::filesystem::exists(folder / probe, error)) return folder.string();
    }
    std::fprintf(stderr, "slotsim: no %s beside %s; give %s\n", what, program.c_str(), option);
    return {};
}

// Where machine N's own maths and theme lie: --machines, else beside the program.
std::string machinesFolder(const Arguments& args) {
    if (!args.machines.empty()) return args.machines;
    const std::string probe = "Slot" + std::to_string(args.machine.value_or(1)) + ".theme";
    return folderBesideProgram({QUILL_SLOTSIM_INSTALLED_MACHINES, QUILL_SLOTSIM_BUILD_MACHINES}, probe.c_str(),
                               "machine files", "--machines DIR");
}

bool loadConfig(const Arguments& args, MachineConfig& config) {
    std::string packaged;
    if (args.config.empty()) {
        packaged = folderBesideProgram({QUILL_SLOTSIM_INSTALLED_CONFIG, QUILL_SLOTSIM_BUILD_CONFIG}, "Slot1Data.plist",
                                       "packaged configuration", "--config FILE");
        if (packaged.empty()) return false;
    }
    MachineFiles files = MachineFiles::locate(packaged, args.config);
    if (args.machine) {
        if (*args.machine < 1 || *args.machine > 999) {
            std::fprintf(stderr, "slotsim: --machine must be 1 to 999\n");
            return false;
        }
        const std::string folder = machinesFolder(args);
        if (folder.empty()) return false;
        files.machineFile = folder + "/Slot" + std::to_string(*args.machine) + "Data.plist";
    }
    return files.load(playTypeOf(args), config);
}

// The simulation the arguments ask for; nothing (with a message) when they do not fit.
std::optional<SimulationOptions> simulationOptions(const Arguments& args, const MachineConfig& config) {
    if (!args.spins || *args.spins == 0) {
        std::fprintf(stderr, "slotsim: %s needs --spins N with N above 0\n", args.command.c_str());
        return std::nullopt;
    }
    SimulationOptions options;
    options.spins = *args.spins;
    options.seed = args.seed.value_or(1);
    const unsigned long long threads = args.threads.value_or(1);
    if (threads < 1 || threads > 1024) {
        std::fprintf(stderr, "slotsim: --threads must be 1 to 1024\n");
        return std::nullopt;
    }
    options.threads = static_cast<int>(threads);
    options.playType = playTypeOf(args);
    // The bet a new player starts with (machine level 0), or Lucky Mode's.
    options.betIndex = args.betIndex ? static_cast<size_t>(*args.betIndex)
                                     : SlotRules::startingBetIndex(0, options.playType, config.bets.size());
    if (options.betIndex >= config.bets.size()) {
        std::fprintf(stderr, "slotsim: --bet-index %zu outside the bet table of %zu entries\n", options.betIndex,
                     config.bets.size());
        return std::nullopt;
    }
    return options;
}

int runEval(const Arguments& args) {
    MachineConfig config;
    if (!loadConfig(args, config)) return 1;
    return GridEvalCommand::run(config, std::cin, std::cout);
}

int runSimulate(const Arguments& args) {
    MachineConfig config;
    if (!loadConfig(args, config)) return 1;
    const auto options = simulationOptions(args, config);
    if (!options) return 2;
    const SimulationStats stats = Simulator(config, *options).run();
    const SimulationReport report(stats, *options, config);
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

int runExact(const Arguments& args) {
    if (args.lucky) {
        std::fprintf(stderr, "slotsim: exact works out normal play\n");
        return 2;
    }
    MachineConfig config;
    if (!loadConfig(args, config)) return 1;
    const FirstDropFigures figures = FirstDropOdds::compute(config);
    const ExactReport report(figures, config);
    if (args.json) {
        report.writeJson(std::cout);
    } else {
        report.writeText(std::cout);
    }
    return 0;
}

int runPar(const Arguments& args) {
    if (args.lucky) {
        std::fprintf(stderr, "slotsim: a PAR sheet is of normal play\n");
        return 2;
    }
    if (args.out.empty()) {
        std::fprintf(stderr, "slotsim: par needs --out DIR\n");
        return 2;
    }
    MachineConfig config;
    if (!loadConfig(args, config)) return 1;
    const auto options = simulationOptions(args, config);
    if (!options) return 2;
    ParSheet::Machine machine;
    machine.number = args.machine ? static_cast<int>(*args.machine) : 0;
    if (args.machine)
        machine.title = ParSheet::titleFromTheme(machinesFolder(args) + "/Slot" + std::to_string(machine.number) + ".theme");
    const FirstDropFigures exact = FirstDropOdds::compute(config);
    const SimulationStats stats = Simulator(config, *options).run();
    const ParSheet sheet(machine, config, *options, exact, stats, args.commandLine);
    if (!sheet.write(args.out)) {
        std::fprintf(stderr, "slotsim: cannot write the sheet into %s\n", args.out.c_str());
        return 1;
    }
    if (args.json) {
        sheet.writeJson(std::cout);
    } else {
        std::cout << "wrote " << sheet.pagePath(args.out) << "\n";
    }
    return 0;
}

// The commands by name; a new mode adds one line here.
struct Command {
    const char* name;
    int (*run)(const Arguments&);
};
const Command kCommands[] = {
    {"eval", runEval},
    {"simulate", runSimulate},
    {"exact", runExact},
    {"par", runPar},
};

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (!parse(argc, argv, args)) return usage();
    for (const Command& command : kCommands)
        if (args.command == command.name) return command.run(args);
    return usage();
}
