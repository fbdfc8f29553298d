#pragma once
// The store's products: the six coin packs and six gem packs the shop shows, with what
// each grants and the texts its tile displays, and the bundle and offer identifiers.
// Pack 0 is the largest of its family; the price the player pays is the store's, the
// price text is what the shop shows.
#include <string>

#include "Classes/store/BuyType.h"

struct StorePack {
    const char* productId;
    int amount;             // coins or gems granted
    const char* oldAmount;  // the smaller, struck-through amount
    const char* price;
    const char* badge;       // the bonus percentage; empty when the badge shows no text
    const char* badgeImage;  // "OffIcon.png", "BestValue.png", or empty when hidden
    const char* icon;
};

class ProductCatalogue {
public:
    static constexpr int kPacksPerFamily = 6;

    // nullptr outside 0-5.
    static const StorePack* coinPack(int index);
    static const StorePack* gemPack(int index);
    // The index of the pack with exactly this identifier, or 6.
    static BuyCoinsType coinIndexOf(const std::string& productId);
    static BuyGemsType gemIndexOf(const std::string& productId);

    static constexpr const char* kNewbiePack = "com.velcaro.quillreels.newbiepack";
    static constexpr const char* kPromotion1 = "com.velcaro.quillreels.promotion1";
    static constexpr const char* kPromotion2 = "com.velcaro.quillreels.promotion2";
    // The price text an offer's pop-up shows (the starter pack and the two promotions);
    // empty for any other identifier.
    static const char* offerPrice(const std::string& productId);
    // "com.velcaro.quillreels.newPromotion" followed by 1 to 6.
    static std::string newPromotionId(int n);
    // Offer-wall rewards: the prefix, then the amount in decimal digits.
    static constexpr const char* kFreeCashPrefix = "tapjoyfreecash_";
    static constexpr const char* kFreeGemsPrefix = "tapjoyfreegems_";
};
