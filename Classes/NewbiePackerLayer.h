#pragma once
// The starter pack offer. Its grant lives here so a purchase report can be honoured
// on any screen, whether or not the offer is showing.
class NewbiePackerLayer {
public:
    // 7200 coins and 50 gems; marks the pack as bought, refreshes the balances, saves.
    static void rewardUser4NewbiePack();
};
