#include "tools/slotsim/SimulationStats.h"

#include <algorithm>
#include <cmath>

const char* SimulationStats::bandName(int band) {
    static const char* const names[kBands] = {"0",      "0-0.5x", "0.5-1x", "1-2x",    "2-3x",   "3-5x",
                                              "5-10x",  "10-25x", "25-50x", "50-100x", ">100x"};
    return band >= 0 && band < kBands ? names[band] : "?";
}

int SimulationStats::bandOf(double r) {
    if (r <= 0) return 0;
    for (int band = 1; band < kBands - 1; ++band)
        if (r <= kBandEdges[band]) return band;
    return kBands - 1;
}

void SimulationStats::addCycle(const SpinCycleOutcome& cycle, bool isFree, double winInTotalBets) {
    ++cycles;
    if (isFree) {
        ++freeSpinsPlayed;
        freeSpinWin += winInTotalBets;
    } else {
        paidCycleWin += winInTotalBets;
    }
    ++cascadeDepth[std::min(cycle.coinSteps, kDepthBuckets - 1)];
    if (cycle.freeSpinsGranted > 0) ++freeSpinTriggers;
    if (cycle.bonus) ++bonusTriggers;
    if (cycle.special) ++specialWins[cycle.specialWinType];
    if (cycle.fiveInARow) ++fiveInARow;
    if (cycle.cascadeCut) ++cascadeCuts;
}

void SimulationStats::addPlay(double r) {
    ++plays;
    sumReturn += r;
    sumReturnSquared += r * r;
    if (r > 0) ++hits;
    if (r > 3) ++bigWins;
    ++winBands[bandOf(r)];
}

void SimulationStats::merge(const SimulationStats& o) {
    plays += o.plays;
    cycles += o.cycles;
    freeSpinsPlayed += o.freeSpinsPlayed;
    paidCycleWin += o.paidCycleWin;
    freeSpinWin += o.freeSpinWin;
    sumReturn += o.sumReturn;
    sumReturnSquared += o.sumReturnSquared;
    hits += o.hits;
    bigWins += o.bigWins;
    for (int i = 0; i < kDepthBuckets; ++i) cascadeDepth[i] += o.cascadeDepth[i];
    freeSpinTriggers += o.freeSpinTriggers;
    bonusTriggers += o.bonusTriggers;
    for (size_t i = 0; i < specialWins.size(); ++i) specialWins[i] += o.specialWins[i];
    fiveInARow += o.fiveInARow;
    cascadeCuts += o.cascadeCuts;
    for (int i = 0; i < kBands; ++i) winBands[i] += o.winBands[i];
}

double SimulationStats::standardDeviation() const {
    if (plays < 2) return 0;
    const double n = static_cast<double>(plays);
    const double mean = sumReturn / n;
    const double variance = (sumReturnSquared - n * mean * mean) / (n - 1);
    return variance > 0 ? std::sqrt(variance) : 0;
}

double SimulationStats::rtpConfidence99() const {
    if (plays < 2) return 0;
    return 2.5758293035489 * standardDeviation() / std::sqrt(static_cast<double>(plays));
}
