/*
 * Builds image buttons and wraps each in a menu of the kind the caller needs, and answers a few
 * questions about screen and files. The button factories load their pictures as sprites, join them
 * into a menu item with the handler, and pass the item to one shared template that makes the menu.
 * A failed picture load travels up this chain as nullptr.
 */
#include "Classes/ui/UtilityTools.h"

#include "Classes/ui/DialogMenu.h"
#include "Classes/ui/MyMenu.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "engine/scene/Director.h"
#include "engine/scene/MenuItemImage.h"

int UtilityTools::androidFullScreenOffX = 0;

namespace {

constexpr engine::Color3B kPressedTint{149, 149, 149};
constexpr float kWideScreenRatio = 1.8f;

// Makes a new sprite on each call, since the tint is set on the sprite itself and the states of
// one button need different colours. Returns nullptr when there is no such picture.
engine::Sprite* picture(const std::string& name, bool tinted) {
    engine::Sprite* sprite = engine::Sprite::createFromFrameOrFile(name);
    if (sprite && tinted) sprite->setColor(kPressedTint);
    return sprite;
}

// Lets a null item through as a null menu, so the factories can pass on the result of
// createButtonItem unchecked. MenuKind must offer a create that takes a list of items.
template <class MenuKind>
MenuKind* oneButtonMenu(engine::MenuItem* item) {
    if (!item) return nullptr;
    MenuKind* menu = MenuKind::create({item});
    item->setPosition(0, 0);
    return menu;
}

}  // namespace

engine::MenuItem* UtilityTools::createButtonItem(const std::string& image, Handler onPress) {
    engine::Sprite* normal = picture(image, false);
    if (!normal) {
        engine::log("UtilityTools::createButtonItem no picture %s", image.c_str());
        return nullptr;
    }
    return engine::MenuItemImage::create(normal, picture(image, true), picture(image, true), std::move(onPress));
}

engine::MenuItem* UtilityTools::createButtonItem(const std::string& image, const std::string& name,
                                                 const engine::Vec2& position, Handler onPress) {
    engine::MenuItem* item = createButtonItem(image, std::move(onPress));
    if (!item) return nullptr;
    item->setName(name);
    item->setPosition(position);
    return item;
}

engine::Menu* UtilityTools::createButton(const std::string& image, Handler onPress) {
    return oneButtonMenu<engine::Menu>(createButtonItem(image, std::move(onPress)));
}

MyMenu* UtilityTools::createMyButton(const std::string& image, Handler onPress) {
    return oneButtonMenu<MyMenu>(createButtonItem(image, std::move(onPress)));
}

DialogMenu* UtilityTools::createDialogButton(const std::string& image, Handler onPress) {
    return oneButtonMenu<DialogMenu>(createButtonItem(image, std::move(onPress)));
}

DialogMenu* UtilityTools::createDialogButton(const std::string& image, const std::string& selectedImage,
                                             Handler onPress) {
    // Both pictures are required here, so a missing pressed picture gives no button at all rather
    // than one without a pressed state.
    engine::Sprite* normal = picture(image, false);
    engine::Sprite* selected = picture(selectedImage, false);
    if (!normal || !selected) {
        engine::log("UtilityTools::createDialogButton no picture %s or %s", image.c_str(), selectedImage.c_str());
        return nullptr;
    }
    return oneButtonMenu<DialogMenu>(
        engine::MenuItemImage::create(normal, selected, picture(image, false), std::move(onPress)));
}

bool UtilityTools::getScreenRatio() {
    const engine::Size& frame = engine::Director::shared().getFrameSize();
    // The height is tested first to keep a frame of zero height from being divided by; it counts
    // as not wide. 2400 by 1080 gives 2.22 and is wide, 1920 by 1080 gives 1.78 and is not.
    return frame.height > 0 && frame.width / frame.height > kWideScreenRatio;
}

engine::Dictionary* UtilityTools::readPlistFrom(const std::string& path) {
    return engine::plist::readDictionaryFromFile(path);
}
