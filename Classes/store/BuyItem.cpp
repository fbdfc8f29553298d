/*
 * Turns one StorePack of the catalogue into a pressable shop tile, asks the store for that pack
 * when the tile is pressed, and grants a pack that has been bought. Creation looks the pack up and
 * builds the tile; a press hands only the product identifier to InAppPurchase. The reward comes
 * back separately through a static method that takes the family and index, so it needs no tile and
 * works when no shop exists. Each step finds the pack afresh in the catalogue rather than keeping
 * a pointer to it.
 */
#include "Classes/store/BuyItem.h"

#include <cstdlib>
#include <string>

#include "Classes/core/Game.h"
#include "Classes/store/InAppPurchase.h"
#include "Classes/store/ProductCatalogue.h"
#include "Classes/ui/DialogMenu.h"
#include "Classes/ui/EdgeLabelTTF.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr const char* kSmallFont = "Helvetica-Bold";
constexpr engine::Color3B kAmountColor{255, 222, 60};
constexpr engine::Color3B kOldAmountColor{210, 200, 230};
constexpr engine::Color3B kPriceColor{255, 255, 255};
constexpr float kIconHeight = 80;
constexpr float kBadgeScale = 0.62f;

// Only the index of the chosen family is read. The other one is ignored, so callers pass the
// "none" value for it.
const StorePack* packOf(BuyType buyType, BuyCoinsType coinsIndex, BuyGemsType gemsIndex) {
    return buyType == BuyTypeGems ? ProductCatalogue::gemPack(gemsIndex) : ProductCatalogue::coinPack(coinsIndex);
}

}  // namespace

BuyItem::BuyItem(BuyType buyType, BuyCoinsType coinsIndex, BuyGemsType gemsIndex, BuyLayer* owner)
    : buyType_(buyType), coinsIndex_(coinsIndex), gemsIndex_(gemsIndex), owner_(owner) {}

// The tile's button calls back into this item, so the tile must leave its page before the item is
// gone. tile_ is still null when buildUI failed before making it.
BuyItem::~BuyItem() {
    if (tile_) tile_->removeFromParent(true);
}

