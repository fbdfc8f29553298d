#pragma once
// The button group of dialogs and pop-up screens: a menu whose touch handler sits at
// -257, swallowing, so its buttons work above any NoTouchLayer (-256). Inside a
// TipsLayer (also -257) the buttons win because they register after the dialog.
#include <initializer_list>

#include "engine/scene/Menu.h"

class DialogMenu : public engine::Menu {
public:
    static constexpr int kTouchPriority = -257;
    static DialogMenu* create();
    static DialogMenu* create(std::initializer_list<engine::MenuItem*> items);
    const char* getTypeName() const override { return "DialogMenu"; }

protected:
    DialogMenu();
};
