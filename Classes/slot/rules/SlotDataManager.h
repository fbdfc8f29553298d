#pragma once
// The loader of the packaged machine configuration: the shared level data
// ("Slot1Data.plist"), the Lucky Mode data ("MatchModeData.plist"), the special-symbol
// chances ("SpecialWinData.plist"), a machine folder's own maths ("SlotData.plist")
// and its presentation switches ("slotinfo.plist"). Files come through the engine's
// file utilities, so packaged names resolve under the resource directory's search path.
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Value.h"

// The switches of a machine folder's "slotinfo.plist".
struct SlotInfo {
    bool isSpinBtnRotate = false;
    int symbolSelect = 1;  // 1 to 4: the mark before an explosion
    int symbolBomb = 1;    // 1 or 2: the explosion
};

class SlotDataManager : public engine::Ref {
public:
    static SlotDataManager* shared();

    // "Slot1Data.plist" read anew; nullptr (logged) when it cannot be read.
    engine::Dictionary* getSlotData();
    // The same file read on the first call and kept for the life of the process.
    engine::Dictionary* getSlotDataFastWithCache();
    // "MatchModeData.plist" read anew.
    engine::Dictionary* getMatchModeData();
    // "SpecialWinData.plist" read anew.
    engine::Dictionary* getSpecialWinData();

    // The level data a machine plays in normal play: "Slot1Data.plist" read anew, with
    // the strips, bet table, line count, line shapes and pay table of the machine
    // folder's "SlotData.plist" in place of the shared ones when the folder has one
    // the rules can run. A machine file that cannot be read or would not run is refused
    // with a log line and the shared data is played as it stands.
    engine::Dictionary* getSlotDataForMachine(int slotID);
    // The keys a machine's own file replaces in the shared level data.
    static const std::vector<std::string>& machineMathsKeys();
    // The shared level data with the machine's maths in place: a new dictionary, or
    // nullptr with a log line when `machine` holds no level data, lacks its strips, bet
    // table, line count or pay table, or the result would not run (checked with the
    // special-symbol data `specialWin`).
    static engine::Dictionary* withMachineMaths(const engine::Dictionary* shared, const engine::Dictionary* machine,
                                                const engine::Dictionary* specialWin, const std::string& name);

    // The switches of a machine's "slotinfo.plist" at `path`. A missing file or key
    // keeps the default; a style outside its range falls back to 1, the one style
    // every machine package carries.
    static SlotInfo readSlotInfo(const std::string& path);
    // Where a machine's own file lives: the writable directory, "Slot<n>/", the name.
    static std::string machineFilePath(const std::string& name, int slotID);

    // Reads a packaged property list by name; nullptr with a log line on failure.
    static engine::Dictionary* readPackaged(const std::string& name);

private:
    engine::RefPtr<engine::Dictionary> cachedSlotData_;
};
