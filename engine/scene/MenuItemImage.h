#pragma once
// An image button: the normal picture, the pressed picture while a finger is on it, and
// the disabled picture while disabled (the normal one when a picture is missing).
// The content size is the normal picture's.
#include <string>

#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"

namespace engine {

class MenuItemImage : public MenuItem {
public:
    // Any of the pressed and disabled sprites may be null. nullptr when normal is null.
    [[nodiscard]] static MenuItemImage* create(Sprite* normal, Sprite* pressed, Sprite* disabled,
                                               Callback callback = {});
    // Pictures by name (a sprite frame of that name, else a file); empty names are absent.
    [[nodiscard]] static MenuItemImage* create(const std::string& normal, const std::string& pressed,
                                               const std::string& disabled, Callback callback = {});
    const char* getTypeName() const override { return "MenuItemImage"; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getPressedImage() const { return pressed_; }
    Sprite* getDisabledImage() const { return disabled_; }
    // The picture shown now.
    Sprite* getShownImage() const;

private:
    MenuItemImage(Sprite* normal, Sprite* pressed, Sprite* disabled, Callback callback);
    void updateImages();
    Sprite* normal_;
    Sprite* pressed_;
    Sprite* disabled_;
};

}  // namespace engine
