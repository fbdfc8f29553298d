#pragma once
// The first-drop figures a simulation measured, in the units of the exact ones
// (`FirstDropFigures`), each with its 99 % confidence interval: the two methods agree
// when the exact figure lies inside the measured interval. Means take the normal
// interval, shares the Wilson interval (which stays honest for rare events such as the
// top award, down to none seen).
#include <array>

#include "Classes/slot/rules/FirstDropOdds.h"
#include "tools/slotsim/SimulationStats.h"

struct Measured {
    double value = 0;
    double low = 0, high = 0;
    bool contains(double exact) const { return exact >= low && exact <= high; }
};

struct FirstDropSample {
    Measured totalPay;  // in units of the bet per line, summed over the lines
    std::array<Measured, MachineConfig::kMaxLines> linePay{};
    std::array<Measured, SymbolCode::kCount> symbolPay{};
    Measured hitFrequency;
    Measured topAwardChance;

    static FirstDropSample of(const SimulationStats& stats);
};
