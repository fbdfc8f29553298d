/*
 * Stacks up to three sprites as children at the same corner and shows one of them according to the
 * enabled and selected flags. Each state change goes to the base class first, then updateImages
 * asks getShownImage for the choice and sets the visibility of each sprite to match.
 */
#include "engine/scene/MenuItemImage.h"

#include "engine/scene/Autorelease.h"

namespace engine {

MenuItemImage* MenuItemImage::create(Sprite* normal, Sprite* pressed, Sprite* disabled, Callback callback) {
    if (!normal) return nullptr;
    return autoreleased(new MenuItemImage(normal, pressed, disabled, std::move(callback)));
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                                     Callback callback) {
    // A null result for the normal name makes the other create return nullptr.
    auto load = [](const std::string& name) { return name.empty() ? nullptr : Sprite::createFromFrameOrFile(name); };
    return create(load(normal), load(pressed), load(disabled), std::move(callback));
}

MenuItemImage::MenuItemImage(Sprite* normal, Sprite* pressed, Sprite* disabled, Callback callback)
    : MenuItem(std::move(callback)), normal_(normal), pressed_(pressed), disabled_(disabled) {
    setContentSize(normal->getContentSize());
    for (Sprite* image : {normal_, pressed_, disabled_}) {
        if (!image) continue;
        // With the bottom-left corners aligned, a pressed or disabled picture of another size
        // grows from that corner; the touch area stays that of the normal one.
        image->setAnchorPoint({0, 0});
        image->setPosition(0, 0);
        addChild(image);
    }
    updateImages();
}

Sprite* MenuItemImage::getShownImage() const {
    // The disabled state outranks the pressed one: a disabled item without its own picture shows
    // the normal one even while selected.
    if (!isEnabled() && disabled_) return disabled_;
    if (isEnabled() && isSelected() && pressed_) return pressed_;
    return normal_;
}

void MenuItemImage::updateImages() {
    Sprite* shown = getShownImage();
    for (Sprite* image : {normal_, pressed_, disabled_})
        if (image) image->setVisible(image == shown);
}

void MenuItemImage::selected() {
    MenuItem::selected();
    updateImages();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemImage::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImages();
}

}  // namespace engine
