/*
 * Evaluates grids given as text, one per line, and answers in the same order with one JSON object
 * each. `run` parses a line with `parseGrid`, has `GridEvaluator` judge it and lets `writeVerdict`
 * print the result. An unreadable line is answered with an error object and fixes the exit status
 * at 1, but the loop goes on.
 */
#include "tools/slotsim/GridEvalCommand.h"

#include <istream>
#include <ostream>
#include <sstream>
#include <string>

#include "Classes/slot/rules/GridEvaluator.h"
#include "tools/slotsim/JsonWriter.h"

namespace {

// Ids fill one reel from top to bottom before the next, so the fourth number is the top of reel 2.
// On false the grid may be partly filled and must not be used.
bool parseGrid(const std::string& text, SymbolGrid& grid) {
    std::istringstream in(text);
    for (int reel = 0; reel < MachineConfig::kReels; ++reel) {
        for (int row = 0; row < MachineConfig::kRows; ++row) {
            int id = 0;
            if (!(in >> id)) return false;
            grid.set(reel, row, id);
        }
    }
    // One more word must fail to read, so a line with a 16th token is refused.
    std::string rest;
    return !(in >> rest);
}

void writeVerdict(const GridEvaluation& e, std::ostream& out) {
    JsonWriter json(out);
    json.beginObject();
    json.field("winType", static_cast<int>(e.winType));
    json.field("winCoins", e.winCoins);
    json.field("isWinCoins", e.isWinCoins);
    json.field("isWinBonus", e.isWinBonus);
    json.field("isWinScatter", e.isWinScatter);
    json.field("numOfScatter", e.numOfScatter);
    json.field("winBonusLine", e.winBonusLine);
    json.key("lines");
    json.beginArray();
    for (int line = 0; line < e.numOfLines; ++line) {
        if (!((e.coinLineMask | e.bonusLineMask) & (uint64_t{1} << line))) continue;
        const LineOutcome& l = e.lines[line];
        json.beginObject();
        json.field("lineID", line + 1);
        json.field("winSymbolID", l.winSymbolID);
        json.field("numOfWinSymbol", l.numOfWinSymbol);
        json.field("winCoins", l.winCoins);
        json.field("winType", static_cast<int>(l.winType));
        json.endObject();
    }
    json.endArray();
    json.endObject();
    out << '\n';
}

}  // namespace

int GridEvalCommand::run(const MachineConfig& config, std::istream& in, std::ostream& out) {
    int status = 0;
    std::string text;
    GridEvaluation evaluation;
    while (std::getline(in, text)) {
        // Blank lines, also those holding only a carriage return, produce no output and no error.
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        SymbolGrid grid;
        if (!parseGrid(text, grid)) {
            // A new writer for each line starts with no nesting, so no comma is put between the
            // objects.
            JsonWriter json(out);
            json.beginObject();
            json.field("error", std::string("expected 15 symbol ids"));
            json.field("input", text);
            json.endObject();
            out << '\n';
            status = 1;
            continue;
        }
        GridEvaluator::evaluate(grid, config, SpinCheckFill, evaluation);
        writeVerdict(evaluation, out);
    }
    out.flush();
    return status;
}
