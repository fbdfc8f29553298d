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
    runPaying_ &= ~(1u << code);
    for (int n = 2; n <= 5; ++n)
        if (pays_[code][n] != 0) runPaying_ |= 1u << code;
}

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
