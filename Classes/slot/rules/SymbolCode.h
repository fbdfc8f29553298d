#pragma once
// Small integer codes for the symbol ids, so grids are arrays of bytes and the pay
// table an array read: 0 to 9 stand for themselves, then bonus, scatter and the four
// special symbols; every other id shares one code that pays nothing and matches no
// wild rule.
#include <cstdint>

#include "Classes/slot/rules/SlotEnums.h"

namespace SymbolCode {

constexpr uint8_t Wild = 0;
constexpr uint8_t Bonus = 10;
constexpr uint8_t Scatter = 11;
constexpr uint8_t ExpStar = 12;
constexpr uint8_t Chest = 13;
constexpr uint8_t Puzzle = 14;
constexpr uint8_t Diamond = 15;
constexpr uint8_t Other = 16;
constexpr int kCount = 17;

constexpr uint8_t of(int id) {
    if (id >= SymbolID::Wild && id <= SymbolID::LastOrdinary) return static_cast<uint8_t>(id);
    switch (id) {
        case SymbolID::Bonus:
            return Bonus;
        case SymbolID::Scatter:
            return Scatter;
        case SymbolID::ExpStar:
            return ExpStar;
        case SymbolID::Chest:
            return Chest;
        case SymbolID::Puzzle:
            return Puzzle;
        case SymbolID::Diamond:
            return Diamond;
        default:
            return Other;
    }
}

// The id a code stands for; Other reads as -1, the id of no symbol.
constexpr int idOf(uint8_t code) {
    constexpr int ids[kCount] = {0,
                                 1,
                                 2,
                                 3,
                                 4,
                                 5,
                                 6,
                                 7,
                                 8,
                                 9,
                                 SymbolID::Bonus,
                                 SymbolID::Scatter,
                                 SymbolID::ExpStar,
                                 SymbolID::Chest,
                                 SymbolID::Puzzle,
                                 SymbolID::Diamond,
                                 -1};
    return code < kCount ? ids[code] : -1;
}

constexpr bool isSpecial(uint8_t code) {
    return code >= ExpStar && code <= Diamond;
}

}  // namespace SymbolCode
