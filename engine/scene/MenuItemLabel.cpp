/*
 * Shows the state of a text button by recolouring its label node. The label's colour at
 * construction is kept as the normal colour, and shading starts from that copy, so repeated
 * presses do not darken it further.
 */
#include "engine/scene/MenuItemLabel.h"

#include "engine/scene/Autorelease.h"

namespace engine {
namespace {

// How much darker a pressed text button looks.
constexpr unsigned kPressedShade = 180;

}  // namespace

MenuItemLabel* MenuItemLabel::create(Node* label, Callback callback) {
    if (!label) return nullptr;
    return autoreleased(new MenuItemLabel(label, std::move(callback)));
}

MenuItemLabel::MenuItemLabel(Node* label, Callback callback)
    : MenuItem(std::move(callback)), label_(label), normalColor_(label->getColor()) {
    setContentSize(label->getContentSize());
    label->setAnchorPoint({0, 0});
    label->setPosition(0, 0);
    addChild(label);
}

void MenuItemLabel::selected() {
    MenuItem::selected();
    if (!isEnabled()) return;
    // Integer scaling that rounds down: a channel of 200 becomes 200 * 180 / 255 = 141.
    label_->setColor({static_cast<uint8_t>(normalColor_.r * kPressedShade / 255),
                      static_cast<uint8_t>(normalColor_.g * kPressedShade / 255),
                      static_cast<uint8_t>(normalColor_.b * kPressedShade / 255)});
}

void MenuItemLabel::unselected() {
    MenuItem::unselected();
    // A disabled item keeps its disabled colour when the press ends.
    if (isEnabled()) label_->setColor(normalColor_);
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Without this return, enabling an already enabled item during a press would wipe out the
    // pressed shade.
    if (enabled == isEnabled()) return;
    MenuItem::setEnabled(enabled);
    label_->setColor(enabled ? normalColor_ : disabledColor_);
}

}  // namespace engine
