#pragma once
// Finds and reads the machine configuration the simulator plays: the shared level
// data, the special-symbol chances and, for Lucky Mode, the Lucky Mode data, all from
// one folder (the packaged "iPhone" folder unless told otherwise), and for normal play
// a machine's own maths in place of the shared strips, bets, lines and pays, merged as
// the game merges a machine package's "SlotData.plist".
#include <string>

#include "Classes/slot/rules/MachineConfig.h"

struct MachineFiles {
    std::string levelFile;    // "Slot1Data.plist"
    std::string specialFile;  // "SpecialWinData.plist"
    std::string matchFile;    // "MatchModeData.plist"
    std::string machineFile;  // a machine's own maths, or empty for the shared maths

    // The three files in `dir`; `levelFile`, when given, replaces the level data and
    // the other two are looked for beside it.
    static MachineFiles locate(const std::string& dir, const std::string& levelFile);
    // False, with a message on stderr, when a file cannot be read or is incomplete, or
    // the machine's maths would not run. A machine without a maths file plays the
    // shared maths, as it does in the game (said on stderr).
    [[nodiscard]] bool load(PlayType playType, MachineConfig& config) const;
};