BuyItem* BuyItem::create(BuyType buyType, BuyCoinsType coinsIndex, BuyGemsType gemsIndex, BuyLayer* owner) {
    const StorePack* pack = packOf(buyType, coinsIndex, gemsIndex);
    if (!pack) {
        engine::log("BuyItem::create no pack for family %d, coins %d, gems %d", buyType, coinsIndex, gemsIndex);
        return nullptr;
    }
    // A half-built item is released at once, while a finished one is autoreleased. A caller that
    // wants to keep it must hold a reference, as BuyLayer does in its item arrays.
    auto* item = new BuyItem(buyType, coinsIndex, gemsIndex, owner);
    if (!item->buildUI(*pack)) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool BuyItem::buildUI(const StorePack& pack) {
    const bool gems = buyType_ == BuyTypeGems;
    const float w = kTileWidth, h = kTileHeight;
    // The button comes first because it is the only picture the tile cannot do without. A missing
    // icon, stroke or badge is simply left out.
    DialogMenu* button = UtilityTools::createDialogButton(gems ? "BuyGemBg.png" : "BuyCoinBg.png", this, &BuyItem::buy);
    if (!button) return false;
    tile_ = engine::Node::create();
    tile_->setContentSize({w, h});
    tile_->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(w / 2, h / 2);
    // The name goes on the pressable item inside the menu, not on the menu itself. Gem pack 2
    // becomes "buyGems2".
    button->getChildren().front()->setName(
        (gems ? "buyGems" : "buyCoins") +
        std::to_string(gems ? static_cast<int>(gemsIndex_) : static_cast<int>(coinsIndex_)));
    tile_->addChild(button);

    if (engine::Sprite* icon = engine::Sprite::createFromFrameOrFile(pack.icon)) {
        // Brings an icon of any size to 80 units high: a picture 160 high is scaled by 0.5, and
        // its width follows.
        icon->setScale(kIconHeight / icon->getContentSize().height);
        icon->setPosition(52, h / 2);
        tile_->addChild(icon, 1);
    }
    EdgeLabelTTF* amount = EdgeLabelTTF::create(std::to_string(pack.amount), "AardvarkBold", 34, kAmountColor, 0,
                                                engine::Color3B::black());
    amount->setName("amount");
    amount->setPosition(178, 62);
    tile_->addChild(amount, 1);

    // The struck-through amount shows what the pack would hold without its bonus; one
    // that is not smaller (the smallest gem pack has none) would strike out the same number.
    engine::Label* oldAmount = engine::Label::create(pack.oldAmount, kSmallFont, 24);
    oldAmount->setName("oldAmount");
    oldAmount->setColor(kOldAmountColor);
    oldAmount->setPosition(150, 24);
    // atoi stops at the first character that is not a digit, so oldAmount has to be plain digits:
    // "12,000" would count as 12. With "1000" against an amount of 1500 the old amount shows; with
    // equal numbers it stays hidden.
    const bool discounted = std::atoi(pack.oldAmount) < pack.amount;
    oldAmount->setVisible(discounted);
    tile_->addChild(oldAmount, 1);
    engine::Sprite* strike = discounted ? engine::Sprite::createFromFrameOrFile("Linethrough.png") : nullptr;
    if (strike) {
        strike->setName("oldAmountStrike");
        const float textWidth = oldAmount->getContentSize().width;
        // Stretches the stroke to overhang the text by 5 units on each side, or to 60 units when
        // the text has no measured width. For text 90 wide and a picture 50 wide the scale is 100
        // / 50 = 2.
        strike->setScaleX((textWidth > 0 ? textWidth + 10 : 60) / strike->getContentSize().width);
        strike->setScaleY(0.5f);
        strike->setPosition(150, 24);
        tile_->addChild(strike, 2);
    }

    engine::Label* price = engine::Label::create(pack.price, kSmallFont, 28);
    price->setName("price");
    price->setColor(kPriceColor);
    price->setPosition(248, 24);
    tile_->addChild(price, 1);

    // The badge: a percentage on "OffIcon.png", "BestValue.png" alone, or nothing.
    if (pack.badgeImage[0] != '\0') {
        // The text is a child of the badge, so it is placed in the badge picture's own coordinates
        // and shrinks with it: size 38 at scale 0.62 appears as about 23.6.
        if (engine::Sprite* badge = engine::Sprite::createFromFrameOrFile(pack.badgeImage)) {
            badge->setName("badge");
            badge->setScale(kBadgeScale);
            badge->setPosition(w - 18, h - 12);
            tile_->addChild(badge, 3);
            engine::Label* percent = engine::Label::create(pack.badge, kSmallFont, 38);
            percent->setName("badgeText");
            percent->setPosition(badge->getContentSize().width / 2, badge->getContentSize().height / 2);
            badge->addChild(percent);
        }
    }
    return true;
}

std::string BuyItem::productId() const {
    const StorePack* pack = packOf(buyType_, coinsIndex_, gemsIndex_);
    return pack ? pack->productId : std::string();
}

void BuyItem::buy(engine::Ref*) {
    engine::AudioEngine::shared().playEffect("button.wav");
    const std::string id = productId();
    // An item without a pack has an empty identifier, and no request is sent for it.
    if (id.empty()) return;
    InAppPurchase::sharedInAppPurchase()->buy(id);
}

void BuyItem::rewardUser4Purchase(BuyType buyType, BuyCoinsType coinsIndex, BuyGemsType gemsIndex) {
    Game* game = Game::sharedGame();
    User* user = game->getUser();
    if (!user) return;
    if (buyType == BuyTypeGems) {
        if (const StorePack* pack = ProductCatalogue::gemPack(gemsIndex)) {
            user->addGems(pack->amount);
            user->settotalBuyGems(user->gettotalBuyGems() + pack->amount);
        }
    } else if (const StorePack* pack = ProductCatalogue::coinPack(coinsIndex)) {
        user->earnCoins(pack->amount);
        user->setTotalBuyCoins(user->getTotalBuyCoins() + pack->amount);
    }
    game->save();
    game->refreshUserLabel();
}
