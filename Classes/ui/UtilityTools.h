#pragma once
// One-button menus in the game's standard look, the layout-variant selectors and a
// few screen facts.
//
// Buttons: the menu sits where the caller places it and holds one image button at its
// origin. The standard look draws the pressed and the disabled states as the picture
// tinted to (149, 149, 149). Pictures come from the sprite-frame cache when it holds a
// frame of that name (even when a file of that name exists), else from the file.
// Every factory returns nullptr, with a log line, when the picture cannot be found.
//
// Handlers: a function, or a member function of the target taking the sender. The
// target is not kept alive by the button: a screen owns its buttons.
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Value.h"
#include "engine/scene/Menu.h"

class DialogMenu;
class MyMenu;

class UtilityTools {
public:
    using Handler = engine::MenuItem::Callback;

    // An ordinary menu (priority -128).
    static engine::Menu* createButton(const std::string& image, Handler onPress);
    // The same in a drag-tolerant menu (MyMenu, +1), for buttons over scroll views.
    static MyMenu* createMyButton(const std::string& image, Handler onPress);
    // The same in a dialog menu (-257), which works above touch-blocking layers.
    static DialogMenu* createDialogButton(const std::string& image, Handler onPress);
    // A two-state dialog button: the normal and disabled pictures are `image`, the
    // pressed (selected) one `selectedImage`, untinted.
    static DialogMenu* createDialogButton(const std::string& image, const std::string& selectedImage, Handler onPress);

    template <class T>
    static engine::Menu* createButton(const std::string& image, T* target, void (T::*selector)(engine::Ref*)) {
        return createButton(image, bind(target, selector));
    }
    template <class T>
    static MyMenu* createMyButton(const std::string& image, T* target, void (T::*selector)(engine::Ref*)) {
        return createMyButton(image, bind(target, selector));
    }
    template <class T>
    static DialogMenu* createDialogButton(const std::string& image, T* target, void (T::*selector)(engine::Ref*)) {
        return createDialogButton(image, bind(target, selector));
    }
    template <class T>
    static DialogMenu* createDialogButton(const std::string& image, const std::string& selectedImage, T* target,
                                          void (T::*selector)(engine::Ref*)) {
        return createDialogButton(image, selectedImage, bind(target, selector));
    }

    // The image button of the standard look alone (for menus of several buttons).
    static engine::MenuItem* createButtonItem(const std::string& image, Handler onPress);
    // The same, named and placed within its menu.
    static engine::MenuItem* createButtonItem(const std::string& image, const std::string& name,
                                              const engine::Vec2& position, Handler onPress);
    template <class T>
    static engine::MenuItem* createButtonItem(const std::string& image, const std::string& name,
                                              const engine::Vec2& position, T* target,
                                              void (T::*selector)(engine::Ref*)) {
        return createButtonItem(image, name, position, bind(target, selector));
    }

    static int getIOSDeviceType() { return 1; }
    // Every screen passes its values for the wide layout second; that is the one used.
    static engine::Vec2 selectRightPosition(const engine::Vec2&, const engine::Vec2& wide, const engine::Vec2&) {
        return wide;
    }
    static int selectRightIntValue(int, int wide, int) { return wide; }
    static float selectRightFloatValue(float, float wide, float) { return wide; }
    static engine::Size selectRightSize(const engine::Size&, const engine::Size& wide, const engine::Size&) {
        return wide;
    }

    // How far the 1136-wide play area sits from the left edge of the design (0 or 104);
    // start-up sets it once.
    static int getAndroidFullScreenOffX() { return androidFullScreenOffX; }
    static void setAndroidFullScreenOffX(int offset) { androidFullScreenOffX = offset; }
    static int androidFullScreenOffX;

    // True when the frame is wider than 1.8 : 1 (2 : 1 is, 16 : 9 is not).
    static bool getScreenRatio();
    // The dictionary of the property list at `path`; nullptr when it cannot be read.
    static engine::Dictionary* readPlistFrom(const std::string& path);

private:
    template <class T>
    static Handler bind(T* target, void (T::*selector)(engine::Ref*)) {
        return [target, selector](engine::MenuItem* sender) { (target->*selector)(sender); };
    }
};
