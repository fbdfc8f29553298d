#include "Classes/slot/rules/PayTable.h"

#include <string>

#include "Classes/slot/rules/SlotEnums.h"
#include "engine/core/Log.h"

PayTable::PayTable() {
    for (auto& row : pays_)
        for (double& value : row) value = 0;
}

int PayTable::slotOf(int symbolID) {
    if (symbolID >= SymbolID::Wild && symbolID <= SymbolID::LastOrdinary) return symbolID;
    switch (symbolID) {
        case SymbolID::Bonus: return 10;
        case SymbolID::Scatter: return 11;
        case SymbolID::ExpStar: return 12;
        case SymbolID::Chest: return 13;
        case SymbolID::Puzzle: return 14;
        case SymbolID::Diamond: return 15;
        default: return -1;
    }
}

void PayTable::setPay(int symbolID, int count, double value) {
    const int slot = slotOf(symbolID);
    if (slot < 0 || count < 1 || count > 5) {
        engine::log("PayTable::setPay no place for symbol %d count %d", symbolID, count);
        return;
    }
    pays_[slot][count] = value;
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
