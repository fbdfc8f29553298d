/*
 * Lays the cards out in a row inside a horizontal scroll view that snaps by one card width, and
 * keeps the arrows and the cards' visibility in step with its offset. The view and arrows are made
 * once, while the row is filled with fresh cards at each build. The offset is highest at the start
 * and falls as the row moves on; drags, arrow presses and jumps to a machine all act through it.
 * Download reports arrive by machine number and are passed to the matching card.
 */
#include "Classes/lobby/SlotScrollView.h"

#include <algorithm>
#include <cmath>

#include "Classes/core/GameDataManager.h"
#include "Classes/lobby/HomeLayer.h"
#include "Classes/lobby/SlotCard.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Sprite.h"

namespace {
constexpr float kCardWidth = SlotCard::kWidth;
constexpr float kCentreRise = 20;  // the card row sits a little above the middle
constexpr float kArrowWidth = 100;  // "Prev@2x.png" and "Next@2x.png"
// The smallest the arrows stand, and the room they keep from the screen's edge and the cards.
constexpr float kMinArrowScale = 0.7f;
constexpr float kArrowGap = 6;
// 100 x 0.7 + 2 x 6 = 82 on either side.
constexpr float kArrowRoom = kArrowWidth * kMinArrowScale + 2 * kArrowGap;
}  // namespace

SlotScrollView::SlotScrollView(HomeLayer* home) : home_(home) {}

// The view is also a child of the home layer and can outlive the carousel, so it must not keep a
// pointer to it.
SlotScrollView::~SlotScrollView() {
    if (view_) view_->setDelegate(nullptr);
}

SlotScrollView* SlotScrollView::make(HomeLayer* home) {
    auto* carousel = engine::autoreleased(new SlotScrollView(home));
    carousel->build();
    return carousel;
}

// A width of 1136 holds two whole cards; below 420 the answer is still one.
int SlotScrollView::wholeCards(float width) {
    return std::max(1, static_cast<int>(width / kCardWidth));
}

float SlotScrollView::windowWidth(float width) {
    return kCardWidth * static_cast<float>(wholeCards(width));
}

float SlotScrollView::windowScale(float width) {
    const float window = windowWidth(width);
    if ((width - window) / 2 >= kArrowRoom) return 1;
    return std::max(0.5f, (width - 2 * kArrowRoom) / window);
}

// Centres a row too short for the window: two cards in 1260 get a margin of 210. A longer row
// starts at the edge.
float SlotScrollView::leftMargin(int cards, float window) {
    return cards < wholeCards(window) ? (window - kCardWidth * static_cast<float>(cards)) / 2 : 0;
}

// With a window of 840 and no margin, offset 0 gives 0 and -420 gives 850 / 420 - 1, cut to 1. The
// added 10 lets an offset just short of a step, such as -419.6, count as having reached it.
int SlotScrollView::centreIndex(float offsetX, float window, float margin) {
    const float shifted = std::trunc(-offsetX);
    return static_cast<int>((window / 2 + shifted - margin + 10) / kCardWidth - 1);
}

engine::Node* SlotScrollView::getContainer() const {
    return view_ ? view_->getContainer() : nullptr;
}

