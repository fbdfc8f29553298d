/*
 * Stateless arithmetic on the caller's numbers: bet table positions, booster factors and costs,
 * shower sizes and the diamond's chance and pool. Both level-based bet indexes pass through one
 * clamp, so they stay inside a table of any length but zero.
 */
#include "Classes/slot/rules/SlotRules.h"

#include <algorithm>

namespace {

size_t clampIndex(long long index, size_t betCount) {
    // With an empty table the upper bound would be -1, below the lower one, which std::clamp does
    // not allow. The 0 returned then is no valid entry.
    if (betCount == 0) return 0;
    return static_cast<size_t>(std::clamp<long long>(index, 0, static_cast<long long>(betCount) - 1));
}

}  // namespace

// Indexes past a short bet table stay on its last entry rather than reading beyond it.
size_t SlotRules::startingBetIndex(int machineLevel, PlayType playType, size_t betCount) {
    if (playType == PlayTypeLuckyMode) return clampIndex(static_cast<long long>(betCount) - 1, betCount);
    // Integer division drops the half: levels 1 and 2 both give 3, level 3 gives 4. In a table of
    // three entries a 3 is lowered to 2.
    return clampIndex((machineLevel + 5) / 2, betCount);
}

size_t SlotRules::maxBetIndex(int machineLevel, PlayType playType, size_t betCount) {
    if (playType == PlayTypeLuckyMode) return clampIndex(static_cast<long long>(betCount) - 1, betCount);
    return clampIndex(machineLevel + 4, betCount);
}

size_t SlotRules::nextBetIndex(size_t index, size_t betCount) {
    if (betCount == 0) return 0;
    // An index already past the end also goes back to 0.
    return index + 1 >= betCount ? 0 : index + 1;
}

double SlotRules::boosterMultiple(BoosterType type) {
    switch (type) {
        case BoosterX2: return 2.0;
        case BoosterX3: return 3.0;
        case BoosterX5: return 5.0;
        case BoosterX10: return 10.0;
        default: return 1.0;
    }
}

int SlotRules::boosterGemCost(BoosterType type) {
    switch (type) {
        case BoosterX2: return 2;
        case BoosterX3: return 3;
        case BoosterX5: return 5;
        case BoosterX10: return 10;
        default: return 0;
    }
}

int SlotRules::coinShowerCount(double ratio) {
    // The bounds are inclusive: 1.5 still gives 6 and exactly 3 gives 10, meeting isBigWin, which
    // starts just above 3.
    if (ratio <= 0.5) return 3;
    if (ratio <= 1.5) return 6;
    if (ratio <= 3) return 10;
    return 0;
}

int SlotRules::bonusProbability(const SpecialWinConfig& config, int numOfDiamond, double userBetInDiamondBonus) {
    if (numOfDiamond <= 0) return config.diamond1;
    if (numOfDiamond == 1) return config.diamond2;
    const long long bet = static_cast<long long>(userBetInDiamondBonus);
    // From two diamonds on, the chance is 2 plus one for each full 10000 bet, capped at 16: 35000
    // gives 3 + 2 = 5.
    return static_cast<int>(std::min<long long>(bet / 10000, 14)) + 2;
}

double SlotRules::bonusCoins(const SpecialWinConfig& config, double userBetInDiamondBonus) {
    const double base = config.initBonus;
    const double bet = static_cast<double>(static_cast<long long>(userBetInDiamondBonus));
    return bet > base ? base + bet : base;
}
