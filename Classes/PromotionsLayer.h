#pragma once
// The two promotions offered on the way back to the lobby. Their grants live here so a
// purchase report is honoured on any screen.
class PromotionsLayer {
public:
    // 1: 60000 coins and 60 gems; 2: 750000 coins and 350 gems; then the game is saved.
    // Any other number grants nothing.
    static void rewardUser4Promotion(int n);
};
