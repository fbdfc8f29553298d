#pragma once
// Writes a simulation's numbers as readable text, as one JSON object, or as an SVG
// bar chart of the win-size distribution. Beside the figures of old it gives the
// return split into first drop, cascades and free spins, the volatility's interval,
// the largest win, how many paid spins see each feature, and the first drop's figures
// with their intervals (to set beside `slotsim exact`).
#include <ostream>
#include <string>

#include "tools/slotsim/SimulationStats.h"
#include "tools/slotsim/Simulator.h"

class SimulationReport {
public:
    SimulationReport(const SimulationStats& stats, const SimulationOptions& options, const MachineConfig& config);
    void writeText(std::ostream& out) const;
    void writeJson(std::ostream& out) const;
    // False when the file cannot be written.
    [[nodiscard]] bool writePlot(const std::string& path) const;

    double perCycle(uint64_t count) const;
    double perPlay(uint64_t count) const;
    // A measured first-drop pay in bet-per-line units as a share of the total bet.
    double ofTotalBet(double payPerLineBet) const { return payPerLineBet / numOfLines_; }
    // The return split into its parts, the "returnParts" object (also in the par sheet's JSON).
    static void writeReturnParts(class JsonWriter& json, const SimulationStats& stats);

private:
    void writeFirstDropJson(class JsonWriter& json) const;

    const SimulationStats& stats_;
    SimulationOptions options_;
    double totalBet_;
    int numOfLines_;
    PayTable::Award topAward_;
};
