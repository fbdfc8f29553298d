/*
 * Assembles an offer dialog, slides it in, and turns a press on it into a store request. A
 * subclass calls buildUI() once after construction, and that must succeed before popup(), because
 * the later methods use the background and labels without testing them. popup() and close() then
 * attach and detach the same object as often as needed. The subclass supplies the product through
 * productId(), which decides both the price shown and what is bought.
 */
#include "Classes/store/OfferLayer.h"

#include "Classes/store/BuyLayer.h"
#include "Classes/store/InAppPurchase.h"
#include "Classes/store/ProductCatalogue.h"
#include "Classes/ui/Click.h"
#include "Classes/ui/DialogMenu.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Sprite.h"

namespace {
constexpr engine::Color3B kPressedTint{149, 149, 149};
constexpr engine::Color3B kGold{255, 222, 60};
// The buy row, inside the frame under the offer's wording: the price on the left, the
// button on the right.
// The row fits between the wording's last line and the frame, the button a little smaller.
constexpr float kBuyRowY = 0.11f;
constexpr float kPriceX = 0.35f;
constexpr float kButtonX = 0.64f;
constexpr float kButtonScale = 0.8f;

// The JPEG is preferred and the PNG is the fallback; the result is null only when neither loads.
engine::Sprite* offerPicture() {
    engine::Sprite* picture = engine::Sprite::create("PromotionBg.jpg");
    return picture ? picture : engine::Sprite::create("PromotionBg.png");
}
}  // namespace

OfferLayer::OfferLayer() : NoTouchLayer({0, 0, 0, 100}) {}

// This body runs before the base class gives up the child nodes, so the clock drops the countdown
// label first.
OfferLayer::~OfferLayer() {
    if (clock_) clock_->releaseObject();
}

// Only a missing background makes this fail. A missing detail picture is logged and the offer is
// built without it, and a button that cannot be created is left out. It calls the virtual
// productId(), so it must run on a finished subclass object, not from this class's constructor.
bool OfferLayer::buildUI(const std::string& detailPicture) {
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    background_ = offerPicture();
    if (!background_) {
        engine::log("OfferLayer::buildUI no picture PromotionBg.jpg");
        return false;
    }
    background_->setName("offerBackground");
    background_->setPosition(visible.width / 2, visible.height / 2);
    const engine::Size size = background_->getContentSize();

    // The whole picture is a buy button too; it stays at the screen centre while the
    // picture slides in over it.
    engine::Sprite* normal = engine::Sprite::create();
    // Neither sprite has a picture of its own; taking the background's size gives the menu item a
    // press area as large as the picture.
    engine::Sprite* pressed = engine::Sprite::create();
    normal->setContentSize(size);
    pressed->setContentSize(size);
    pressed->setColor(kPressedTint);
    auto* area =
        engine::MenuItemImage::create(normal, pressed, nullptr, [this](engine::MenuItem* item) { actionBuy(item); });
    area->setName("offerBuyArea");
    DialogMenu* areaMenu = DialogMenu::create({area});
    // The item sits at its menu's origin and the menu at the screen centre, which is where the
    // picture comes to rest after its slide.
    area->setPosition(0, 0);
    areaMenu->setPosition(visible.width / 2, visible.height / 2);
    // Added first, so the buttons on the picture, registered after it, are asked first.
    addChild(areaMenu, 0);
    addChild(background_, 1);

    if (engine::Sprite* detail = engine::Sprite::createFromFrameOrFile(detailPicture)) {
        detail->setName("offerDetail");
        detail->setPosition(size.width / 2, size.height / 2);
        background_->addChild(detail, 1);
    } else {
        engine::log("OfferLayer::buildUI no picture %s", detailPicture.c_str());
    }

    countdown_ = engine::Label::create("00:00:00", "AardvarkBold", 26);
    countdown_->setName("offerCountdown");
    // Positions inside the picture are fractions of its size, so they follow the picture and not
    // the screen: on a picture 1000 wide the countdown is at x = 887. The caption uses the same
    // point, 28 units higher.
    countdown_->setPosition(size.width * 0.887f, size.height * 0.702f);
    background_->addChild(countdown_, 2);
    countdownCaption_ = engine::Label::create("ENDS IN", "Helvetica-Bold", 18);
    countdownCaption_->setName("offerCountdownCaption");
    countdownCaption_->setColor({230, 215, 255});
    countdownCaption_->setPosition(size.width * 0.887f, size.height * 0.702f + 28);
    background_->addChild(countdownCaption_, 2);
    // The label must exist before the clock is made on it. Both labels start hidden, and a
    // subclass that runs the clock shows them itself.
    clock_ = Click::makeWithLabel(countdown_, nullptr);
    showCountdown(false);

    // An identifier without a price text yields an empty string, and the offer then has no price
    // label.
    if (const char* price = ProductCatalogue::offerPrice(productId()); price[0] != '\0') {
        engine::Label* priceLabel = engine::Label::create(std::string("ONLY ") + price, "AardvarkBold", 40);
        priceLabel->setName("offerPrice");
        priceLabel->setColor(kGold);
        priceLabel->enableOutline({58, 22, 4, 255}, 3);
        priceLabel->setPosition(size.width * kPriceX, size.height * kBuyRowY);
        background_->addChild(priceLabel, 3);
    }

    if (DialogMenu* closeButton = UtilityTools::createDialogButton("Close.png", this, &OfferLayer::actionClose)) {
        // The helper returns a menu wrapped around the button, so the name goes to its first
        // child, the button itself.
        closeButton->getChildren().front()->setName("offerClose");
        closeButton->setPosition(size.width - 30, size.height - 30);
        background_->addChild(closeButton, 3);
    }
    if (DialogMenu* buyButton = UtilityTools::createDialogButton("GetCoinButton.png", this, &OfferLayer::actionBuy)) {
        buyButton->getChildren().front()->setName("offerBuy");
        buyButton->setPosition(size.width * kButtonX, size.height * kBuyRowY);
        buyButton->setScale(kButtonScale);
        background_->addChild(buyButton, 3);
    }
    return true;
}

