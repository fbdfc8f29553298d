/*
 * Builds the shop pop-up with both pages laid over each other and switches between them by
 * visibility alone. Everything is created up front: the dialog, then its close button and tabs,
 * then the two pages of packs. The methods that show a page use the pages and tabs without
 * checking them, so they may run only after the build has succeeded. The scene graph under layer_
 * keeps the dialog, pages and tabs, while the shop itself holds the layer and the packs.
 */
#include "Classes/store/BuyLayer.h"

#include "Classes/ui/DialogMenu.h"
#include "Classes/ui/UtilityTools.h"
#include "bridge/StoreController.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"

// Shared by all shops, so building a second one does not announce the store again.
bool BuyLayer::isStoreOpened = false;

namespace {

constexpr engine::Color4B kBackdrop{0, 0, 0, 180};
constexpr float kTabScale = 0.8f;
constexpr float kTabRowFromTop = 56;
constexpr float kTabSpacing = 207;
// The column centres are 326 apart and a tile is 311 wide, which leaves a gap of 15.
constexpr float kColumnOffset = 163;  // from the dialog's centre to a column's centre
// Heights are measured from the bottom of the dialog, top row first. Rows are 120 apart and a tile
// is 92 high, which leaves 28 between them.
constexpr float kRowY[3] = {365, 245, 125};
// Cheapest first: the left column holds packs 5, 4, 3 from the top, the right 2, 1, 0.
constexpr int kLeftColumn[3] = {5, 4, 3};
// The two columns together must name each index from 0 to 5 once, because the index is also the
// slot in the item arrays. A repeated index would replace one pack and leave another slot empty.
constexpr int kRightColumn[3] = {2, 1, 0};
constexpr engine::Color3B kTabNotChosen{149, 149, 149};

void pressSound() {
    engine::AudioEngine::shared().playEffect("button.wav");
}

}  // namespace

void BuyLayer::openStoreOnce() {
    if (isStoreOpened) return;
    // Set before the call, so a nested call made while the host is being told would not send the
    // message twice.
    isStoreOpened = true;
    StoreController::storeOpening();
}

BuyLayer* BuyLayer::make() {
    auto* shop = new BuyLayer();
    if (!shop->buildUI()) {
        shop->release();
        return nullptr;
    }
    // The page is chosen and the host told only after a successful build. A failed shop therefore
    // sends nothing and leaves the flag for the next one.
    shop->showBuyCoinsLayer();
    openStoreOnce();
    shop->autorelease();
    return shop;
}

// Someone else may still hold the layer, and both its back key action and its buttons point at
// this shop. They are cleared here so that a surviving layer cannot call into a destroyed one.
BuyLayer::~BuyLayer() {
    if (!layer_) return;
    layer_->setBackKeyAction(nullptr);
    layer_->removeAllChildren(true);
    layer_->removeFromParent(true);
}

engine::MenuItem* BuyLayer::addButton(engine::Node* parent, const char* image, void (BuyLayer::*action)(engine::Ref*),
                                      const char* name, float x, float y, float scale) {
    DialogMenu* menu = UtilityTools::createDialogButton(image, image, this, action);
    if (!menu) return nullptr;
    menu->setPosition(x, y);
    parent->addChild(menu, 2);
    // The menu's first child is the pressable item. Name and scale are set on it, and selectTab
    // later enables and colours it, so this is what callers get; the pointer carries no ownership.
    engine::MenuItem* item = static_cast<engine::MenuItem*>(menu->getChildren().front().get());
    item->setName(name);
    item->setScale(scale);
    return item;
}

