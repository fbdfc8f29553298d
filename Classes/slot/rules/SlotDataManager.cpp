#include "Classes/slot/rules/SlotDataManager.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"

SlotDataManager* SlotDataManager::shared() {
    // Process-wide and never destroyed.
    static SlotDataManager* instance = new SlotDataManager();
    return instance;
}

engine::Dictionary* SlotDataManager::readPackaged(const std::string& name) {
    const std::string path = engine::FileUtils::shared().fullPathForFilename(name);
    engine::Dictionary* data = engine::plist::readDictionaryFromFile(path);
    if (!data) engine::log("SlotDataManager::readPackaged cannot read %s", name.c_str());
    return data;
}

engine::Dictionary* SlotDataManager::getSlotData() { return readPackaged("Slot1Data.plist"); }

engine::Dictionary* SlotDataManager::getSlotDataFastWithCache() {
    if (!cachedSlotData_) cachedSlotData_ = getSlotData();
    return cachedSlotData_.get();
}

engine::Dictionary* SlotDataManager::getMatchModeData() { return readPackaged("MatchModeData.plist"); }

engine::Dictionary* SlotDataManager::getSpecialWinData() { return readPackaged("SpecialWinData.plist"); }

std::string SlotDataManager::machineFilePath(const std::string& name, int slotID) {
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
    if (data->hasKey("isSpinBtnRotate")) info.isSpinBtnRotate = data->valueForKey("isSpinBtnRotate")->boolValue();
    if (data->hasKey("SymbolSelect")) info.symbolSelect = data->valueForKey("SymbolSelect")->intValue();
    if (data->hasKey("SymbolBomb")) info.symbolBomb = data->valueForKey("SymbolBomb")->intValue();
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