void SlotScrollView::build() {
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    const float window = windowWidth(visible.width), H = visible.height;
    if (!view_) {
        view_ = engine::ScrollView::create({window, H});
        view_->setName("slotCarousel");
        // Drawn smaller where the arrows would otherwise cover the outer cards' edges,
        // about the card row's middle, so the row stays where the arrows point.
        const float scale = windowScale(visible.width);
        view_->setScale(scale);
        // At height 640 and scale 0.9 the row's middle is at 340 and the view is put at y 34; 34 +
        // 0.9 x 340 is 340 again.
        view_->setPosition((visible.width - window * scale) / 2, (H / 2 + kCentreRise) * (1 - scale));
        view_->setDirection(engine::ScrollDirection::Horizontal);
        view_->setSnapStep({kCardWidth, 0});
        view_->setDelegate(this);
        if (home_) home_->addChild(view_.get(), 2);
        buildArrows();
    }

    GameDataManager* registry = GameDataManager::sharedGameDataManager();
    auto* order = engine::Array::create();
    registry->genSlotOrder(order);
    const int n = static_cast<int>(order->count());
    // The coming-soon card takes a place too, hence n + 1.
    margin_ = leftMargin(n + 1, window);

    auto* container = engine::Layer::create();
    container->setName("slotCarouselCards");
    // This can drop a card whose tap handler is still running, which is why SlotCard::actionSlot
    // holds a reference to itself.
    cards_.clear();
    for (int i = 0; i < n; ++i) {
        engine::Dictionary* entry = order->dictionaryAt(i);
        const int slotID = entry ? entry->valueForKey("slotID")->intValue() : 0;
        // The place in the row and the base index are separate orders; the second decides the
        // level at which the machine opens.
        SlotCard* card = SlotCard::make(slotID, registry->getIndexWithSlotIDInBaseOrder(slotID), this, i + 1);
        // A machine without a card leaves a gap, since positions follow i.
        if (!card) {
            engine::log("SlotScrollView::build no card for machine %d", slotID);
            continue;
        }
        card->getSprite()->setPosition(margin_ + kCardWidth / 2 + kCardWidth * i, H / 2 + kCentreRise);
        container->addChild(card->getSprite());
        cards_.emplace_back(card);
    }
    if (SlotCard* soon = SlotCard::make(-1, -1, this, n + 1)) {
        soon->getSprite()->setPosition(margin_ + kCardWidth / 2 + kCardWidth * n, H / 2 + kCentreRise);
        container->addChild(soon->getSprite());
        cards_.emplace_back(soon);
    }
    // A short row plus its two margins comes to exactly the window's width, so it has nothing to
    // scroll.
    container->setContentSize({std::max(window, 2 * margin_ + kCardWidth * static_cast<float>(n + 1)), H});

    view_->setContainer(container);
    // The carousel opens at its start.
    view_->setContentOffset(view_->snappedOffset({0, 0}), false);
    updateVisibility(view_->getContentOffset().x);
    updateArrows();
}

void SlotScrollView::buildArrows() {
    if (!home_) return;
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    // At width 960 the shrunken window leaves 82, which gives arrows at 0.7. At 1136 the 148 left
    // would allow 1.36, capped at 1.
    const float side = (visible.width - windowWidth(visible.width) * windowScale(visible.width)) / 2;
    // In the margin beside the window, clear of the cards; where the margin is narrow
    // they stand smaller.
    const float scale = std::min(1.0f, (side - 2 * kArrowGap) / kArrowWidth);
    const float inset = side / 2;
    auto arrow = [&](const char* picture, const char* grey, const char* name, float x, int direction) {
        engine::MenuItemImage* item =
            engine::MenuItemImage::create(picture, grey, grey, [this, direction](engine::MenuItem*) {
                if (page(direction)) engine::AudioEngine::shared().playEffect("button.wav");
            });
        if (!item) return item;
        item->setName(name);
        item->setScale(scale);
        engine::Menu* menu = engine::Menu::create({item});
        item->setPosition(0, 0);
        menu->setPosition(x, visible.height / 2 + kCentreRise);
        home_->addChild(menu, 3);
        return item;
    };
    prev_ = arrow("Prev@2x.png", "PrevGray@2x.png", "carouselPrev", inset, -1);
    next_ = arrow("Next@2x.png", "NextGray@2x.png", "carouselNext", visible.width - inset, +1);
}

