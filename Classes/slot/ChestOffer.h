#pragma once
// The panel under a chest won on the reels, as the spin controller drives it: the
// machine decides what each button does; the panel only shows. The specials area's
// ChestPanel is the panel every machine screen gets (SpecialWidgets::makeChestOffer).
#include <functional>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

class ChestOffer : public engine::Ref {
public:
    struct Handlers {
        std::function<void()> open, advert, cancel, ok;
    };

    // A closed chest: Cancel with Open, or with the advert button when one is offered.
    virtual void prepare(bool advertOffered) = 0;
    // Places the panel at `centre`; after `delay` it shows and fades in.
    virtual void showAt(const engine::Vec2& centre, float delay) = 0;
    // The chest is open: the buttons of a closed chest go, the prize text comes.
    virtual void showCoinsWon(int coins) = 0;
    virtual void showItemWon() = 0;
    virtual void showOK() = 0;
    virtual void hide() = 0;
    virtual bool isShown() const = 0;
};
