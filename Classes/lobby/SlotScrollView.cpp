#include "Classes/lobby/SlotScrollView.h"

#include <algorithm>
#include <cmath>

#include "Classes/core/GameDataManager.h"
#include "Classes/lobby/HomeLayer.h"
#include "Classes/lobby/SlotCard.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

namespace {
constexpr float kCardWidth = SlotCard::kWidth;
constexpr float kWideMargin = 100;
constexpr float kCentreRise = 20;  // the card row sits a little above the middle
}  // namespace

SlotScrollView::SlotScrollView(HomeLayer* home) : home_(home) {}

SlotScrollView::~SlotScrollView() {
    if (view_) view_->setDelegate(nullptr);
}

SlotScrollView* SlotScrollView::make(HomeLayer* home) {
    auto* carousel = engine::autoreleased(new SlotScrollView(home));
    carousel->build();
    return carousel;
}

float SlotScrollView::leftMargin(int machines, float width) {
    const int fits = static_cast<int>(width / kCardWidth);
    return machines < fits ? (width - kCardWidth * machines) / 2 : kWideMargin;
}

int SlotScrollView::centreIndex(float offsetX, float width, float margin) {
    const float shifted = std::trunc(-offsetX);
    return static_cast<int>((width / 2 + shifted - margin + 10) / kCardWidth - 1);
}

engine::Node* SlotScrollView::getContainer() const {
    return view_ ? view_->getContainer() : nullptr;
}

void SlotScrollView::build() {
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    if (!view_) {
        view_ = engine::ScrollView::create(visible);
        view_->setName("slotCarousel");
        view_->setDirection(engine::ScrollDirection::Horizontal);
        view_->setDelegate(this);
        if (home_) home_->addChild(view_.get(), 2);
    }

    GameDataManager* registry = GameDataManager::sharedGameDataManager();
    auto* order = engine::Array::create();
    registry->genSlotOrder(order);
    const int n = static_cast<int>(order->count());
    const float W = visible.width, H = visible.height;
    margin_ = leftMargin(n, W);

    auto* container = engine::Layer::create();
    container->setName("slotCarouselCards");
    cards_.clear();
    for (int i = 0; i < n; ++i) {
        engine::Dictionary* entry = order->dictionaryAt(i);
        const int slotID = entry ? entry->valueForKey("slotID")->intValue() : 0;
        SlotCard* card = SlotCard::make(slotID, registry->getIndexWithSlotIDInBaseOrder(slotID), this, i + 1);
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
    container->setContentSize(n == 1 ? visible : engine::Size(2 * margin_ + kCardWidth * (n + 1), H));

    view_->setContainer(container);
    // The carousel opens at its start; an offset outside the scroll range would only
    // jump back at the first touch.
    const engine::Vec2 low = view_->minContainerOffset(), high = view_->maxContainerOffset();
    const engine::Vec2 start(std::clamp(kWideMargin, low.x, high.x), std::clamp(kWideMargin, low.y, high.y));
    view_->setContentOffset(start, false);
    updateVisibility(view_->getContentOffset().x);
}

void SlotScrollView::updateUI() {
    build();
    for (const auto& card : cards_)
        if (!card->isComingSoon()) card->updateUI();
    updateVisibility(view_->getContentOffset().x);
}

void SlotScrollView::updateVisibility(float offsetX) {
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    const int k = centreIndex(offsetX, visible.width, margin_);
    for (size_t i = 0; i < cards_.size(); ++i) {
        const int index = static_cast<int>(i);
        const bool shown = index >= k - 3 && index <= k + 4;
        engine::Node* sprite = cards_[i]->getSprite();
        if (sprite->isVisible() != shown) sprite->setVisible(shown);
    }
}

SlotCard* SlotScrollView::cardFor(int slotID) const {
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

void SlotScrollView::scrollToSlotCard(int slotID) {
    SlotCard* card = cardFor(slotID);
    if (!card || !view_) return;
    const float x = card->getSprite()->getPositionX();
    const engine::Vec2 offset(std::trunc(std::min(kCardWidth - x, 0.0f)), view_->getContentOffset().y);
    view_->setContentOffset(offset, false);
    updateVisibility(offset.x);
}

void SlotScrollView::hideAllMatchNormalButton() {
    for (const auto& card : cards_) card->showPlayButtons(false);
}

void SlotScrollView::scrollViewDidScroll(engine::ScrollView* view) {
    updateVisibility(view->getContentOffset().x);
}
