#pragma once
// Writes a simulation's numbers as readable text, as one JSON object, or as an SVG
// bar chart of the win-size distribution.
#include <ostream>
#include <string>

#include "tools/slotsim/SimulationStats.h"
#include "tools/slotsim/Simulator.h"

class SimulationReport {
public:
    SimulationReport(const SimulationStats& stats, const SimulationOptions& options, double totalBet)
        : stats_(stats), options_(options), totalBet_(totalBet) {}
    void writeText(std::ostream& out) const;
    void writeJson(std::ostream& out) const;
    // False when the file cannot be written.
    [[nodiscard]] bool writePlot(const std::string& path) const;

private:
    double perCycle(uint64_t count) const;
    double perPlay(uint64_t count) const;

    const SimulationStats& stats_;
    SimulationOptions options_;
    double totalBet_;
};
