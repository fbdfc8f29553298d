#pragma once
// Finds and reads the machine configuration the simulator plays: the shared level
// data, the special-symbol chances and, for Lucky Mode, the Lucky Mode data, all from
// one folder (the packaged "iPhone" folder unless told otherwise).
#include <string>

#include "Classes/slot/rules/MachineConfig.h"

struct MachineFiles {
    std::string levelFile;    // "Slot1Data.plist"
    std::string specialFile;  // "SpecialWinData.plist"
    std::string matchFile;    // "MatchModeData.plist"

    // The three files in `dir`; `levelFile`, when given, replaces the level data and
    // the other two are looked for beside it.
    static MachineFiles locate(const std::string& dir, const std::string& levelFile);
    // False, with a message on stderr, when a file cannot be read or is incomplete.
    [[nodiscard]] bool load(PlayType playType, MachineConfig& config) const;
};
