#pragma once
// The starter pack offer: shown on the way back to the lobby during the first five
// days after installation until it is bought. Its countdown shows the rest of those
// five days each time it is shown and pauses when it is left. The grant lives here too,
// so a purchase report is honoured on any screen, whether or not the offer is showing.
#include "Classes/store/OfferLayer.h"

class NewbiePackerLayer : public OfferLayer {
public:
    static constexpr int kOfferSeconds = 432000;

    // nullptr when its pictures are missing.
    static NewbiePackerLayer* make();
    const char* getTypeName() const override { return "NewbiePackerLayer"; }

    void popup(engine::Node* parent, int z) override;
    void onExit() override;
    std::string productId() const override;

    // 7200 coins and 50 gems; marks the pack as bought, refreshes the balances, saves.
    static void rewardUser4NewbiePack();

private:
    NewbiePackerLayer() = default;
};
