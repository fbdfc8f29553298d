#pragma once
// The special-symbol widgets of every machine screen: the treasure-map board
// (PuzzleGame) and the chest panel (ChestPanel). Stateless, so one instance serves
// every screen.
#include "Classes/slot/SpecialWidgets.h"

class SpecialSymbolWidgets : public SpecialWidgets {
public:
    static SpecialSymbolWidgets& shared();

    PieceBoard* makePieceBoard(Slot* slot) override;
    ChestOffer* makeChestOffer(engine::Node* screen, ChestOffer::Handlers handlers) override;
};
