#pragma once
// The booster dialog of the slot screen: four boosters (x2, x3, x5, x10) that cost as
// many gems per paid spin as they multiply. Pressing a booster switches it on (its
// button then reads "Cancel"), pressing it again switches it off, pressing another
// switches over; too few gems open the gem shop with a bubble instead. The choice
// lives in the machine (Slot) for this visit only. Built once per slot screen.
#include "Classes/slot/rules/SlotEnums.h"
#include "Classes/ui/NoTouchLayer.h"
#include "engine/core/Ref.h"
#include "engine/scene/MenuItemToggle.h"

class Slot;
class SlotLayer;

class BoosterUserLayer : public engine::Ref {
public:
    static constexpr int kBoosters = 4;
    static constexpr int kMultiples[kBoosters] = {2, 3, 5, 10};

    // `screen` hosts the gem shop, the bubble text, the badge and the board.
    static BoosterUserLayer* make(Slot* slot, SlotLayer* screen);
    ~BoosterUserLayer() override;

    NoTouchLayer* getLayer() const { return layer_.get(); }
    // Marks the button of the booster in use; the screen calls it after adding the layer.
    void onLayerDidAppear();
    void updateUI();

    void actionClose(engine::Ref* sender);
    void actionUseBoosterX2(engine::Ref* sender);
    void actionUseBoosterX3(engine::Ref* sender);
    void actionUseBoosterX5(engine::Ref* sender);
    void actionUseBoosterX10(engine::Ref* sender);

    bool isChosen(int index) const { return chosen_[index]; }
    // The button of booster `index` (0 for x2) shows its cancel picture.
    bool showsCancel(int index) const;
    // Forgets the screen and the machine (the screen is going away).
    void detach();

private:
    BoosterUserLayer() = default;
    bool buildUI();
    void choose(int index);
    void select(int index);

    Slot* slot_ = nullptr;  // the screen owns both the machine and this dialog
    SlotLayer* screen_ = nullptr;
    engine::RefPtr<NoTouchLayer> layer_;
    engine::MenuItemToggle* buttons_[kBoosters] = {};  // children of the layer
    bool chosen_[kBoosters] = {};
};
