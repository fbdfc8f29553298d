#pragma once
// Whether a freshly drawn grid that wins nothing gets a special symbol, which one,
// in which cell, and what a chest holds. Draw order is part of the rule (a seed
// replays the same spins): the kind, then the cell, then the kind's own draws.
#include "Classes/slot/rules/RandomSource.h"
#include "Classes/slot/rules/SlotEnums.h"
#include "Classes/slot/rules/SpecialWinConfig.h"

// What the profile and the piece board say at the time of the spin.
struct PlacementContext {
    int machineLevel = 0;
    int collectionHeld = 0;    // items of the machine's collection held
    int collectionNeeded = 0;  // items its current collection level needs
    int puzzleProbability = 0; // chance for the pieces found so far
    int bonusProbability = 0;  // the diamond's chance for the diamonds held
};

struct PlacementDecision {
    bool placed = false;
    int symbolID = 0;
    int reel = -1;  // 0 to 4
    int row = -1;   // 0 top to 2 bottom
    ChestWinType chestWinType = ChestWinCoins;
    double chestWinCoinsReward = 0;  // in units of the total bet
};

class SpecialPlacement {
public:
    static PlacementDecision decide(RandomSource& random, const SpecialWinConfig& config,
                                    const PlacementContext& context);
    // The coin band of a chest for a percent draw m: the first i with m below the sum
    // of bands 0..i, or the seventh prize once m reaches the sum of the first six.
    static int chestPrizeBand(const SpecialWinConfig& config, int m);
};
