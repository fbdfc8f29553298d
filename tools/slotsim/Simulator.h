#pragma once
// Plays many spins with the machine's own rules on several threads. Each thread has
// its own random stream derived from the seed and its index, and its own share of the
// spins, so a seed and a thread count always give the same numbers.
#include <cstddef>
#include <cstdint>

#include "Classes/slot/rules/MachineConfig.h"
#include "tools/slotsim/SimulationStats.h"

struct SimulationOptions {
    uint64_t spins = 0;
    uint64_t seed = 1;
    int threads = 1;
    size_t betIndex = 0;
    PlayType playType = PlayTypeNormal;
};

class Simulator {
public:
    // A paid spin whose free spins go on this long is cut: only a machine whose free
    // spins grant more free spins than they use up gets there.
    static constexpr int kMaxCyclesPerPlay = 100000;

    Simulator(const MachineConfig& config, const SimulationOptions& options) : config_(config), options_(options) {}
    SimulationStats run() const;
    // One thread's share: `spins` paid spins on the stream of `streamIndex`.
    SimulationStats runShare(uint64_t spins, int streamIndex) const;

    static uint64_t streamSeed(uint64_t seed, int streamIndex);

private:
    const MachineConfig& config_;
    SimulationOptions options_;
};
