/*
 * Builds one hidden panel on the slot screen and switches its buttons and text between a closed
 * chest and an opened one. A chest goes through prepare, showAt, then showCoinsWon or showItemWon,
 * showOK and finally hide; these steps reuse the nodes that init built and mostly change what is
 * visible. Button presses go straight to the handlers passed to make, and the panel does not
 * change itself on a press.
 */
#include "Classes/specials/ChestPanel.h"

#include <cstdio>

#include "Classes/ui/UtilityTools.h"
#include "engine/core/Log.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Menu.h"
#include "engine/scene/NineSliceSprite.h"

ChestPanel* ChestPanel::make(engine::Node* screen, Handlers handlers) {
    auto* panel = new ChestPanel();
    if (!panel->init(screen, std::move(handlers))) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

ChestPanel::~ChestPanel() {
    // The screen holds the panel node as a child, so it has to be taken off here. panel_ is still
    // null when init gave up for want of a screen.
    if (panel_) panel_->removeFromParent();
}

bool ChestPanel::init(engine::Node* screen, Handlers handlers) {
    using namespace engine;
    if (!screen) {
        log("ChestPanel::init no slot screen");
        return false;
    }
    NineSliceSprite* background = NineSliceSprite::create("DialogBg.png");
    if (background) {
        background->setPreferredSize(Size(kWidth, kHeight));
        panel_ = background;
    } else {
        log("ChestPanel::init no DialogBg.png; the panel has no background");
        // A plain node of the same size and with a centred anchor keeps the button positions and
        // showAt working without the picture.
        panel_ = Node::create();
        panel_->setContentSize(Size(kWidth, kHeight));
        panel_->setAnchorPoint(Vec2(0.5f, 0.5f));
    }
    panel_->setName("chestPanel");
    panel_->setScale(kScale);
    panel_->setVisible(false);

    cancel_ = addButton("Cancel.png", "chestCancel", 0.192f, 0.118f, std::move(handlers.cancel));
    // Open and the advert button share one place (0.814 * 714 = 581 across, 0.118 * 558 = 66 up),
    // so prepare must show exactly one of them.
    open_ = addButton("Open.png", "chestOpen", 0.814f, 0.118f, std::move(handlers.open));
    advert_ = addButton("rewardadtipswatch.png", "chestAdvert", 0.814f, 0.118f, std::move(handlers.advert));
    ok_ = addButton("OK.png", "chestOK", 0.5f, 0.1f, std::move(handlers.ok));
    setShown(advert_.get(), false);
    setShown(ok_.get(), false);

    text_ = ShadowLabelTTF::create(kOfferText, "AardvarkBold", 40, Size(kWidth, kHeight / 2), TextHAlignment::Center,
                                   TextVAlignment::Top, Color3B::white(), Vec2(2, 2), Color3B(0, 0, 0));
    text_->setName("chestText");
    text_->setPosition(0.5f * kWidth, 0.68f * kHeight);
    panel_->addChild(text_.get(), 1);
    million_ = Label::create("1,000,000", "AardvarkBold", 40);
    million_->setName("chestMillion");
    million_->setColor(Color3B(255, 255, 0));
    million_->setPosition(0.5f * kWidth, 0.88f * kHeight);
    panel_->addChild(million_.get(), 2);

    screen->addChild(panel_.get(), kDrawOrder);
    return true;
}

// The press callback keeps its own copy of the handler, and an empty handler makes the press do
// nothing. A missing picture gives nullptr, which is why setShown accepts null.
engine::Node* ChestPanel::addButton(const std::string& picture, const std::string& name, float fx, float fy,
                                    std::function<void()> onPress) {
    engine::Menu* button = UtilityTools::createButton(picture, [onPress](engine::MenuItem*) {
        if (onPress) onPress();
    });
    if (!button) {
        engine::log("ChestPanel::addButton no picture %s", picture.c_str());
        return nullptr;
    }
    // The name goes on the picture a finger presses; its menu is a screen-sized layer.
    button->setName(name + "Menu");
    if (!button->getChildren().empty()) button->getChildren().front()->setName(name);
    button->setPosition(fx * kWidth, fy * kHeight);
    panel_->addChild(button, 3);
    return button;
}

void ChestPanel::setShown(engine::Node* node, bool shown) {
    if (node) node->setVisible(shown);
}

void ChestPanel::prepare(bool advertOffered) {
    setShown(cancel_.get(), true);
    setShown(open_.get(), !advertOffered);
    setShown(advert_.get(), advertOffered);
    setShown(ok_.get(), false);
    text_->setString(kOfferText);
    million_->setVisible(true);
}

void ChestPanel::showAt(const engine::Vec2& centre, float delay) {
    using namespace engine;
    // A delay or fade left from an earlier call could show the panel at the wrong moment, so it is
    // stopped first.
    panel_->stopAllActions();
    panel_->setPosition(centre);
    panel_->setVisible(false);
    RefPtr<Node> panel(panel_);
    // The delayed step holds its own reference to the node. Opacity goes to 0 before the node
    // turns visible; the other way round it could appear at full strength before the fade.
    panel_->runAction(Sequence::create({DelayTime::create(delay), CallFunc::create([panel] {
                                            panel->setOpacity(0);
                                            panel->setVisible(true);
                                        }),
                                        FadeIn::create(0.5f)}));
}

void ChestPanel::hideClosedChestButtons() {
    setShown(cancel_.get(), false);
    setShown(open_.get(), false);
    setShown(advert_.get(), false);
    million_->setVisible(false);
}

void ChestPanel::showCoinsWon(int coins) {
    hideClosedChestButtons();
    // The longest int takes 11 characters, so the text needs at most 13 + 11 + 7 = 31 and its
    // terminator.
    char text[64];
    std::snprintf(text, sizeof text, "You have won %d coins!", coins);
    text_->setString(text);
}

void ChestPanel::showItemWon() {
    hideClosedChestButtons();
    text_->setString("You have won 1 collection item!");
}

// After prepare and a prize text the panel has no button at all until this call.
void ChestPanel::showOK() {
    setShown(ok_.get(), true);
}

void ChestPanel::hide() {
    hideClosedChestButtons();
    setShown(ok_.get(), false);
    // Without this, a showAt still waiting out its delay would bring the panel back after it was
    // hidden.
    panel_->stopAllActions();
    panel_->setVisible(false);
}

bool ChestPanel::isShown() const {
    return panel_->isVisible();
}
