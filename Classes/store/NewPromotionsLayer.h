#pragma once
// The six newer promotions. Their grants live here so a purchase report is honoured
// on any screen.
class NewPromotionsLayer {
public:
    // 1: 4000 coins, 2: 15000 coins, 3: 40000 coins, 4: 1000 gems, 5: 3500 gems,
    // 6: 900000 coins; then the game is saved. Any other number grants nothing.
    static void rewardUser4Promotion(int n);
};
