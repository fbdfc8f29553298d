#pragma once
// A switch of two (or more) states, each shown by its own item ("ON" / "OFF"): a press
// moves to the next state, then runs the call-back, which reads getSelectedIndex().
#include <initializer_list>
#include <vector>

#include "engine/scene/MenuItem.h"

namespace engine {

class MenuItemToggle : public MenuItem {
public:
    // nullptr when fewer than one item is given.
    [[nodiscard]] static MenuItemToggle* create(std::initializer_list<MenuItem*> items, Callback callback = {});
    const char* getTypeName() const override { return "MenuItemToggle"; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    size_t getSelectedIndex() const { return index_; }
    // Shows that state without running the call-back.
    void setSelectedIndex(size_t index);
    MenuItem* getSelectedItem() const;
    size_t getItemCount() const { return items_.size(); }

private:
    MenuItemToggle(std::vector<MenuItem*> items, Callback callback);
    std::vector<RefPtr<MenuItem>> items_;
    size_t index_ = 0;
};

}  // namespace engine
