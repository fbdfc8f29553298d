#pragma once
// The small rules of a machine that the spin controller and the simulator share:
// bet indexes, boosters, the coin shower, the big-win threshold, the diamond pool.
#include <cstddef>

#include "Classes/slot/rules/SlotEnums.h"
#include "Classes/slot/rules/SpecialWinConfig.h"

class SlotRules {
public:
    // Normal play starts at (machine level + 5) / 2; Lucky Mode at the last entry.
    static size_t startingBetIndex(int machineLevel, PlayType playType, size_t betCount);
    // Max Bet: machine level + 4 in normal play, the last entry in Lucky Mode.
    static size_t maxBetIndex(int machineLevel, PlayType playType, size_t betCount);
    // Bet: the next entry, back to the first after the last, whatever the level.
    static size_t nextBetIndex(size_t index, size_t betCount);

    static bool isMultiplyingBooster(BoosterType type) { return type >= BoosterX2 && type <= BoosterX10; }
    static double boosterMultiple(BoosterType type);
    static int boosterGemCost(BoosterType type);

    // Coins of the shower for a step win of `ratio` total bets; 0 above 3 (the banner shows).
    static int coinShowerCount(double ratio);
    // The banner shows only above three total bets.
    static bool isBigWin(double lastWin, double totalBet) { return totalBet > 0 && lastWin / totalBet > 3; }

    // The diamond's placement chance for the diamonds held and the bets since.
    static int bonusProbability(const SpecialWinConfig& config, int numOfDiamond, double userBetInDiamondBonus);
    // The diamond pool: the base amount, or the bets collected once they exceed it.
    static double bonusCoins(const SpecialWinConfig& config, double userBetInDiamondBonus);
};
