#pragma once
// Evaluates one grid: the lines (line 1 first), then the scatters, then, for a landed
// spin that won nothing else, the special symbol.
#include "Classes/GridEvaluation.h"
#include "Classes/SymbolGrid.h"

class GridEvaluator {
public:
    static void evaluate(const SymbolGrid& grid, const MachineConfig& config, SpinResultCheckType checkType,
                         GridEvaluation& out);
};