// An offer that already has a parent is left alone, so a second call neither adds it twice nor
// restarts the slide.
void OfferLayer::popup(engine::Node* parent, int z) {
    if (!parent || getParent()) return;
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    parent->addChild(this, z);
    // close() detaches without clean-up, so a slide cut short could still be attached and would
    // compete with the new one.
    background_->stopAllActions();
    // On a screen 640 high the picture's centre starts at 960 and ends at 320.
    background_->setPosition(visible.width / 2, visible.height * 1.5f);
    background_->runAction(
        engine::EaseBackOut::create(engine::MoveTo::create(0.5f, {visible.width / 2, visible.height / 2})));
}

void OfferLayer::showCountdown(bool shown) {
    countdown_->setVisible(shown);
    countdownCaption_->setVisible(shown);
}

// Detaching gives up the parent's hold on the offer, so a caller that wants to show it again must
// keep a reference of its own.
void OfferLayer::close() {
    if (clock_) clock_->setPause(true);
    removeFromParent(false);
}

// The offer stays on screen after the request; nothing here closes it or grants anything.
void OfferLayer::buy() {
    BuyLayer::openStoreOnce();
    InAppPurchase::sharedInAppPurchase()->buy(productId());
}

void OfferLayer::releaseObject() {
    if (clock_) clock_->releaseObject();
}

// The sender is not read, which lets the back key pass nullptr.
void OfferLayer::actionClose(engine::Ref*) {
    engine::AudioEngine::shared().playEffect("button.wav");
    close();
}

// Going through the button's handler gives the back key the same click sound and the same way out.
bool OfferLayer::closeByBackKey() {
    actionClose(nullptr);
    return true;
}

void OfferLayer::actionBuy(engine::Ref*) {
    engine::AudioEngine::shared().playEffect("button.wav");
    buy();
}
