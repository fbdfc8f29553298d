#pragma once
// A pressable item of a Menu: enabled or not, highlighted (selected) while a finger is on
// it, and a call-back run when a press ends on it. Anchor at the centre.
#include <functional>

#include "engine/scene/Node.h"

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem* sender)>;
    const char* getTypeName() const override { return "MenuItem"; }

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    bool hasCallback() const { return bool(callback_); }
    // Runs the call-back when enabled. The menu calls it when a press ends on the item.
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The item's rectangle in its parent's (the menu's) space.
    Rect rect() const { return getBoundingBox(); }

protected:
    MenuItem();
    explicit MenuItem(Callback callback);

private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

}  // namespace engine
