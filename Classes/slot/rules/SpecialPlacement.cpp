/*
 * Decides with one percent draw which special symbol, if any, goes on the grid, by comparing it
 * with running sums of the four opening chances. The chosen branch then makes its own further
 * draws, so their number and order depend on the kind; moving one changes what the same random
 * sequence yields afterwards.
 */
#include "Classes/slot/rules/SpecialPlacement.h"

namespace {

void pickCell(RandomSource& random, PlacementDecision& decision, int symbolID) {
    decision.placed = true;
    decision.symbolID = symbolID;
    // The reel is drawn before the row; swapping the two would change the cell a seed gives.
    decision.reel = static_cast<int>(random.below(5));
    decision.row = static_cast<int>(random.below(3));
}

}  // namespace

int SpecialPlacement::chestPrizeBand(const SpecialWinConfig& config, int m) {
    int sum = 0;
    for (int i = 0; i < 6; ++i) {
        sum += config.chestNormalProbability[i];
        if (m < sum) return i;
    }
    return 6;
}

PlacementDecision SpecialPlacement::decide(RandomSource& random, const SpecialWinConfig& config,
                                           const PlacementContext& context) {
    PlacementDecision decision;
    const int p = static_cast<int>(random.percent());
    // Chances of 10, 20, 5 and 5 give the limits 10, 30, 35 and 40: a draw of 30 picks the puzzle
    // piece, and 40 or more places nothing.
    const int chest = config.chestOpenProbability;
    const int star = chest + config.expOpenProbability;
    const int piece = star + config.puzzleOpenProbability;
    const int diamond = piece + config.bonusOpenProbability;

    if (p < chest) {
        pickCell(random, decision, SymbolID::Chest);
        // Drawn for every chest, even when the level or the collection already rules out an item,
        // so the draw count up to here does not vary.
        const int q = static_cast<int>(random.percent());
        // Collection items come only from a machine at its top level, while its
        // current collection is still incomplete.
        if (context.machineLevel == 5 && context.collectionHeld < context.collectionNeeded &&
            q < config.chestPropProbability) {
            decision.chestWinType = ChestWinItem;
        } else {
            decision.chestWinType = ChestWinCoins;
            const int band = chestPrizeBand(config, static_cast<int>(random.percent()));
            decision.chestWinCoinsReward = config.chestNormalReward[band];
        }
    } else if (p < star) {
        pickCell(random, decision, SymbolID::ExpStar);
    } else if (p < piece) {
        // The second chance is drawn before the cell, so a miss takes no cell draws and leaves
        // `placed` false.
        if (static_cast<int>(random.percent()) < context.puzzleProbability) pickCell(random, decision, SymbolID::Puzzle);
    } else if (p < diamond) {
        if (static_cast<int>(random.percent()) < context.bonusProbability) pickCell(random, decision, SymbolID::Diamond);
    }
    return decision;
}
