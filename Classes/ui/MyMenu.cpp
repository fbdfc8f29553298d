/*
 * Wraps the base menu's touch handling: the start point is stored when a touch begins and compared
 * when it ends, to choose between a press and a cancel.
 */
#include "Classes/ui/MyMenu.h"

#include "engine/scene/Autorelease.h"

MyMenu::MyMenu() {
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
}

MyMenu* MyMenu::create() {
    return engine::autoreleased(new MyMenu());
}

MyMenu* MyMenu::create(std::initializer_list<engine::MenuItem*> items) {
    MyMenu* menu = create();
    for (engine::MenuItem* item : items)
        if (item) menu->addItem(item);
    return menu;
}

bool MyMenu::onTouchBegan(engine::Touch& touch) {
    startPoint_ = touch.location;
    return engine::Menu::onTouchBegan(touch);
}

void MyMenu::onTouchEnded(engine::Touch& touch) {
    // Only the end point counts: 30 points away cancels, but a finger that wandered off and came
    // back still presses.
    if (touch.location.distance(startPoint_) > kDragTolerance) {
        engine::Menu::onTouchCancelled(touch);  // a drag: un-highlight, do not press
        return;
    }
    engine::Menu::onTouchEnded(touch);
}
