/*
 * Fills one machine's balance from the dictionaries, stopping at the first strip, bet table, line
 * count or line shape the rules could not run with. The helpers check each value before storing
 * it, so what reaches the line table is within its ranges. Pays, free spins, upgrade steps and
 * multipliers are read afterwards without such checks, and the line table is derived last. The two
 * functions at the end answer lookups from the loaded numbers.
 */
#include "Classes/slot/rules/MachineConfig.h"

#include "Classes/slot/rules/ShuffledStacks.h"
#include "engine/core/Log.h"

namespace {

// The ids between the last ordinary symbol and the others named here are refused, so special
// symbols cannot sit on a strip.
bool isStripSymbol(int id) {
    return (id >= SymbolID::Wild && id <= SymbolID::LastOrdinary) || id == SymbolID::Bonus || id == SymbolID::Scatter;
}

// Each strip is cleared only once its length has passed, then filled symbol by symbol; a bad
// symbol leaves it partly filled and the later strips untouched.
bool readStrips(const engine::Dictionary* reels, std::array<std::vector<int>, MachineConfig::kReels>& strips) {
    if (!reels) {
        engine::log("MachineConfig::load no REELS");
        return false;
    }
    for (int reel = 0; reel < MachineConfig::kReels; ++reel) {
        const std::string key = "reel" + std::to_string(reel + 1);
        const engine::Array* strip = reels->arrayForKey(key);
        // A reel shows three cells at once; a shorter strip cannot fill them. The shuffle
        // stacks hold 16-bit positions.
        if (!strip || strip->count() < 3 || strip->count() > ShuffledStacks::kMaxLength) {
            engine::log("MachineConfig::load strip %s is missing, shorter than 3 or longer than %zu", key.c_str(),
                        ShuffledStacks::kMaxLength);
            return false;
        }
        strips[reel].clear();
        for (size_t i = 0; i < strip->count(); ++i) {
            const engine::String* text = strip->stringAt(i);
            // A null entry becomes -1 and is refused like any other id outside the accepted set.
            const int id = text ? text->intValue() : -1;
            if (!isStripSymbol(id)) {
                engine::log("MachineConfig::load strip %s holds %d, which no reel can show", key.c_str(), id);
                return false;
            }
            strips[reel].push_back(id);
        }
    }
    return true;
}

// Needs config.numOfLines already limited to kMaxLines, because it indexes the fixed arrays with
// it.
bool readLines(const engine::Dictionary* linesData, MachineConfig& config) {
    if (!linesData) {
        engine::log("MachineConfig::load no LinesData");
        return false;
    }
    for (int line = 1; line <= config.numOfLines; ++line) {
        const std::string key = "Line" + std::to_string(line);
        const engine::Array* shape = linesData->arrayForKey(key);
        // A shape may list more than five rows; the extra ones are ignored.
        if (!shape || shape->count() < MachineConfig::kReels) {
            engine::log("MachineConfig::load line shape %s is missing or short", key.c_str());
            return false;
        }
        for (int reel = 0; reel < MachineConfig::kReels; ++reel) {
            const engine::String* text = shape->stringAt(reel);
            const int row = text ? text->intValue() : -1;
            if (row < 0 || row >= MachineConfig::kRows) {
                engine::log("MachineConfig::load line %d has row %d on reel %d", line, row, reel + 1);
                return false;
            }
            // Keys count from 1 and the arrays from 0, so Line1 fills entry 0.
            config.lineRows[line - 1][reel] = row;
        }
        // The colour is optional: without one the line keeps the colour it already had, white in a
        // new configuration.
        if (const engine::Dictionary* color = linesData->dictionaryForKey(key + "Color")) {
            config.lineColors[line - 1] = {color->valueForKey("Red")->intValue(), color->valueForKey("Green")->intValue(),
                                           color->valueForKey("Blue")->intValue()};
        }
    }
    return true;
}

}  // namespace

// A false return can leave the members partly replaced, since each part is written as it is read.
bool MachineConfig::load(const engine::Dictionary* levelData, const engine::Dictionary* playData,
                         const engine::Dictionary* specialWinData) {
    if (!levelData || !playData) {
        engine::log("MachineConfig::load no level data");
        return false;
    }
    if (!readStrips(playData->dictionaryForKey("REELS"), strips)) return false;

    bets.clear();
    if (const engine::Array* betTable = playData->arrayForKey("bet")) {
        for (size_t i = 0; i < betTable->count(); ++i) {
            const engine::String* text = betTable->stringAt(i);
            // A null entry is kept as a bet of 0, so the bets after it keep their positions.
            bets.push_back(text ? text->doubleValue() : 0);
        }
    }
    if (bets.empty()) {
        engine::log("MachineConfig::load empty bet table");
        return false;
    }

    numOfLines = playData->valueForKey("line")->intValue();
    // Checked before the shapes are read, as readLines trusts this count.
    if (numOfLines < 1 || numOfLines > kMaxLines) {
        engine::log("MachineConfig::load line count %d outside 1 to %d", numOfLines, kMaxLines);
        return false;
    }
    if (!readLines(levelData->dictionaryForKey("LinesData"), *this)) return false;

    // A missing pay table does not fail the load; every pay is then 0.
    payTable.load(playData->dictionaryForKey("PAYTABLE"));
    freeSpin3 = levelData->valueForKey("FreeSpin3")->intValue();
    freeSpin4 = levelData->valueForKey("FreeSpin4")->intValue();
    freeSpin5 = levelData->valueForKey("FreeSpin5")->intValue();

    // Unlike the bets, null entries are dropped here, so later steps move up by one.
    slotUpgrade.clear();
    if (const engine::Array* steps = levelData->arrayForKey("SlotUpgrade")) {
        for (size_t i = 0; i < steps->count(); ++i)
            if (const engine::String* text = steps->stringAt(i)) slotUpgrade.push_back(text->longValue());
    }
    treasureMap.clear();
    if (const engine::Array* multipliers = levelData->arrayForKey("TreasureMap")) {
        for (size_t i = 0; i < multipliers->count(); ++i)
            if (const engine::String* text = multipliers->stringAt(i)) treasureMap.push_back(text->intValue());
    }
    matchModeTime = playData->valueForKey("MatchModeTime")->intValue();
    specialWin.load(specialWinData);
    // Must follow readLines, because the line table is built from the line count and rows set
    // there.
    prepare();
    return true;
}

int MachineConfig::freeSpinsForScatters(int scatters) const {
    switch (scatters) {
        case 3: return freeSpin3;
        case 4: return freeSpin4;
        case 5: return freeSpin5;
        default: return scatters;
    }
}

// Adds the first n steps: with steps 10, 20 and 30, level 2 needs 30. Past the last step the total
// stops growing, and n of 0 or less gives 0.
long long MachineConfig::needExpToLevel(int n) const {
    long long total = 0;
    for (int i = 0; i < n && i < static_cast<int>(slotUpgrade.size()); ++i) total += slotUpgrade[i];
    return total;
}
