#pragma once
// A machine a test writes by hand, so every outcome can be worked out: its reels, lines
// and pays put into a level dictionary (a machine's LEVEL or the Lucky Mode one), and the
// special symbols that would otherwise land at random switched off. Shared by the slot,
// slot screen and tournament suites.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Value.h"

namespace slottest {

// Five strips of ids as reel1..reel5 (top to bottom order is the shuffle's business),
// `lines` paylines of the shipped shapes, pays of `pays` (symbol -> pay for 1..5 in a row).
inline void setCraftedReels(engine::Dictionary* level, const std::vector<std::vector<int>>& strips, int lines,
                            const std::vector<std::pair<int, std::vector<double>>>& pays) {
    engine::Dictionary* reels = engine::Dictionary::create();
    for (size_t r = 0; r < strips.size(); ++r) {
        engine::Array* strip = engine::Array::create();
        for (int id : strips[r]) strip->addObject(engine::String::create(std::to_string(id)));
        reels->setObject(strip, "reel" + std::to_string(r + 1));
    }
    level->setObject(reels, "REELS");
    level->setString(std::to_string(lines), "line");
    engine::Dictionary* table = engine::Dictionary::create();
    for (const auto& [id, row] : pays) {
        engine::Dictionary* entry = engine::Dictionary::create();
        for (size_t n = 0; n < row.size(); ++n) entry->setString(std::to_string(row[n]), std::to_string(n + 1) + "inaR");
        table->setObject(entry, std::to_string(id));
    }
    level->setObject(table, "PAYTABLE");
}

// Chests, puzzle pieces, experience stars and bonus never open (the special-win data).
inline void switchOffSpecialSymbols(engine::Dictionary* special) {
    for (const char* kind : {"Chest", "Puzzle", "Exp", "BONUS"})
        special->dictionaryForKey(kind)->setString("0", "OpenProbability");
}

}  // namespace slottest
