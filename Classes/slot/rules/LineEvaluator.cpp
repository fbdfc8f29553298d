#include "Classes/slot/rules/LineEvaluator.h"

LineOutcome LineEvaluator::evaluate(const int s[5], const PayTable& payTable) {
    constexpr int W = SymbolID::Wild;
    LineOutcome out;
    for (int k = 0; k < 5; ++k) {
        if (s[k] == SymbolID::Bonus) {
            out.bonusMask |= static_cast<uint8_t>(1u << k);
            ++out.numOfBonus;
        }
    }

    // The candidate: what the first two symbols agree on.
    int d;
    const bool leadingWilds = s[0] == W && s[1] == W;
    if (s[0] != W && (s[1] == s[0] || s[1] == W)) {
        d = s[0];
    } else if (s[0] == W && s[1] != W) {
        d = s[1];
    } else if (!leadingWilds) {
        d = -1;
    } else {
        d = W;
        for (int k = 2; k < 5; ++k) {
            if (s[k] != W) {
                d = s[k];
                break;
            }
        }
    }

    // The run: a pair continues on an equal symbol, a wild, or a wild followed by d.
    int n = 5;
    for (int k = 0; k < 4; ++k) {
        const bool continues = s[k + 1] == s[k] || s[k + 1] == W || (s[k] == W && s[k + 1] == d);
        if (!continues) {
            n = k + 1;
            break;
        }
    }

    if (leadingWilds) {
        int w = 0;
        while (w < 5 && s[w] == W) ++w;
        if (w == 5) {
            d = W;
            n = 5;
        } else if (payTable.pay(W, w) > payTable.pay(d, n)) {
            d = W;
            n = w;
        }
    }

    out.winCoins = d < 0 ? 0 : payTable.pay(d, n);
    out.numOfWinSymbol = n;
    out.winSymbolID = d;
    if (out.numOfBonus >= 3) {
        out.winType = LineWinBonus;
        out.numOfWinSymbol = out.numOfBonus;
    } else {
        out.winType = out.winCoins > 0 ? LineWinCoins : LineWinNone;
    }
    return out;
}
