#include "tools/slotsim/Simulator.h"

#include <array>
#include <chrono>
#include <thread>
#include <vector>

#include "Classes/slot/rules/SeededRandomSource.h"

namespace {

uint64_t scramble(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

// The generator steps its counter by the golden ratio; a start that was a multiple of
// that step would make seeds n and n + 1 draw the same numbers two draws apart. The
// start is scrambled instead, so every seed and stream begins somewhere unrelated.
uint64_t Simulator::streamSeed(uint64_t seed, int streamIndex) {
    return scramble(scramble(seed) + static_cast<uint64_t>(streamIndex) * 0xD1B54A32D192ED03ull + 1);
}

SimulationStats Simulator::runShare(uint64_t spins, int streamIndex) const {
    SimulationStats stats;
    SeededRandomSource random(streamSeed(options_.seed, streamIndex));
    SpinCycle cycle(config_, options_.playType);
    const double betPerLine = config_.bets[options_.betIndex];
    const double totalBet = betPerLine * config_.numOfLines;
    // The player is assumed to hold no diamond, and the map pieces count up over the
    // session as they would on one visit, starting again after a completed map.
    PlacementContext context;
    context.bonusProbability = config_.specialWin.diamond1;
    int piecesFound = 0;

    const PayTable::Award top = config_.payTable.topAward();
    const int topSymbol = top.count > 0 ? SymbolCode::idOf(top.code) : -1;

    SpinCycleOutcome out;
    for (uint64_t spin = 0; spin < spins; ++spin) {
        double playReturn = 0;
        std::array<double, SimulationStats::kParts> parts{};
        std::array<bool, SimulationStats::kFeatures> features{};
        int freeSpinsLeft = 0;
        int cyclesPlayed = 0;
        bool isFree = false;
        do {
            if (++cyclesPlayed > kMaxCyclesPerPlay) {
                ++stats.freeSpinChainsCut;
                break;
            }
            context.puzzleProbability = config_.specialWin.puzzlePatchProbability[piecesFound];
            cycle.play(random, context, out);
            const double win = out.winCoins * betPerLine / totalBet;
            playReturn += win;
            stats.addCycle(out, cycle.firstDrop(), isFree, win, topSymbol, top.count);
            if (isFree) {
                parts[SimulationStats::FreeSpinPart] += win;
            } else {
                const double firstDrop = cycle.firstDrop().winCoins * betPerLine / totalBet;
                parts[SimulationStats::FirstDropPart] += firstDrop;
                parts[SimulationStats::CascadePart] += win - firstDrop;
            }
            features[SimulationStats::FreeSpinsFeature] |= out.freeSpinsGranted > 0;
            features[SimulationStats::BonusFeature] |= out.bonus;
            if (out.special) features[SimulationStats::StarFeature + static_cast<int>(out.specialWinType)] = true;
            features[SimulationStats::FiveInARowFeature] |= out.fiveInARow;
            if (out.special && out.specialWinType == SpecialWinPuzzle) piecesFound = (piecesFound + 1) % 9;
            freeSpinsLeft += out.freeSpinsGranted;
            if (freeSpinsLeft == 0) break;
            --freeSpinsLeft;
            isFree = true;
        } while (true);
        stats.addPlay(playReturn, parts, features);
    }
    return stats;
}

SimulationStats Simulator::run() const {
    const auto start = std::chrono::steady_clock::now();
    const int threads = options_.threads < 1 ? 1 : options_.threads;
    std::vector<SimulationStats> shares(static_cast<size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        const uint64_t share = options_.spins / threads + (static_cast<uint64_t>(t) < options_.spins % threads ? 1 : 0);
        workers.emplace_back([this, &shares, share, t] { shares[static_cast<size_t>(t)] = runShare(share, t); });
    }
    for (auto& worker : workers) worker.join();
    // Merged in thread order, so the sums do not depend on which thread finished first.
    SimulationStats total;
    for (const auto& share : shares) total.merge(share);
    total.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return total;
}
