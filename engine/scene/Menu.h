#pragma once
// A group of menu items that takes touches: a touch that begins on an enabled, visible
// item highlights it; moving onto another item moves the highlight; ending on an item
// activates it; cancelling only removes the highlight. Items sit in the menu's space;
// the menu itself sits at (0, 0) with the visible size unless placed otherwise.
// Registers at priority -128, swallowing, while running; subclasses may change both
// before it enters and may override the touch handlers (drag-tolerant menus).
#include <initializer_list>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"

namespace engine {

class Menu : public Layer {
public:
    static constexpr int kDefaultTouchPriority = -128;
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* create(const std::vector<MenuItem*>& items);
    Menu();
    const char* getTypeName() const override { return "Menu"; }

    void addItem(MenuItem* item) { addChild(item); }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The item being pressed, or nullptr.
    MenuItem* getSelectedItem() const { return selectedItem_.get(); }
    // Lays the items out in a row (or column) centred on the menu's origin.
    void alignItemsHorizontally(float padding = 5);
    void alignItemsVertically(float padding = 5);

    // A new touch always starts afresh, even when an earlier one never ended (a
    // subclass that ignores cancellations cannot leave the menu stuck).
    bool onTouchBegan(Touch& touch) override;
    void onTouchMoved(Touch& touch) override;
    void onTouchEnded(Touch& touch) override;
    void onTouchCancelled(Touch& touch) override;

protected:
    // The enabled, visible item under a world point, or nullptr.
    MenuItem* itemAt(const Vec2& worldPoint);
    void exitEngine() override;

private:
    void stopTracking();
    bool enabled_ = true;
    bool tracking_ = false;
    int trackedTouch_ = -1;
    RefPtr<MenuItem> selectedItem_;
};

}  // namespace engine
