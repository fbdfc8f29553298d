#pragma once
// slotsim luckybound: the run-win multiple of the tournament server's bound, worked
// out from the Lucky Mode configuration and the game's rules.
//
// A run's win divided by its bet is a bet-weighted average of the paid spins' own
// ratios, so it is never above the largest of them; the chance that a run passes a
// multiple M is at most (paid spins in a run) x P(one paid spin passes M). One paid
// spin's ratio is its cascade wins at the strongest booster (x10) plus the free
// spins it grants (which pay without a booster), times what the double-up makes of
// it; the simulator measures the first part over many paid spins, DoubleUpOdds gives
// the best chance of the second exactly. The multiple printed is the smallest M for
// which that chance is below the odds asked for (one in 10^7 runs).
//
//   slotsim luckybound [--spins N] [--seed S] [--threads T] [--shortest-spin SECONDS]
//                      [--odds P] [--config FILE]
#include "Classes/slot/rules/MachineConfig.h"

struct LuckyBoundOptions {
    unsigned long long spins = 10'000'000;
    unsigned long long seed = 1;
    int threads = 1;
    double shortestSpinSeconds = 2.4;
    double odds = 1e-7;
};

class LuckyBoundCommand {
public:
    // `config` is the Lucky Mode configuration; the exit status.
    static int run(const MachineConfig& config, const LuckyBoundOptions& options);
};
