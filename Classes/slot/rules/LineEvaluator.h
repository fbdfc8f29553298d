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
    // The same rule over symbol codes; inline, the grid evaluator runs it per line.
    static LineOutcome evaluateCodes(const uint8_t codes[5], const PayTable& payTable);
};

inline LineOutcome LineEvaluator::evaluateCodes(const uint8_t s[5], const PayTable& payTable) {
    constexpr uint8_t W = SymbolCode::Wild;
    LineOutcome out;
    for (int k = 0; k < 5; ++k) {
        const bool bonus = s[k] == SymbolCode::Bonus;
        out.bonusMask = static_cast<uint8_t>(out.bonusMask | (bonus ? 1u << k : 0u));
        out.numOfBonus += bonus;
    }

    // The candidate d: what the first two symbols agree on; -1 when they differ and
    // neither is a wild. Two leading wilds join the first symbol after them.
    int d;
    const bool leadingWilds = s[0] == W && s[1] == W;
    if (leadingWilds) {
        d = W;
        for (int k = 2; k < 5; ++k) {
            if (s[k] != W) {
                d = s[k];
                break;
            }
        }
    } else if (s[0] != W) {
        d = (s[1] == s[0] || s[1] == W) ? s[0] : -1;
    } else {
        d = s[1];
    }

    // The run: the symbols from reel 1 on that are d or a wild (a pair of the line
    // continues on an equal symbol, a wild, or a wild followed by d).
    int n = 1;
    if (d >= 0)
        while (n < 5 && (s[n] == d || s[n] == W)) ++n;

    if (leadingWilds) {
        int w = 2;
        while (w < 5 && s[w] == W) ++w;
        if (w == 5 || payTable.payOfCode(W, w) > payTable.payOfCode(static_cast<uint8_t>(d), n)) {
            d = W;
            n = w;
        }
    }

    out.winCoins = d < 0 ? 0 : payTable.payOfCode(static_cast<uint8_t>(d), n);
    out.numOfWinSymbol = n;
    out.winSymbolID = d < 0 ? -1 : SymbolCode::idOf(static_cast<uint8_t>(d));
    if (out.numOfBonus >= 3) {
        out.winType = LineWinBonus;
        out.numOfWinSymbol = out.numOfBonus;
    } else {
        out.winType = out.winCoins > 0 ? LineWinCoins : LineWinNone;
    }
    return out;
}
