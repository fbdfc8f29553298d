#pragma once
// The pay table in plain numbers: the pay of a run of 1 to 5 symbols of one id, in
// units of the bet per line, indexed by symbol code so a line costs no search. An id
// without an entry, or a count the entry does not list, pays 0.
#include <cstdint>

#include "Classes/slot/rules/SymbolCode.h"
#include "engine/core/Value.h"

class PayTable {
public:
    PayTable();
    // Reads "PAYTABLE": symbol id (decimal text) -> { "%dinaR": pay }.
    void load(const engine::Dictionary* payTable);
    double pay(int symbolID, int count) const { return payOfCode(SymbolCode::of(symbolID), count); }
    double payOfCode(uint8_t code, int count) const {
        if (count < 1 || count > 5) return 0;
        return pays_[code][count];
    }
    void setPay(int symbolID, int count, double value);
    // The largest pay of one line: its code, run and pay (the longer run of a symbol,
    // and the lower code, first on a tie); a run of 0 when nothing pays.
    struct Award {
        uint8_t code = 0;
        int count = 0;
        double pay = 0;
    };
    Award topAward() const;
    // Bit c: some run of 2 to 5 of code c pays (a run of 1 never does: a line whose
    // first two symbols differ pays nothing).
    uint32_t runPayingCodes() const { return runPaying_; }
    // Byte code * 4 + n - 2 is 1 when a run of n (2 to 5) of code (below 16, every code
    // but Other) pays more than nothing: the table the grid evaluator looks up for every
    // line at once.
    const uint8_t* positiveRuns() const { return positiveRuns_; }

private:
    double pays_[SymbolCode::kCount][6];
    uint32_t runPaying_ = 0;
    uint8_t positiveRuns_[64] = {};
};
