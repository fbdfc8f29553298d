#pragma once
// The two promotions offered on the way back to the lobby once the starter pack is
// bought or five days have passed. Their countdown is never started (it reads
// "00:00:00"). The grants live here so a purchase report is honoured on any screen.
#include "Classes/store/OfferLayer.h"

class PromotionsLayer : public OfferLayer {
public:
    // Promotion 1 or 2; nullptr for another number or when its pictures are missing.
    static PromotionsLayer* make(int n);
    const char* getTypeName() const override { return "PromotionsLayer"; }
    int getPromotionNumber() const { return number_; }
    std::string productId() const override;

    // 1: 60000 coins and 60 gems; 2: 750000 coins and 350 gems; then the game is saved.
    // Any other number grants nothing.
    static void rewardUser4Promotion(int n);

private:
    explicit PromotionsLayer(int n) : number_(n) {}
    int number_;
};
