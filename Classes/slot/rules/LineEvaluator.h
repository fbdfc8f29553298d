#pragma once
// The line rule: which symbol a payline pays, how long its run is, and whether it is
// a bonus line. Wilds (0) stand for any symbol in the run; a line that starts with
// two wilds pays as wilds when the wild run pays more than the symbol they join.
#include <cstdint>

#include "Classes/slot/rules/PayTable.h"
#include "Classes/slot/rules/SlotEnums.h"

struct LineOutcome {
    int winSymbolID = -1;     // the paying symbol, -1 for none
    int numOfWinSymbol = 0;   // symbols in the run, or the bonus count on a bonus line
    double winCoins = 0;      // in units of the bet per line; a bonus line's coins are not paid
    LineWinType winType = LineWinNone;
    uint8_t bonusMask = 0;    // bit r: reel r holds a bonus symbol on this line
    int numOfBonus = 0;
};

class LineEvaluator {
public:
    // ids: the symbols of the line on reels 1 to 5.
    static LineOutcome evaluate(const int ids[5], const PayTable& payTable);
};
