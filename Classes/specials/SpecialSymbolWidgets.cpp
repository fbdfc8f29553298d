/*
 * Hands out one shared factory whose two methods forward to PuzzleGame::make and ChestPanel::make;
 * either can return nullptr, which the caller has to expect.
 */
#include "Classes/specials/SpecialSymbolWidgets.h"

#include <utility>

#include "Classes/specials/ChestPanel.h"
#include "Classes/specials/PuzzleGame.h"

SpecialSymbolWidgets& SpecialSymbolWidgets::shared() {
    static SpecialSymbolWidgets widgets;
    return widgets;
}

PieceBoard* SpecialSymbolWidgets::makePieceBoard(Slot* slot) { return PuzzleGame::make(slot); }

ChestOffer* SpecialSymbolWidgets::makeChestOffer(engine::Node* screen, ChestOffer::Handlers handlers) {
    return ChestPanel::make(screen, std::move(handlers));
}
