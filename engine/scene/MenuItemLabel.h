#pragma once
// A text button: any node with text (a Label) as its face. Pressed it dims to the pressed
// colour; disabled it shows the disabled colour.
#include "engine/scene/MenuItem.h"

namespace engine {

class MenuItemLabel : public MenuItem {
public:
    [[nodiscard]] static MenuItemLabel* create(Node* label, Callback callback = {});
    const char* getTypeName() const override { return "MenuItemLabel"; }

    Node* getLabel() const { return label_; }
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void setDisabledColor(const Color3B& color) { disabledColor_ = color; }

private:
    MenuItemLabel(Node* label, Callback callback);
    Node* label_;
    Color3B normalColor_;
    Color3B disabledColor_{126, 126, 126};
};

}  // namespace engine
