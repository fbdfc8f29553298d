#pragma once
// The chances and rewards of the special symbols ("SpecialWinData.plist") in plain
// numbers. Probabilities are whole percentages compared with a percent draw.
#include <array>

#include "engine/core/Value.h"

struct SpecialWinConfig {
    int chestOpenProbability = 0;
    int chestPropProbability = 0;
    // Bands of the seven coin prizes; the seventh entry is never consulted.
    std::array<int, 7> chestNormalProbability{};
    // The seven prizes, in units of the total bet.
    std::array<double, 7> chestNormalReward{};
    double chestFirstOpenReward = 0;
    int puzzleOpenProbability = 0;
    // Chance that a piece is really placed, by the pieces already found (0 to 8).
    std::array<int, 9> puzzlePatchProbability{};
    int expOpenProbability = 0;
    double expReward = 0;
    int bonusOpenProbability = 0;
    int diamond1 = 0;
    int diamond2 = 0;
    double initBonus = 0;

    void load(const engine::Dictionary* specialWinData);
};
