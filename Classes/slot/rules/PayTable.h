#pragma once
// The pay table in plain numbers: the pay of a run of 1 to 5 symbols of one id, in
// units of the bet per line. Lookups are array reads so a line costs no search;
// an id without an entry, or a count the entry does not list, pays 0.
#include "engine/core/Value.h"

class PayTable {
public:
    PayTable();
    // Reads "PAYTABLE": symbol id (decimal text) -> { "%dinaR": pay }.
    void load(const engine::Dictionary* payTable);
    double pay(int symbolID, int count) const {
        const int slot = slotOf(symbolID);
        if (slot < 0 || count < 1 || count > 5) return 0;
        return pays_[slot][count];
    }
    void setPay(int symbolID, int count, double value);

private:
    // The ids a grid can hold: 0 to 9, then bonus, scatter and the four specials.
    static constexpr int kSlots = 16;
    static int slotOf(int symbolID);
    double pays_[kSlots][6];
};
