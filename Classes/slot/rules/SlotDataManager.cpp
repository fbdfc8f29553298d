/*
 * Reads the game's property lists and puts together the level data a machine plays. The path for
 * one machine starts from the shared level data, looks for the machine's own file under the
 * writable directory, merges the two on a copy and tries the result in a MachineConfig. Once the
 * shared data is read, a failure further along falls back to it instead of ending in nothing. Only
 * the cached getter keeps what it read; the others go back to the file on each call.
 */
#include "Classes/slot/rules/SlotDataManager.h"

#include "Classes/slot/rules/MachineConfig.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"

SlotDataManager* SlotDataManager::shared() {
    // Process-wide and never destroyed.
    static SlotDataManager* instance = new SlotDataManager();
    return instance;
}

engine::Dictionary* SlotDataManager::readPackaged(const std::string& name) {
    // The name is resolved to a full path first, and a failed read is logged under the short name.
    // The nullptr is passed on, so callers have to check for it.
    const std::string path = engine::FileUtils::shared().fullPathForFilename(name);
    engine::Dictionary* data = engine::plist::readDictionaryFromFile(path);
    if (!data) engine::log("SlotDataManager::readPackaged cannot read %s", name.c_str());
    return data;
}

engine::Dictionary* SlotDataManager::getSlotData() { return readPackaged("Slot1Data.plist"); }

engine::Dictionary* SlotDataManager::getSlotDataFastWithCache() {
    // A failed read leaves the cache empty, so the next call tries the file again instead of
    // remembering the failure.
    if (!cachedSlotData_) cachedSlotData_ = getSlotData();
    return cachedSlotData_.get();
}

engine::Dictionary* SlotDataManager::getMatchModeData() { return readPackaged("MatchModeData.plist"); }

engine::Dictionary* SlotDataManager::getSpecialWinData() { return readPackaged("SpecialWinData.plist"); }

const std::vector<std::string>& SlotDataManager::machineMathsKeys() {
    static const std::vector<std::string> keys{"REELS", "bet", "line", "LinesData", "PAYTABLE"};
    return keys;
}

engine::Dictionary* SlotDataManager::withMachineMaths(const engine::Dictionary* shared,
                                                      const engine::Dictionary* machine,
                                                      const engine::Dictionary* specialWin, const std::string& name) {
    const engine::Dictionary* sharedLevel = shared ? shared->dictionaryForKey("LEVEL") : nullptr;
    const engine::Dictionary* machineLevel = machine ? machine->dictionaryForKey("LEVEL") : nullptr;
    // A null dictionary and one without "LEVEL" both end here, so everything below can use
    // `shared` and the two levels unchecked.
    if (!sharedLevel || !machineLevel) {
        engine::log("SlotDataManager::withMachineMaths %s holds no level data; the shared maths is played",
                    name.c_str());
        return nullptr;
    }
    // A machine's maths is its strips, bets, line count and pays; the line shapes may
    // stay the shared ones.
    for (const char* key : {"REELS", "bet", "line", "PAYTABLE"}) {
        // LinesData is the one key of machineMathsKeys() not demanded here. The check runs before
        // the copy, so an incomplete file is refused cheaply.
        if (!machineLevel->objectForKey(key)) {
            engine::log("SlotDataManager::withMachineMaths %s has no %s; the shared maths is played", name.c_str(),
                        key);
            return nullptr;
        }
    }
    // Working on a copy leaves `shared` as it was, which lets getSlotDataForMachine still hand it
    // out after a refusal.
    engine::Dictionary* merged = shared->deepCopy();
    engine::Dictionary* level = merged->dictionaryForKey("LEVEL");
    // Each value is copied too, so the merged data shares no value with the machine's dictionary.
    // A key the machine lacks is skipped and the shared value stays.
    for (const std::string& key : machineMathsKeys())
        if (engine::Ref* value = machineLevel->objectForKey(key)) level->setObject(engine::deepCopyValue(value), key);
    // What the game would stumble over in the shared file is refused here too.
    MachineConfig check;
    if (!check.load(level, level, specialWin)) {
        engine::log("SlotDataManager::withMachineMaths %s would not run (see above); the shared maths is played",
                    name.c_str());
        return nullptr;
    }
    return merged;
}

engine::Dictionary* SlotDataManager::getSlotDataForMachine(int slotID) {
    engine::Dictionary* shared = getSlotData();
    const std::string path = machineFilePath("SlotData.plist", slotID);
    // A shared file that could not be read returns nullptr here, before the machine's file is
    // looked for. Having no file of its own is no error for a machine, so nothing is logged.
    if (!shared || !engine::FileUtils::shared().isFileExist(path)) return shared;
    engine::Dictionary* machine = engine::plist::readDictionaryFromFile(path);
    if (!machine) {
        engine::log("SlotDataManager::getSlotDataForMachine cannot read %s; the shared maths is played", path.c_str());
        return shared;
    }
    // The path serves as the name in withMachineMaths's log lines, so they tell which file was
    // refused.
    engine::Dictionary* merged = withMachineMaths(shared, machine, getSpecialWinData(), path);
    return merged ? merged : shared;
}

std::string SlotDataManager::machineFilePath(const std::string& name, int slotID) {
    // For name "SlotData.plist" and slotID 3 this appends "Slot3/SlotData.plist". No separator is
    // put before "Slot", so the writable path has to end in one.
    return engine::FileUtils::shared().getWritablePath() + "Slot" + std::to_string(slotID) + "/" + name;
}

SlotInfo SlotDataManager::readSlotInfo(const std::string& path) {
    SlotInfo info;
    const engine::Dictionary* data =
        engine::FileUtils::shared().isFileExist(path) ? engine::plist::readDictionaryFromFile(path) : nullptr;
    if (!data) {
        engine::log("SlotDataManager::readSlotInfo no switches in %s, using the defaults", path.c_str());
        return info;
    }
    // Each key is read only when present, so a file naming one switch leaves the others at their
    // defaults.
    if (data->hasKey("isSpinBtnRotate")) info.isSpinBtnRotate = data->valueForKey("isSpinBtnRotate")->boolValue();
    if (data->hasKey("SymbolSelect")) info.symbolSelect = data->valueForKey("SymbolSelect")->intValue();
    if (data->hasKey("SymbolBomb")) info.symbolBomb = data->valueForKey("SymbolBomb")->intValue();
    // The range is checked after reading, so a SymbolSelect of 5 is logged and becomes 1 while the
    // other switches keep their values.
    if (info.symbolSelect < 1 || info.symbolSelect > 4) {
        engine::log("SlotDataManager::readSlotInfo SymbolSelect %d outside 1 to 4", info.symbolSelect);
        info.symbolSelect = 1;
    }
    // Any other explosion style would leave the exploded cell filled and stall the cascade.
    if (info.symbolBomb < 1 || info.symbolBomb > 2) {
        engine::log("SlotDataManager::readSlotInfo SymbolBomb %d outside 1 to 2", info.symbolBomb);
        info.symbolBomb = 1;
    }
    return info;
}
