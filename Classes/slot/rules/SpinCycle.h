#pragma once
// One whole spin cycle by the machine's rules, without pictures or waits: draw the
// five reels, maybe paint a special symbol on a grid that wins nothing (normal play),
// evaluate, and while coin lines win, pay them, explode their runs, fill the gaps and
// evaluate again; then report the bonus line, the free spins or the special symbol.
// The balance simulator plays it; `Slot` runs the same steps through its reels.
//
// The reels here are flat: the grid itself holds the cells as symbol codes, each reel
// keeps its strip as codes and how far into its shuffled stack it has taken, and the
// stacks are read through their exchanges (`ShuffledStacks`); nothing is allocated
// once the cycle is built.
#include <array>
#include <vector>

#include "Classes/slot/rules/GridEvaluation.h"
#include "Classes/slot/rules/MachineConfig.h"
#include "Classes/slot/rules/RandomSource.h"
#include "Classes/slot/rules/ShuffledStacks.h"
#include "Classes/slot/rules/SpecialPlacement.h"
#include "Classes/slot/rules/SymbolGrid.h"

struct SpinCycleOutcome {
    double winCoins = 0;   // all cascade steps, in units of the bet per line
    int coinSteps = 0;     // cascade steps that paid
    bool fiveInARow = false;
    bool specialPlaced = false;
    PlacementDecision placement;
    SlotWinType endWinType = SlotWinNone;  // verdict of the last grid
    bool bonus = false;
    int bonusCount = 0;
    bool scatter = false;
    int numOfScatter = 0;
    int freeSpinsGranted = 0;
    bool special = false;
    SpecialWinType specialWinType = SpecialWinChest;
    bool cascadeCut = false;  // stopped at the step limit (a configuration where every grid wins)
};

class SpinCycle {
public:
    // Far beyond any real cascade; only a configuration where every grid wins reaches it.
    static constexpr int kMaxCascadeSteps = 10000;

    SpinCycle(const MachineConfig& config, PlayType playType);
    void play(RandomSource& random, const PlacementContext& context, SpinCycleOutcome& out);

    const SymbolGrid& grid() const { return grid_; }
    // The verdict on the last grid of the cycle.
    const GridEvaluation& evaluation() const { return *last_; }
    // The verdict on the first drop: the grid as drawn, before any special symbol or
    // cascade.
    const GridEvaluation& firstDrop() const { return firstDrop_; }

private:
    // Draws the five shuffles, as five reels would one after the other; reels of one
    // strip length draw them in one interleaved batch.
    void drawReels(RandomSource& random);
    // The next entry of a reel's stack; a used-up stack goes on with a fresh shuffle.
    uint8_t take(int reel, RandomSource& random);
    // Explodes the cells of the mask and closes every reel's gaps.
    void explodeAndFill(uint16_t cellMask, RandomSource& random);

    const MachineConfig& config_;
    PlayType playType_;
    std::array<std::vector<uint8_t>, MachineConfig::kReels> strips_;
    bool batched_ = false;
    ShuffledStacks batch_;
    std::array<ShuffledStacks, MachineConfig::kReels> own_;
    std::array<const ShuffledStacks*, MachineConfig::kReels> stack_{};
    std::array<int, MachineConfig::kReels> lane_{};
    std::array<size_t, MachineConfig::kReels> taken_{};
    SymbolGrid grid_;
    GridEvaluation firstDrop_, evaluation_;
    const GridEvaluation* last_ = &firstDrop_;
};
