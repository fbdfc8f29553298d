#pragma once
// What a simulation counts. A "play" is one paid spin together with every free spin
// it grants (and they grant in turn); returns are measured per play, in total bets.
// Trigger rates are per spin cycle, paid and free alike. The first drop of every spin
// cycle (the grid it lands before any cascade) is counted apart, to set beside its
// exact odds.
#include <array>
#include <cstdint>

#include "Classes/slot/rules/GridEvaluation.h"
#include "Classes/slot/rules/SpinCycle.h"
#include "Classes/slot/rules/SymbolCode.h"

// A sum and a sum of squares, for a mean and its 99 % confidence interval.
struct Moments {
    double sum = 0, sumSquared = 0;
    void add(double x) {
        sum += x;
        sumSquared += x * x;
    }
    void merge(const Moments& o) {
        sum += o.sum;
        sumSquared += o.sumSquared;
    }
    double mean(uint64_t n) const { return n ? sum / static_cast<double>(n) : 0; }
    double standardDeviation(uint64_t n) const;
    // Half the width of the 99 % confidence interval of the mean.
    double confidence99(uint64_t n) const;
};

struct SimulationStats {
    static constexpr int kDepthBuckets = 9;  // cascade steps 0 to 7, then 8 or more
    static constexpr int kBands = 11;
    // Upper edges of the win bands in total bets; band 0 is "no win", the last is open.
    static constexpr std::array<double, kBands - 1> kBandEdges{0, 0.5, 1, 2, 3, 5, 10, 25, 50, 100};
    static const char* bandName(int band);
    // The parts of a play's return.
    enum Part { FirstDropPart = 0, CascadePart = 1, FreeSpinPart = 2, kParts = 3 };
    // The features a play can see, for their "1 in N".
    enum Feature {
        FreeSpinsFeature = 0,
        BonusFeature,
        StarFeature,
        ChestFeature,
        PieceFeature,
        DiamondFeature,
        FiveInARowFeature,
        kFeatures
    };
    static const char* partName(int part);
    static const char* featureName(int feature);

    uint64_t plays = 0;
    uint64_t cycles = 0;
    uint64_t freeSpinsPlayed = 0;
    double paidCycleWin = 0;  // in total bets: line wins of the paid spins' own cycles
    double freeSpinWin = 0;   // in total bets: line wins of the free spins
    double sumReturn = 0;     // per play, in total bets
    double sumReturnSquared = 0;
    double sumReturnCubed = 0, sumReturnFourth = 0;
    double largestReturn = 0;
    uint64_t hits = 0;        // plays that returned anything
    uint64_t bigWins = 0;     // plays that returned more than 3 total bets
    std::array<uint64_t, kDepthBuckets> cascadeDepth{};
    uint64_t freeSpinTriggers = 0;
    uint64_t bonusTriggers = 0;
    std::array<uint64_t, 4> specialWins{};  // by SpecialWinType
    uint64_t fiveInARow = 0;
    uint64_t cascadeCuts = 0;
    uint64_t freeSpinChainsCut = 0;
    std::array<uint64_t, kBands> winBands{};
    double seconds = 0;

    // Per play, in total bets.
    std::array<Moments, kParts> parts{};
    std::array<uint64_t, kFeatures> playsWith{};

    // Per spin cycle's first drop, in units of the bet per line.
    Moments firstDrop;
    std::array<Moments, MachineConfig::kMaxLines> firstDropLine{};
    std::array<Moments, SymbolCode::kCount> firstDropSymbol{};
    uint64_t firstDropHits = 0;
    uint64_t firstDropTopAwards = 0;

    // Counts one cycle and its first drop (with the top award to look for: its symbol
    // id and run); its line win, in total bets, goes to the play being played.
    void addCycle(const SpinCycleOutcome& cycle, const GridEvaluation& firstDropGrid, bool isFree,
                  double winInTotalBets, int topSymbol, int topCount);
    // Ends a play: its return in total bets (added up cycle by cycle), the same split
    // into its parts, and the features it saw.
    void addPlay(double returnInTotalBets, const std::array<double, kParts>& returnParts,
                 const std::array<bool, kFeatures>& features);
    void merge(const SimulationStats& other);

    double rtp() const { return plays ? sumReturn / static_cast<double>(plays) : 0; }
    double standardDeviation() const;
    // Half the width of the 99 % confidence interval of the return to player.
    double rtpConfidence99() const;
    // Half the width of the 99 % confidence interval of the standard deviation (from
    // the fourth moment of the returns).
    double standardDeviationConfidence99() const;
    static int bandOf(double returnInTotalBets);
};
