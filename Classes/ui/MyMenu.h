#pragma once
// A button group that ignores presses that turned into drags: a touch that ends more
// than 25 points from where it began is cancelled (the button un-highlights and does
// not fire); exactly 25 still presses. It registers at +1, swallowing, after every
// scroll view (0, not swallowing), so one drag both scrolls the view and reaches the
// menu. The lobby's machine cards use it.
//
// A touch the system cancels (the app went away mid-press) un-highlights the button
// and resets the menu, so the next touch starts clean.
#include <initializer_list>

#include "engine/core/Geometry.h"
#include "engine/scene/Menu.h"

class MyMenu : public engine::Menu {
public:
    static constexpr int kTouchPriority = 1;
    static constexpr float kDragTolerance = 25;
    static MyMenu* create();
    static MyMenu* create(std::initializer_list<engine::MenuItem*> items);
    const char* getTypeName() const override { return "MyMenu"; }

    bool onTouchBegan(engine::Touch& touch) override;
    void onTouchEnded(engine::Touch& touch) override;

protected:
    MyMenu();

private:
    engine::Vec2 startPoint_;
};
