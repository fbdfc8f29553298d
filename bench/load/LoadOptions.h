#pragma once
// The command-line flags both server benchmarks take:
//
//   --seconds S  --clients N  --client-threads T  --server-threads L  --sync full|normal
//
// read from the front of the command line; the flags they do not know (the
// benchmark library's, a benchmark's own) are left for their owners.
#include "server/SqliteTournamentStore.h"

namespace loadtest {

struct LoadOptions {
    double seconds = 5;
    int clients = 200;
    int clientThreads = 8;
    int serverLoops = 0;  // 0: one event loop a core
    quillserver::SqliteTournamentStore::Durability durability = quillserver::SqliteTournamentStore::Durability::Full;

    // Reads the flag at argv[i], and its value (moving `i` past it); false, leaving
    // `i` alone, for a flag that is not one of these.
    bool read(int argc, char** argv, int& i);
};

}  // namespace loadtest
