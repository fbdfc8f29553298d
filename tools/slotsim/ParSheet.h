#pragma once
// `slotsim par`: one machine's PAR sheet, a Markdown page with SVG charts that reads on
// any code host. It sets the exact first-drop figures beside a seeded simulation: the
// return split into first drop, cascades and free spins; each symbol's part; the hit
// frequency; the volatility and its class; the win distribution; how often each
// feature comes; the largest win seen and the odds of the top award; the table of
// exact against simulated figures; and the command, seed and spin count that
// reproduce it all.
#include <ostream>
#include <string>

#include "Classes/slot/rules/FirstDropOdds.h"
#include "tools/slotsim/SimulationStats.h"
#include "tools/slotsim/Simulator.h"

class ParSheet {
public:
    struct Machine {
        int number = 0;     // 0: the shared configuration
        std::string title;  // from the machine's theme, when known
    };
    // Volatility classes by the standard deviation of a paid spin's return, in total bets.
    static constexpr double kLowBelow = 3.5;
    static constexpr double kHighFrom = 7.0;
    static const char* volatilityClass(double standardDeviation);
    // TITLE="..." of a machine's theme file, or empty.
    static std::string titleFromTheme(const std::string& themePath);

    ParSheet(Machine machine, const MachineConfig& config, const SimulationOptions& options,
             const FirstDropFigures& exact, const SimulationStats& stats, std::string command);

    // The page and its charts into `dir` (created when missing); false when a file
    // cannot be written.
    [[nodiscard]] bool write(const std::string& dir) const;
    std::string pagePath(const std::string& dir) const;
    // Every figure of the sheet as one JSON object.
    void writeJson(std::ostream& out) const;

private:
    std::string baseName() const;
    void writePage(std::ostream& out) const;
    bool writeReturnChart(const std::string& path) const;
    bool writeSymbolChart(const std::string& path) const;
    double ofTotalBet(double payPerLineBet) const { return payPerLineBet / config_.numOfLines; }

    Machine machine_;
    const MachineConfig& config_;
    SimulationOptions options_;
    const FirstDropFigures& exact_;
    const SimulationStats& stats_;
    std::string command_;
};
