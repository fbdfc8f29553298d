/*
 * Stores pays by symbol code and keeps two summaries of them, a bit per code and a byte per run,
 * for the grid evaluator. Loading goes through setPay, which updates both with every change.
 */
#include "Classes/slot/rules/PayTable.h"

#include <string>

#include "engine/core/Log.h"

PayTable::PayTable() {
    for (auto& row : pays_)
        for (double& value : row) value = 0;
}

void PayTable::setPay(int symbolID, int count, double value) {
    const uint8_t code = SymbolCode::of(symbolID);
    if (code == SymbolCode::Other || count < 1 || count > 5) {
        engine::log("PayTable::setPay no place for symbol %d count %d", symbolID, count);
        return;
    }
    pays_[code][count] = value;
    // Cleared and rebuilt from all four runs, so setting a code's last pay to 0 takes its bit
    // away.
    runPaying_ &= ~(1u << code);
    for (int n = 2; n <= 5; ++n) {
        if (pays_[code][n] != 0) runPaying_ |= 1u << code;
        // Code 2 with a run of 5 lands in byte 11; code 15 with 5 fills the last, 63.
        positiveRuns_[code * 4 + n - 2] = pays_[code][n] > 0 ? 1 : 0;
    }
}

PayTable::Award PayTable::topAward() const {
    Award top;
    for (int code = 0; code < SymbolCode::kCount; ++code) {
        for (int count = 5; count >= 1; --count) {
            if (pays_[code][count] <= top.pay) continue;
            top = {static_cast<uint8_t>(code), count, pays_[code][count]};
        }
    }
    return top;
}

// Starts from an empty table, so null input leaves every pay at 0.
void PayTable::load(const engine::Dictionary* payTable) {
    *this = PayTable();
    if (!payTable) return;
    for (const auto& [key, value] : payTable->entries()) {
        const auto* entry = dynamic_cast<const engine::Dictionary*>(value.get());
        if (!entry) continue;
        const int symbolID = engine::textToInt(key);
        for (int count = 1; count <= 5; ++count) {
            const std::string countKey = std::to_string(count) + "inaR";
            if (entry->hasKey(countKey)) setPay(symbolID, count, entry->valueForKey(countKey)->doubleValue());
        }
    }
}