void SlotScrollView::updateArrows() {
    if (!view_) return;
    const float x = view_->getContentOffset().x;
    const engine::Vec2 low = view_->minContainerOffset(), high = view_->maxContainerOffset();
    // Equal limits mean the row fits the window, and both arrows are hidden.
    const bool scrolls = low.x < high.x;
    for (engine::MenuItemImage* arrow : {prev_, next_})
        if (arrow) arrow->getParent()->setVisible(scrolls);
    // Half a unit of slack keeps a rounding remainder from leaving an arrow enabled at its end of
    // the row.
    if (prev_) prev_->setEnabled(x < high.x - 0.5f);
    if (next_) next_->setEnabled(x > low.x + 0.5f);
}

bool SlotScrollView::page(int direction) {
    if (!view_ || direction == 0) return false;
    // From where the row is heading, so quick presses each move one more card.
    const engine::Vec2 from = view_->snappedOffset(view_->getTargetOffset());
    const engine::Vec2 to = view_->snappedOffset({from.x - kCardWidth * static_cast<float>(direction), from.y});
    // A step that snaps back to its starting offset moves nothing, and false keeps the arrow
    // silent.
    if (to == from) return false;
    view_->setContentOffset(to, true);
    return true;
}

// Replaces the cards and returns the row to its start, so card pointers taken earlier must not be
// used afterwards.
void SlotScrollView::updateUI() {
    build();
    for (const auto& card : cards_)
        if (!card->isComingSoon()) card->updateUI();
    updateVisibility(view_->getContentOffset().x);
}

void SlotScrollView::updateVisibility(float offsetX) {
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    const int k = centreIndex(offsetX, windowWidth(visible.width), margin_);
    for (size_t i = 0; i < cards_.size(); ++i) {
        const int index = static_cast<int>(i);
        // With k at 5, places 2 to 9 are visible and the rest are hidden.
        const bool shown = index >= k - 3 && index <= k + 4;
        engine::Node* sprite = cards_[i]->getSprite();
        if (sprite->isVisible() != shown) sprite->setVisible(shown);
    }
}

SlotCard* SlotScrollView::cardFor(int slotID) const {
    // The coming-soon card carries -1 and takes no reports. A machine without a card gives null,
    // and the callers then do nothing.
    if (slotID == -1) return nullptr;
    for (const auto& card : cards_)
        if (card->getSlotID() == slotID) return card.get();
    return nullptr;
}

void SlotScrollView::reloadSlotCard(int slotID) {
    if (SlotCard* card = cardFor(slotID)) card->updateOnDownloadFinish();
}

void SlotScrollView::setDownloadProgress(int slotID, int percent) {
    if (SlotCard* card = cardFor(slotID)) card->setDownloadProgress(percent);
}

void SlotScrollView::showDownloadFailed(int slotID) {
    if (SlotCard* card = cardFor(slotID)) card->updateOnDownloadFailed();
}

void SlotScrollView::scrollToSlotCard(int slotID) {
    SlotCard* card = cardFor(slotID);
    if (!card || !view_) return;
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    const int whole = wholeCards(visible.width);
    const float left = card->getSprite()->getPositionX() - kCardWidth / 2;  // its left edge
    // With three cards in the window this is 420: a card whose left edge is at 1680 gets offset
    // -1260 and stands in the middle. With two, 1 / 2 is cut to 0 and it stands at the left.
    const float before = kCardWidth * static_cast<float>((whole - 1) / 2);  // cards kept to its left
    const engine::Vec2 offset = view_->snappedOffset({before - left, view_->getContentOffset().y});
    view_->setContentOffset(offset, false);
    // The jump is not animated, so visibility and arrows are settled here directly.
    updateVisibility(offset.x);
    updateArrows();
}

void SlotScrollView::hideAllMatchNormalButton() {
    for (const auto& card : cards_) card->showPlayButtons(false);
}

// page starts an animated move and updates nothing itself, so it depends on this callback.
void SlotScrollView::scrollViewDidScroll(engine::ScrollView* view) {
    updateVisibility(view->getContentOffset().x);
    updateArrows();
}
