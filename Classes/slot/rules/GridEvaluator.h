#pragma once
// Evaluates one grid: the lines (line 1 first), then the scatters, then, for a landed
// spin that won nothing else, the special symbol.
#include "Classes/slot/rules/GridEvaluation.h"
#include "Classes/slot/rules/SymbolGrid.h"

class GridEvaluator {
public:
    // The ways a processor may have to find the coin lines; both give the same verdict,
    // `plain` runs on every processor.
    enum class Way { plain, vbmi };
    static bool has(Way way);
    static Way fastestWay();

    static void evaluate(const SymbolGrid& grid, const MachineConfig& config, SpinResultCheckType checkType,
                         GridEvaluation& out, Way way = fastestWay());
};
