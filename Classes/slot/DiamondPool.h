#pragma once
// The diamond pool widget as the spin controller sees it: the node a won diamond flies
// to, which counts it. The slot screen builds the specials area's BonusPool and hands
// it out through SlotScreen::getBonusPool.
#include "engine/scene/Sprite.h"

class DiamondPool : public engine::Sprite {
public:
    // A diamond was won; the fifth pays the pool at once.
    virtual void findOneDiamond() = 0;
};
