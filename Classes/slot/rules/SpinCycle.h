#pragma once
// One whole spin cycle by the machine's rules, without pictures or waits: draw the
// five reels, maybe paint a special symbol on a grid that wins nothing (normal play),
// evaluate, and while coin lines win, pay them, explode their runs, fill the gaps and
// evaluate again; then report the bonus line, the free spins or the special symbol.
// The balance simulator plays it; `Slot` runs the same steps through its reels.
#include <array>

#include "Classes/slot/rules/GridEvaluation.h"
#include "Classes/slot/rules/MachineConfig.h"
#include "Classes/slot/rules/RandomSource.h"
#include "Classes/slot/rules/ReelColumn.h"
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
    const GridEvaluation& evaluation() const { return evaluation_; }
    ReelColumn& reel(int index) { return reels_[index]; }

    // The ids of the reels' cells as a grid (row 0 top).
    static void readGrid(const std::array<ReelColumn, MachineConfig::kReels>& reels, SymbolGrid& grid);
    // Empties the cells of a mask of grid cells on the reels.
    static void explodeCells(std::array<ReelColumn, MachineConfig::kReels>& reels, uint16_t cellMask);

private:
    const MachineConfig& config_;
    PlayType playType_;
    std::array<ReelColumn, MachineConfig::kReels> reels_;
    SymbolGrid grid_;
    GridEvaluation evaluation_;
};
