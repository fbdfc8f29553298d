/*
 * Matches one command-line flag per call and stores its value, raising numbers that are too small
 * to the least allowed.
 */
#include "bench/load/LoadOptions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace loadtest {

bool LoadOptions::read(int argc, char** argv, int& i) {
    // With nothing after the flag, the flag's own text is the value: a final `--seconds` reads as
    // 0 and becomes 1, and a final `--sync` means Full.
    auto value = [&] { return i + 1 < argc ? argv[++i] : argv[i]; };
    if (std::strcmp(argv[i], "--seconds") == 0) {
        seconds = std::max(1.0, std::atof(value()));
    } else if (std::strcmp(argv[i], "--clients") == 0) {
        clients = std::max(1, std::atoi(value()));
    } else if (std::strcmp(argv[i], "--client-threads") == 0) {
        clientThreads = std::max(1, std::atoi(value()));
    } else if (std::strcmp(argv[i], "--server-threads") == 0) {
        serverLoops = std::max(0, std::atoi(value()));
    } else if (std::strcmp(argv[i], "--sync") == 0) {
        durability = std::strcmp(value(), "normal") == 0 ? quillserver::SqliteTournamentStore::Durability::Normal
                                                         : quillserver::SqliteTournamentStore::Durability::Full;
    } else {
        return false;
    }
    return true;
}

}  // namespace loadtest
