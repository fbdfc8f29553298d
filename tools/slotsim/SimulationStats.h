#pragma once
// What a simulation counts. A "play" is one paid spin together with every free spin
// it grants (and they grant in turn); returns are measured per play, in total bets.
// Trigger rates are per spin cycle, paid and free alike.
#include <array>
#include <cstdint>

#include "Classes/slot/rules/SpinCycle.h"

struct SimulationStats {
    static constexpr int kDepthBuckets = 9;  // cascade steps 0 to 7, then 8 or more
    static constexpr int kBands = 11;
    // Upper edges of the win bands in total bets; band 0 is "no win", the last is open.
    static constexpr std::array<double, kBands - 1> kBandEdges{0, 0.5, 1, 2, 3, 5, 10, 25, 50, 100};
    static const char* bandName(int band);

    uint64_t plays = 0;
    uint64_t cycles = 0;
    uint64_t freeSpinsPlayed = 0;
    double paidCycleWin = 0;  // in total bets: line wins of the paid spins' own cycles
    double freeSpinWin = 0;   // in total bets: line wins of the free spins
    double sumReturn = 0;     // per play, in total bets
    double sumReturnSquared = 0;
    uint64_t hits = 0;        // plays that returned anything
    uint64_t bigWins = 0;     // plays that returned more than 3 total bets
    std::array<uint64_t, kDepthBuckets> cascadeDepth{};
    uint64_t freeSpinTriggers = 0;
    uint64_t bonusTriggers = 0;
    std::array<uint64_t, 4> specialWins{};  // by SpecialWinType
    uint64_t fiveInARow = 0;
    uint64_t cascadeCuts = 0;
    std::array<uint64_t, kBands> winBands{};
    double seconds = 0;

    // Counts one cycle; its line win, in bet-per-line units, goes to the play total.
    void addCycle(const SpinCycleOutcome& cycle, bool isFree, double winInTotalBets);
    void addPlay(double returnInTotalBets);
    void merge(const SimulationStats& other);

    double rtp() const { return plays ? sumReturn / static_cast<double>(plays) : 0; }
    double standardDeviation() const;
    // Half the width of the 99 % confidence interval of the return to player.
    double rtpConfidence99() const;
    static int bandOf(double returnInTotalBets);
};
