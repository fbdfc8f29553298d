/*
 * Holds the shop's packs in two constant tables and answers lookups by position or by identifier.
 * An identifier search yields a position, which coinPack() or gemPack() turns into the pack. The
 * returned pointers refer to static data, so callers need not free them and may keep them. Offer
 * price texts are kept apart from the tables.
 */
#include "Classes/store/ProductCatalogue.h"

namespace {

// There is no pack ending "coins1": the identifiers skip it.
constexpr StorePack kCoinPacks[ProductCatalogue::kPacksPerFamily] = {
    {"com.velcaro.quillreels.coins6", 500000, "250000", "$99.99", "100%", "OffIcon.png", "CoinIcon6.png"},
    {"com.velcaro.quillreels.coins5", 180000, "100000", "$49.99", "80%", "OffIcon.png", "CoinIcon5.png"},
    {"com.velcaro.quillreels.coins4", 45000, "30000", "$19.99", "", "BestValue.png", "CoinIcon1.png"},
    {"com.velcaro.quillreels.coins3", 18200, "14000", "$9.99", "30%", "OffIcon.png", "CoinIcon4.png"},
    {"com.velcaro.quillreels.coins2", 7200, "6000", "$4.99", "20%", "OffIcon.png", "CoinIcon3.png"},
    {"com.velcaro.quillreels.coins0", 2200, "2000", "$1.99", "10%", "OffIcon.png", "CoinIcon2.png"},
};

// A row's position is its pack index, so reordering rows changes the index callers get. Amount,
// old amount and badge must agree: 130 gems plus 30% is 169. The last row grants its old amount,
// 10, and so has no badge.
constexpr StorePack kGemPacks[ProductCatalogue::kPacksPerFamily] = {
    {"com.velcaro.quillreels.gems6", 750, "500", "$49.99", "50%", "OffIcon.png", "GemIcon.png"},
    {"com.velcaro.quillreels.gems5", 350, "250", "$24.99", "40%", "OffIcon.png", "GemIcon.png"},
    {"com.velcaro.quillreels.gems4", 169, "130", "$12.99", "30%", "OffIcon.png", "GemIcon.png"},
    {"com.velcaro.quillreels.gems3", 84, "70", "$6.99", "20%", "OffIcon.png", "GemIcon.png"},
    {"com.velcaro.quillreels.gems2", 33, "30", "$2.99", "10%", "OffIcon.png", "GemIcon.png"},
    {"com.velcaro.quillreels.gems1", 10, "10", "$0.99", "", "", "GemIcon.png"},
};

// Compares whole strings, case included. A miss returns 6, one past the last row, which must not
// be used to index a table directly.
int indexIn(const StorePack (&packs)[ProductCatalogue::kPacksPerFamily], const std::string& productId) {
    for (int i = 0; i < ProductCatalogue::kPacksPerFamily; ++i)
        if (productId == packs[i].productId) return i;
    return ProductCatalogue::kPacksPerFamily;
}

}  // namespace

// The range test also catches the search's miss value, so coinPack(coinIndexOf(id)) is nullptr for
// an unknown identifier.
const StorePack* ProductCatalogue::coinPack(int index) {
    return index >= 0 && index < kPacksPerFamily ? &kCoinPacks[index] : nullptr;
}

const StorePack* ProductCatalogue::gemPack(int index) {
    return index >= 0 && index < kPacksPerFamily ? &kGemPacks[index] : nullptr;
}

BuyCoinsType ProductCatalogue::coinIndexOf(const std::string& productId) {
    return static_cast<BuyCoinsType>(indexIn(kCoinPacks, productId));
}

BuyGemsType ProductCatalogue::gemIndexOf(const std::string& productId) {
    return static_cast<BuyGemsType>(indexIn(kGemPacks, productId));
}

// The number is not checked: 3 gives an identifier ending in "newPromotion3", and 9 would give one
// that names no promotion.
std::string ProductCatalogue::newPromotionId(int n) {
    return "com.velcaro.quillreels.newPromotion" + std::to_string(n);
}

const char* ProductCatalogue::offerPrice(const std::string& productId) {
    // Priced below the packs of the same coins: the starter pack's 7200 coins cost $4.99
    // in the shop, 60000 about $24.99, 750000 far more than the largest pack.
    if (productId == kNewbiePack) return "$1.99";
    if (productId == kPromotion1) return "$9.99";
    if (productId == kPromotion2) return "$49.99";
    // Empty rather than null, because the offer layer reads the first character without testing
    // the pointer.
    return "";
}