bool BuyLayer::buildUI() {
    layer_ = NoTouchLayer::create(kBackdrop);
    // The back key closes the shop as its close button does. The shop owns its layer and
    // clears this before letting it go.
    layer_->setBackKeyAction([this] { actionClose(nullptr); });
    engine::Sprite* dialog = engine::Sprite::createFromFrameOrFile("DialogBg.png");
    if (!dialog) {
        engine::log("BuyLayer::buildUI no DialogBg.png; the shop cannot be shown");
        return false;
    }
    // Must be set before the pages are built, since buildPage takes its size from the dialog and
    // adds the page to it.
    dialog_ = dialog;
    const engine::Size win = engine::Director::shared().getWinSize();
    dialog->setName("buyDialog");
    dialog->setPosition(win.width / 2, win.height / 2);
    layer_->addChild(dialog);
    const float w = dialog->getContentSize().width, h = dialog->getContentSize().height;

    // Close sits on the top right corner, a little inside so all of it can be pressed.
    if (!addButton(dialog, "Close.png", &BuyLayer::actionClose, "buyClose", w - 16, h - 16, 1)) return false;
    // The three tabs are centred on the dialog: at a width of 700 they stand at x 143, 350 and
    // 557.
    const float tabY = h - kTabRowFromTop;
    coinsTab_ = addButton(dialog, "BuyCoinButton.png", &BuyLayer::actionBuyCoins, "buyCoinsTab", w / 2 - kTabSpacing,
                          tabY, kTabScale);
    gemsTab_ = addButton(dialog, "BuyGemButton.png", &BuyLayer::actionBuyGems, "buyGemsTab", w / 2, tabY, kTabScale);
    freeCoins_ = addButton(dialog, "FreeCoinsButton.png", &BuyLayer::actionFreeCoins, "buyFreeCoins",
                           w / 2 + kTabSpacing, tabY, kTabScale);
    if (!coinsTab_ || !gemsTab_ || !freeCoins_) return false;

    coinsPage_ = buildPage(BuyTypeCoins, "buyCoinsPage");
    gemsPage_ = buildPage(BuyTypeGems, "buyGemsPage");
    return coinsPage_ && gemsPage_;
}

engine::Node* BuyLayer::buildPage(BuyType buyType, const char* name) {
    engine::Node* page = engine::Node::create();
    page->setName(name);
    // With the dialog's size and no offset of its own, the page lets tiles be placed in dialog
    // coordinates.
    page->setContentSize(dialog_->getContentSize());
    dialog_->addChild(page, 1);
    const float centreX = dialog_->getContentSize().width / 2;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column) {
            // Row 0 gives pack 5 on the left and pack 2 on the right. In a dialog 700 wide their
            // centres are at x 187 and 513, both at y 365.
            const int index = column == 0 ? kLeftColumn[row] : kRightColumn[row];
            BuyItem* item = buyType == BuyTypeGems
                                ? BuyItem::create(buyType, BuyCoinsNone, static_cast<BuyGemsType>(index), this)
                                : BuyItem::create(buyType, static_cast<BuyCoinsType>(index), BuyGemsNone, this);
            // One pack that cannot be built fails the whole shop; make then releases it along with
            // the pages made so far.
            if (!item) return nullptr;
            (buyType == BuyTypeGems ? gemItems_ : coinItems_)[index] = item;
            item->getSprite()->setPosition(centreX + (column == 0 ? -kColumnOffset : kColumnOffset), kRowY[row]);
            page->addChild(item->getSprite());
        }
    }
    return page;
}

BuyItem* BuyLayer::getItem(BuyType buyType, int index) const {
    // Also turns away 6, the "none" index, which would lie just past the end of the arrays.
    if (index < 0 || index >= 6) return nullptr;
    return (buyType == BuyTypeGems ? gemItems_ : coinItems_)[index].get();
}

// The chosen tab cannot be pressed again and shows as selected; the other is dimmed.
void BuyLayer::selectTab(engine::MenuItem* chosen, engine::MenuItem* other) {
    chosen->setEnabled(false);
    chosen->selected();
    chosen->setColor(engine::Color3B::white());
    other->setEnabled(true);
    other->unselected();
    other->setColor(kTabNotChosen);
}

// The free-coins tab stays on both pages: a row of tabs that loses one on a page
// reads as a fault, and free coins are as welcome to a player shopping for gems.
void BuyLayer::showBuyCoinsLayer() {
    showingCoins_ = true;
    coinsPage_->setVisible(true);
    gemsPage_->setVisible(false);
    selectTab(coinsTab_, gemsTab_);
    freeCoins_->setVisible(true);
}

void BuyLayer::showBuyGemsLayer() {
    showingCoins_ = false;
    gemsPage_->setVisible(true);
    coinsPage_->setVisible(false);
    selectTab(gemsTab_, coinsTab_);
    freeCoins_->setVisible(true);
}

void BuyLayer::actionClose(engine::Ref*) {
    pressSound();
    // The layer survives its removal because layer_ still holds it, with its pages and chosen tab
    // as they were.
    layer_->removeFromParent(true);
}

void BuyLayer::actionBuyCoins(engine::Ref*) {
    pressSound();
    showBuyCoinsLayer();
}

void BuyLayer::actionBuyGems(engine::Ref*) {
    pressSound();
    showBuyGemsLayer();
}

void BuyLayer::actionFreeCoins(engine::Ref*) {
    pressSound();
    // Only passes the request to the host; no coins are granted here.
    StoreController::getTapjoyFreeCash();
}
