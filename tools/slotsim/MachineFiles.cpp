/*
 * Settles which data files a simulator run reads, then turns them into a filled machine
 * configuration. Locating only builds paths; loading reads them in a fixed order: level data,
 * special-symbol chances, an optional machine overlay and, for Lucky Mode, the match data. What
 * was read is handed to the configuration's own load, which has the last word on completeness.
 */
#include "tools/slotsim/MachineFiles.h"

#include <cstdio>
#include <filesystem>

#include "Classes/slot/rules/SlotDataManager.h"
#include "engine/core/Plist.h"

MachineFiles MachineFiles::locate(const std::string& dir, const std::string& levelFile) {
    MachineFiles files;
    std::filesystem::path folder = dir;
    if (!levelFile.empty()) {
        files.levelFile = levelFile;
        const std::filesystem::path beside = std::filesystem::path(levelFile).parent_path();
        // The special-symbol file alone decides the folder: if it is missing beside the level
        // file, the Lucky Mode data comes from `dir` too. A bare file name has an empty parent
        // path, so the test looks in the working directory.
        if (std::filesystem::exists(beside / "SpecialWinData.plist")) folder = beside;
    } else {
        files.levelFile = (folder / "Slot1Data.plist").string();
    }
    files.specialFile = (folder / "SpecialWinData.plist").string();
    files.matchFile = (folder / "MatchModeData.plist").string();
    return files;
}

bool MachineFiles::load(PlayType playType, MachineConfig& config) const {
    engine::Dictionary* level = engine::plist::readDictionaryFromFile(levelFile);
    if (!level || !level->dictionaryForKey("LEVEL")) {
        std::fprintf(stderr, "slotsim: %s holds no level data\n", levelFile.c_str());
        return false;
    }
    engine::Dictionary* special = engine::plist::readDictionaryFromFile(specialFile);
    // Not fatal: the null pointer is passed on, and the run goes ahead without special symbols.
    if (!special) std::fprintf(stderr, "slotsim: %s unreadable; special symbols never appear\n", specialFile.c_str());

    if (!machineFile.empty() && playType == PlayTypeNormal) {
        if (!std::filesystem::exists(machineFile)) {
            std::fprintf(stderr, "slotsim: no %s; the machine plays the shared maths\n", machineFile.c_str());
        } else {
            engine::Dictionary* machine = engine::plist::readDictionaryFromFile(machineFile);
            // An unreadable file and refused maths both leave `level` null, so one check covers
            // both.
            level = machine ? SlotDataManager::withMachineMaths(level, machine, special, machineFile) : nullptr;
            if (!level) {
                std::fprintf(stderr, "slotsim: %s is refused (see the log)\n", machineFile.c_str());
                return false;
            }
        }
    }
    // Looked up only now because the merge above may have replaced `level`.
    const engine::Dictionary* levelData = level->dictionaryForKey("LEVEL");
    const engine::Dictionary* playData = levelData;
    if (playType == PlayTypeLuckyMode) {
        engine::Dictionary* match = engine::plist::readDictionaryFromFile(matchFile);
        playData = match ? match->dictionaryForKey("MatchMode") : nullptr;
        if (!playData) {
            std::fprintf(stderr, "slotsim: %s holds no Lucky Mode data\n", matchFile.c_str());
            return false;
        }
    }
    if (!config.load(levelData, playData, special)) {
        std::fprintf(stderr, "slotsim: the configuration in %s is incomplete (see the log)\n", levelFile.c_str());
        return false;
    }
    return true;
}
