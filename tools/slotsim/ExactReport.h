#pragma once
// `slotsim exact`: the first drop's exact figures (`FirstDropOdds`) as readable text or
// one JSON object: its return, by line and by paying symbol, as shares of the total
// bet; its hit frequency; the top award and its odds.
#include <ostream>

#include "Classes/slot/rules/FirstDropOdds.h"

class JsonWriter;

class ExactReport {
public:
    ExactReport(const FirstDropFigures& figures, const MachineConfig& config) : figures_(figures), config_(config) {}
    void writeText(std::ostream& out) const;
    void writeJson(std::ostream& out) const;
    // Shares of the total bet from pays in units of the bet per line.
    double ofTotalBet(double payPerLineBet) const { return payPerLineBet / config_.numOfLines; }
    // The top award's "topAward" object, also in the par sheet's JSON.
    static void writeTopAward(JsonWriter& json, const FirstDropFigures& figures);

private:
    const FirstDropFigures& figures_;
    const MachineConfig& config_;
};
