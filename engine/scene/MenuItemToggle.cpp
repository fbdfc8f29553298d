/*
 * Holds several items but keeps just the current one as a child, swapping it when the index
 * changes. Selection is forwarded to the shown item, while enabling is forwarded to all of them so
 * that a hidden one appears in the right state later. create refuses an empty list, which keeps
 * items_[index_] valid.
 */
#include "engine/scene/MenuItemToggle.h"

#include "engine/scene/Autorelease.h"

namespace engine {

MenuItemToggle* MenuItemToggle::create(std::initializer_list<MenuItem*> items, Callback callback) {
    std::vector<MenuItem*> present;
    for (MenuItem* item : items)
        if (item) present.push_back(item);
    if (present.empty()) return nullptr;
    return autoreleased(new MenuItemToggle(std::move(present), std::move(callback)));
}

MenuItemToggle::MenuItemToggle(std::vector<MenuItem*> items, Callback callback) : MenuItem(std::move(callback)) {
    for (MenuItem* item : items) items_.emplace_back(item);
    setSelectedIndex(0);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return items_[index_].get();
}

void MenuItemToggle::setSelectedIndex(size_t index) {
    if (index >= items_.size()) return;
    // During construction the first item has no place in this node yet, so the parent check skips
    // the removal.
    if (MenuItem* old = items_[index_].get(); old->getParent() == this) removeChild(old, false);
    index_ = index;
    MenuItem* item = items_[index_].get();
    setContentSize(item->getContentSize());
    item->setAnchorPoint({0, 0});
    item->setPosition(0, 0);
    addChild(item);
}

void MenuItemToggle::activate() {
    if (!isEnabled()) return;
    // Wraps round: with two items, index 1 goes to (1 + 1) % 2 = 0. Advancing before the base call
    // lets the call-back read the new index.
    setSelectedIndex((index_ + 1) % items_.size());
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    items_[index_]->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    items_[index_]->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    for (auto& item : items_) item->setEnabled(enabled);
}

}  // namespace engine
