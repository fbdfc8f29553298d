#pragma once
// The treasure-map piece board as the spin controller sees it: the node a won piece
// flies into, which counts the pieces of one visit. The specials area's PuzzleGame is
// the board every machine screen gets (SpecialWidgets::makePieceBoard).
#include "engine/scene/Sprite.h"

class Slot;

class PieceBoard : public engine::Sprite {
public:
    // The big piece picture that rises from the reels and flies to the board.
    virtual engine::Sprite* getbigPatchSymbol() const = 0;
    // Adds one piece; true when it completed the map (the treasure-map game then ends
    // the spin cycle). A full board takes nothing more.
    virtual bool findPatch() = 0;
    virtual int getFindPatchCount() const = 0;
    // Shows the whole map (Lucky Mode play); the count stays as it is.
    virtual void setComplete() = 0;
    // The machine the board reports its completion to; nullptr once it is going away.
    virtual void setslot(Slot* slot) = 0;
    // Takes the board and the big piece off the screen (the machine is going away).
    virtual void removeFromScreen() = 0;
};
