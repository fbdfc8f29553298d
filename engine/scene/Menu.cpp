/*
 * Follows one touch at a time over the menu's items and turns it into highlight and activation
 * calls. onTouchBegan records the touch id and the pressed item, the later handlers ignore other
 * ids, and stopTracking is the common way back to the idle state. The align methods are separate:
 * they place the children once, when called, and do not follow later changes.
 */
#include "engine/scene/Menu.h"

#include "engine/scene/Autorelease.h"

namespace engine {

Menu* Menu::create() {
    return autoreleased(new Menu());
}

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    return create(std::vector<MenuItem*>(items));
}

Menu* Menu::create(const std::vector<MenuItem*>& items) {
    Menu* menu = create();
    for (MenuItem* item : items)
        if (item) menu->addChild(item);
    return menu;
}

Menu::Menu() {
    setTouchPriority(kDefaultTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
}

MenuItem* Menu::itemAt(const Vec2& worldPoint) {
    Vec2 local = convertToNodeSpace(worldPoint);
    // The front-most item wins where items overlap.
    const auto& children = getChildren();
    // Walks the children from last to first, so a later child is tested before an earlier one.
    // Children that are not menu items are passed over.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->rect().containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch& touch) {
    if (!enabled_ || !isVisibleOnScreen()) return false;
    MenuItem* item = itemAt(touch.location);
    if (!item) return false;
    // Removes the highlight left by an earlier touch before this one takes over; a second finger
    // on an item therefore replaces the first.
    stopTracking();
    tracking_ = true;
    trackedTouch_ = touch.id;
    selectedItem_ = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch& touch) {
    if (!tracking_ || touch.id != trackedTouch_) return;
    MenuItem* item = itemAt(touch.location);
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    // May become null when the finger slides off the items; tracking goes on, so sliding back
    // highlights an item again.
    selectedItem_ = item;
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch& touch) {
    if (!tracking_ || touch.id != trackedTouch_) return;
    // Taken before stopTracking clears the field. The item is unselected first and activated
    // afterwards, so its call-back sees it without the highlight.
    RefPtr<MenuItem> item = selectedItem_;
    stopTracking();
    if (!item) return;
    RefPtr<Menu> keep(this);  // the item's call-back may remove this menu
    item->activate();
}

void Menu::onTouchCancelled(Touch& touch) {
    if (tracking_ && touch.id == trackedTouch_) stopTracking();
}

void Menu::stopTracking() {
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    tracking_ = false;
    trackedTouch_ = -1;
}

void Menu::exitEngine() {
    Layer::exitEngine();
    stopTracking();
}

void Menu::alignItemsHorizontally(float padding) {
    // Starting at minus one padding cancels the extra one the loop adds. Widths 40 and 60 with
    // padding 5 total 105, so x starts at -52.5 and the centres land at -32.5 and 22.5.
    float width = -padding;
    for (auto& child : getChildren()) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2;
    for (auto& child : getChildren()) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

void Menu::alignItemsVertically(float padding) {
    float height = -padding;
    for (auto& child : getChildren()) height += child->getContentSize().height * child->getScaleY() + padding;
    // Starts at the top edge and works down, since y points up: the first child ends up highest.
    float y = height / 2;
    for (auto& child : getChildren()) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

}  // namespace engine
