#pragma once
// `slotsim eval`: one grid a line on standard input (15 symbol ids: reel 1 top,
// middle, bottom, then reel 2, ... reel 5), one JSON verdict a line on standard output,
// evaluated as the grid after a cascade fill (lines, bonus, scatters).
#include <iosfwd>

#include "Classes/slot/rules/MachineConfig.h"

class GridEvalCommand {
public:
    // 0 when every line was a grid, 1 when some line could not be read (it gets an
    // "error" object in its place and the rest still run).
    static int run(const MachineConfig& config, std::istream& in, std::ostream& out);
};
