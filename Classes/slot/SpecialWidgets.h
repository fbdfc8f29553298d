#pragma once
// Builds the special-symbol widgets the machine drives during one visit. The machine
// sits below the specials area, so it reaches them through this interface; the specials
// area implements it (SpecialSymbolWidgets) and the machine screen hands it out through
// SlotScreen::getSpecialWidgets. A screen without one gets a machine whose pieces and
// chests only end the spin cycle.
#include "Classes/slot/ChestOffer.h"
#include "Classes/slot/PieceBoard.h"

namespace engine {
class Node;
}
class Slot;

class SpecialWidgets {
public:
    virtual ~SpecialWidgets() = default;
    // The empty treasure-map board on the machine's screen; nullptr without a screen.
    virtual PieceBoard* makePieceBoard(Slot* slot) = 0;
    // The chest panel on `screen`, hidden; nullptr without a screen.
    virtual ChestOffer* makeChestOffer(engine::Node* screen, ChestOffer::Handlers handlers) = 0;
};
