/*
 * Prints one set of finished figures either as labelled text or as nested JSON; the only
 * arithmetic is a change of units. Pays are in bets per line, and `ofTotalBet` divides them by the
 * number of lines. With 20 lines a pay of 19 is 0.95, shown as 95.0000 % in the text and 0.95 in
 * the JSON. The report holds references, so the figures and the configuration must outlive it.
 */
#include "tools/slotsim/ExactReport.h"

#include <cstdio>
#include <string>

#include "tools/slotsim/JsonWriter.h"

namespace {

// The pattern must take exactly one double; a result longer than 63 characters is cut.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

void ExactReport::writeText(std::ostream& out) const {
    out << "first drop, exactly (the grid a spin lands, before any cascade):\n";
    out << "return               " << format("%.4f %%", 100 * ofTotalBet(figures_.totalPay)) << " of the total bet\n";
    out << "hit frequency        " << format("%.4f %%", 100 * figures_.hitFrequency) << "\n";
    // A count of 0 leaves the top award out of the text, while the JSON writes its object
    // regardless. A chance of 0.00002 reads "1 in 50000", and a chance of 0 prints 0 instead of
    // dividing by it.
    if (figures_.topAwardCount > 0) {
        out << "top award            " << figures_.topAwardCount << " x symbol " << figures_.topAwardSymbol << ", "
            << format("%.0f", figures_.topAwardPay) << " x the bet per line: 1 in "
            << format("%.0f", figures_.topAwardChance > 0 ? 1 / figures_.topAwardChance : 0) << " spins\n";
    }
    out << "by paying symbol:\n";
    for (int code = 0; code < SymbolCode::kCount; ++code) {
        // Symbols that pay nothing are left out, here and in the JSON, whereas lines are listed
        // even at 0.
        if (figures_.symbolPay[code] <= 0) continue;
        out << "  symbol " << SymbolCode::idOf(static_cast<uint8_t>(code)) << "\t"
            << format("%.4f %%", 100 * ofTotalBet(figures_.symbolPay[code])) << "\n";
    }
    out << "by line:\n";
    for (int line = 0; line < config_.numOfLines; ++line)
        out << "  line " << line + 1 << "\t" << format("%.4f %%", 100 * ofTotalBet(figures_.linePay[line])) << "\n";
}

// Writes the key as well as the object, so the caller must be inside an open object.
void ExactReport::writeTopAward(JsonWriter& json, const FirstDropFigures& figures) {
    json.key("topAward");
    json.beginObject();
    json.field("symbol", figures.topAwardSymbol);
    json.field("count", figures.topAwardCount);
    json.field("pay", figures.topAwardPay);
    json.field("chance", figures.topAwardChance);
    json.endObject();
}

void ExactReport::writeJson(std::ostream& out) const {
    JsonWriter json(out);
    json.beginObject();
    json.key("firstDrop");
    json.beginObject();
    json.field("rtp", ofTotalBet(figures_.totalPay));
    json.field("hitFrequency", figures_.hitFrequency);
    json.key("lines");
    json.beginArray();
    // `linePay` is indexed from 0, but lines are numbered from 1 in both outputs.
    for (int line = 0; line < config_.numOfLines; ++line) {
        json.beginObject();
        json.field("line", line + 1);
        json.field("rtp", ofTotalBet(figures_.linePay[line]));
        json.endObject();
    }
    json.endArray();
    json.key("symbols");
    json.beginArray();
    for (int code = 0; code < SymbolCode::kCount; ++code) {
        if (figures_.symbolPay[code] <= 0) continue;
        json.beginObject();
        json.field("symbol", SymbolCode::idOf(static_cast<uint8_t>(code)));
        json.field("rtp", ofTotalBet(figures_.symbolPay[code]));
        json.endObject();
    }
    json.endArray();
    writeTopAward(json, figures_);
    json.endObject();
    json.endObject();
    out << '\n';
}
