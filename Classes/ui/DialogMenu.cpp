/*
 * Sets up a menu with the dialogs' touch priority and swallowing, and fills it from a list in the
 * order given, skipping null items.
 */
#include "Classes/ui/DialogMenu.h"

#include "engine/scene/Autorelease.h"

DialogMenu::DialogMenu() {
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
}

DialogMenu* DialogMenu::create() {
    return engine::autoreleased(new DialogMenu());
}

DialogMenu* DialogMenu::create(std::initializer_list<engine::MenuItem*> items) {
    DialogMenu* menu = create();
    for (engine::MenuItem* item : items)
        if (item) menu->addItem(item);
    return menu;
}
