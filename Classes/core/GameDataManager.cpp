/*
 * Holds the registry of machines, a plist dictionary whose "Slotlist" has one entry per machine,
 * in memory and in a file in the writable directory. open chooses the source once: the file, its
 * last good copy, the packaged registry, or a rebuild from the install records in the machine
 * folders; it then adds installs that were interrupted and recovered. Accessors work by list
 * position, and the WithID forms translate a machine number into a position first. Setters change
 * memory only, so a change lasts beyond the run only after save or flush. An empty gameDataPath_
 * means that nothing is written.
 */
#include "Classes/core/GameDataManager.h"

#include <filesystem>
#include <map>
#include <regex>

#include "Classes/core/Game.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "GameData.plist";

// Flags are kept in the plist as the texts "1" and "0" and read back with boolValue.
const char* flagText(bool flag) {
    return flag ? "1" : "0";
}

engine::Dictionary* readPackagedRegistry() {
    std::string packaged = engine::FileUtils::shared().fullPathForFilename(kFileName);
    return engine::plist::readDictionaryFromFile(packaged);
}

// A null registry and one without a "Slotlist" both count as 0.
size_t machineCount(engine::Dictionary* registry) {
    engine::Array* list = registry ? registry->arrayForKey("Slotlist") : nullptr;
    return list ? list->count() : 0;
}

// What the game needs of a registry: a "Slotlist" holding machine n at position n - 1,
// and at least one machine when the packaged registry has any.
bool isUsableRegistry(engine::Dictionary* registry, size_t minimumMachines) {
    engine::Array* list = registry ? registry->arrayForKey("Slotlist") : nullptr;
    if (!list || list->count() < minimumMachines) return false;
    for (size_t i = 0; i < list->count(); ++i) {
        engine::Dictionary* entry = list->dictionaryAt(i);
        // SlotIDs 1, 2, 4 fail at i = 2, where 3 is expected. A gap, a duplicate or a different
        // order therefore makes the whole registry unusable.
        if (!entry || !entry->hasKey("SlotID") || entry->valueForKey("SlotID")->intValue() != static_cast<int>(i) + 1)
            return false;
    }
    return true;
}

// A machine known by number alone: nothing downloaded, preloaded or installed, and both checksums
// empty. The rebuild fills in the rest from an install record when there is one.
engine::Dictionary* newMachineEntry(int n) {
    engine::Dictionary* entry = engine::Dictionary::create();
    entry->setString(std::to_string(n), "SlotID");
    for (const char* flag : {"isSlotDownload", "isSlotPerloaded", "isInstalled", "isIconDownload", "isIconPerloaded"})
        entry->setString("0", flag);
    entry->setString("", "IconMD5");
    entry->setString("", "MD5");
    return entry;
}

// The machine folders in the writable directory whose install record checks out;
// machine numbers have at most four digits, so a stray folder cannot make the
// rebuilt registry grow without end.
std::map<int, InstallRecord> installedMachines() {
    // The whole name has to match: "Slot12" is machine 12, while "Slot12345" and "Slot12.tmp" are
    // passed over.
    static const std::regex folderName(R"(Slot([0-9]{1,4}))");
    std::map<int, InstallRecord> installed;
    std::error_code ec;
    // With the error_code argument, a directory that cannot be opened gives an empty range instead
    // of an exception, and the result is an empty map.
    for (const auto& item : fs::directory_iterator(GameDataManager::getWriteableResourcePath(), ec)) {
        std::smatch match;
        const std::string name = item.path().filename().string();
        if (!std::regex_match(name, match, folderName) || !item.is_directory(ec)) continue;
        // Four digits at most means 9999 at most, so stoi cannot overflow here.
        const int slotID = std::stoi(match[1].str());
        if (std::optional<InstallRecord> record = MachineFolder(slotID).verifiedRecord()) installed[slotID] = *record;
    }
    return installed;
}

}  // namespace

// open runs while this static is being initialized, so code it reaches must not call this function
// again. getWriteableResourcePath is static and can be used during that time.
GameDataManager* GameDataManager::sharedGameDataManager() {
    static GameDataManager* instance = [] {
        auto* manager = new GameDataManager();  // lives as long as the process
        manager->open();
        return manager;
    }();
    return instance;
}

// The result ends in a slash, so callers append a file name directly: "/data" is returned as
// "/data/". Only a non-empty answer is cached.
std::string GameDataManager::getWriteableResourcePath() {
    static std::string cached;
    if (!cached.empty()) return cached;
    std::string dir = engine::FileUtils::shared().getWritablePath();
    if (dir.empty()) return {};  // no answer yet: ask again next time
    cached = dir.back() == '/' ? dir : dir + "/";
    return cached;
}

// ---- Opening -------------------------------------------------------------------------

void GameDataManager::open() {
    engine::Dictionary* loaded = nullptr;
    std::vector<int> recovered;
    if (getWriteableResourcePath().empty()) {
        // Nowhere to keep it: the packaged registry serves this run and nothing is written.
        engine::log("GameDataManager::open no writable directory; the registry is not kept this run");
        // gameDataPath_ and file_ both stay unset on this branch; save tests the path first and so
        // never reaches the empty file_.
        loaded = readPackagedRegistry();
    } else {
        // The folders first: a rebuild below must see each machine's one version.
        recovered = MachineFolder::recoverInterruptedInstalls();
        gameDataPath_ = getWriteableResourcePath() + kFileName;
        // When the packaged registry lists ten machines the minimum is 1, and a writable file with
        // an empty "Slotlist" is rejected as damaged. When the packaged one lists none the minimum
        // is 0 and an empty list is accepted.
        const size_t minimumMachines = machineCount(readPackagedRegistry()) > 0 ? 1 : 0;
        // The check is kept by file_ and outlives this call, so it captures the minimum by value.
        file_.emplace(gameDataPath_, [minimumMachines](std::string_view text) {
            return isUsableRegistry(engine::plist::readDictionaryFromText(text), minimumMachines);
        });
        loaded = loadWritableCopy();
    }
    // From here on gameData_ is not null and has a "Slotlist", even if no source could be read.
    // addItem2GameData relies on that when it appends without a test.
    gameData_ = loaded ? loaded : engine::Dictionary::create();
    if (!gameData_->arrayForKey("Slotlist")) gameData_->setObject(engine::Array::create(), "Slotlist");

    // An order already in the loaded registry wins; the packaged one only fills a gap. The
    // addition is in memory and reaches the file with the next save.
    if (!gameData_->arrayForKey("SlotBaseOrder")) {
        engine::Dictionary* packaged = readPackagedRegistry();
        if (engine::Array* order = packaged ? packaged->arrayForKey("SlotBaseOrder") : nullptr) {
            gameData_->setObject(order, "SlotBaseOrder");
        } else {
            engine::log("GameDataManager::open no SlotBaseOrder in the registry or the packaged GameData.plist");
        }
    }
    // Comes last because it looks machines up in the finished "Slotlist" and may save the
    // registry.
    recordRecoveredInstalls(recovered);
}

// Returns the registry to use this run, or null when nothing could be read, which open turns into
// an empty dictionary.
engine::Dictionary* GameDataManager::loadWritableCopy() {
    engine::LastGoodFile::Loaded loaded = file_->load();
    switch (loaded.source) {
        case engine::LastGoodFile::Source::Main:
            engine::log("GameData.plist exist:%s", gameDataPath_.c_str());
            return engine::plist::readDictionaryFromText(loaded.text);
        case engine::LastGoodFile::Source::LastGood:
            engine::log("GameDataManager::open %s is missing or damaged; the last good copy is loaded",
                        gameDataPath_.c_str());
            return engine::plist::readDictionaryFromText(loaded.text);
        case engine::LastGoodFile::Source::Nothing:
            break;
    }
    if (file_->isWriteBlocked()) {
        // It can neither be read nor kept aside, so it is not replaced either: the
        // packaged registry serves this run and nothing is written over the file.
        gameDataPath_.clear();
        // With the path cleared, save and flush both return false for the rest of the run, which
        // is what protects the file.
        return readPackagedRegistry();
    }
    // Nothing set aside means there was no file, as on a first run, and the packaged registry is
    // enough. A file set aside was damaged, and machines it listed may still be on disk, so their
    // records are collected.
    if (!loaded.setAside) return copyGameData2Cache();
    return rebuildFromInstalledMachines();
}

// A failed write is only logged: the registry is still returned and serves from memory. Null means
// the packaged file could not be read.
engine::Dictionary* GameDataManager::copyGameData2Cache() {
    engine::log("GameData.plist not exist ,Copy GameData.plist to %s", gameDataPath_.c_str());
    std::string packaged = engine::FileUtils::shared().fullPathForFilename(kFileName);
    std::optional<std::string> bytes = engine::FileUtils::shared().readFile(packaged);
    if (!bytes) {
        engine::log("GameDataManager::copyGameData2Cache no packaged GameData.plist at %s", packaged.c_str());
        return nullptr;
    }
    // The bytes go over unchanged, and atomically: a kill here leaves no half file.
    if (!file_->save(*bytes)) engine::log("GameDataManager::copyGameData2Cache the copy was not written");
    return engine::plist::readDictionaryFromText(*bytes);
}

engine::Dictionary* GameDataManager::rebuildFromInstalledMachines() {
    engine::Dictionary* packaged = readPackagedRegistry();
    engine::Dictionary* rebuilt = packaged ? packaged : engine::Dictionary::create();
    engine::Array* list = rebuilt->arrayForKey("Slotlist");
    if (!list) {
        list = engine::Array::create();
        rebuilt->setObject(list, "Slotlist");
    }
    // Assigned before the records are applied, because setInstalledFromRecord finds and changes
    // entries through gameData_.
    gameData_ = rebuilt;
    const std::map<int, InstallRecord> installed = installedMachines();
    // Machines the slot list added after the packaged ones keep their numbers.
    const int highest = installed.empty() ? 0 : installed.rbegin()->first;
    // With ten packaged machines and 13 the highest installed, entries 11, 12 and 13 are added
    // even if 11 and 12 have no folder. The gaps must be filled, since isUsableRegistry wants
    // machine n at position n - 1. The map is sorted, so its last key is the highest number.
    for (int n = static_cast<int>(list->count()) + 1; n <= highest; ++n) list->addObject(newMachineEntry(n));
    for (const auto& [slotID, record] : installed) setInstalledFromRecord(slotID, record);
    engine::log(
        "GameDataManager::open %s and its last good copy are damaged; rebuilt from the packaged registry "
        "and %zu installed machines",
        gameDataPath_.c_str(), installed.size());
    if (!file_->save(engine::plist::writeToText(rebuilt)))
        engine::log("GameDataManager::open the rebuilt registry was not written");
    return rebuilt;
}

// A machine without a record or without a registry entry is skipped. The registry is written once
// after the loop, and only if an entry was updated.
void GameDataManager::recordRecoveredInstalls(const std::vector<int>& slotIDs) {
    bool changed = false;
    for (int slotID : slotIDs) {
        std::optional<InstallRecord> record = MachineFolder(slotID).record();
        if (!record || getSlotIndexByID(slotID) < 0) continue;
        setInstalledFromRecord(slotID, *record);
        changed = true;
    }
    if (changed) save();
}

// Art and icon are handled separately: a record with only an icon leaves the installed flag and
// the art checksum untouched. Nothing is ever cleared here.
void GameDataManager::setInstalledFromRecord(int n, const InstallRecord& record) {
    const int i = getSlotIndexByID(n);
    if (i < 0) return;
    if (record.art) {
        setisInstalled(i, true);
        setMD5(i, record.art->md5);
        // A machine marked as preloaded keeps its download flag as it is; only the others are
        // marked as downloaded. The icon below follows the same rule.
        if (!getisSlotPerloaded(i)) setisSlotDownload(i, true);
    }
    if (record.icon) {
        setIconMD5(i, record.icon->md5);
        if (!getisIconPerloaded(i)) setisIconDownload(i, true);
    }
}

// ---- By position ---------------------------------------------------------------------

engine::Array* GameDataManager::slotlist() const {
    return gameData_ ? gameData_->arrayForKey("Slotlist") : nullptr;
}

int GameDataManager::getSlotlistCount() const {
    engine::Array* list = slotlist();
    return list ? static_cast<int>(list->count()) : 0;
}

// The one bounds check behind the accessors by position. The -1 that getSlotIndexByID gives for an
// unknown machine ends here as null, so flags read false, texts read null and setters do nothing.
engine::Dictionary* GameDataManager::entryAt(int i) const {
    if (!GUARD_CHECK(i >= 0 && i < getSlotlistCount())) return nullptr;
    return slotlist()->dictionaryAt(static_cast<size_t>(i));
}

bool GameDataManager::flagAt(int i, const char* key) const {
    engine::Dictionary* entry = entryAt(i);
    return entry && entry->valueForKey(key)->boolValue();
}

engine::String* GameDataManager::textAt(int i, const char* key) const {
    engine::Dictionary* entry = entryAt(i);
    return entry ? entry->get<engine::String>(key) : nullptr;
}

// The position setters all pass through here. The entry changes in memory only; the caller decides
// when to save, so several changes can share one write.
void GameDataManager::setTextAt(int i, const char* key, const std::string& text) {
    if (engine::Dictionary* entry = entryAt(i)) entry->setString(text, key);
}

// -1 for a position outside the list and for an entry that has no "SlotID".
int GameDataManager::getSlotID(int i) const {
    engine::Dictionary* entry = entryAt(i);
    if (!entry || !entry->hasKey("SlotID")) return -1;
    return entry->valueForKey("SlotID")->intValue();
}

bool GameDataManager::getisSlotDownload(int i) const {
    return flagAt(i, "isSlotDownload");
}
bool GameDataManager::getisIconDownload(int i) const {
    return flagAt(i, "isIconDownload");
}
bool GameDataManager::getisSlotPerloaded(int i) const {
    return flagAt(i, "isSlotPerloaded");
}
bool GameDataManager::getisIconPerloaded(int i) const {
    return flagAt(i, "isIconPerloaded");
}
bool GameDataManager::getisInstalled(int i) const {
    return flagAt(i, "isInstalled");
}
engine::String* GameDataManager::getMD5(int i) const {
    return textAt(i, "MD5");
}
engine::String* GameDataManager::getIconMD5(int i) const {
    return textAt(i, "IconMD5");
}
void GameDataManager::setisSlotDownload(int i, bool flag) {
    setTextAt(i, "isSlotDownload", flagText(flag));
}
void GameDataManager::setisIconDownload(int i, bool flag) {
    setTextAt(i, "isIconDownload", flagText(flag));
}
void GameDataManager::setisInstalled(int i, bool flag) {
    setTextAt(i, "isInstalled", flagText(flag));
}
void GameDataManager::setMD5(int i, const std::string& md5) {
    setTextAt(i, "MD5", md5);
}
void GameDataManager::setIconMD5(int i, const std::string& md5) {
    setTextAt(i, "IconMD5", md5);
}

// ---- By machine number ---------------------------------------------------------------

int GameDataManager::getSlotIndexByID(int n) const {
    engine::Array* list = slotlist();
    if (!list) return -1;
    for (size_t i = 0; i < list->count(); ++i) {
        engine::Dictionary* entry = list->dictionaryAt(i);
        if (entry && entry->hasKey("SlotID") && entry->valueForKey("SlotID")->intValue() == n)
            return static_cast<int>(i);
    }
    return -1;
}

// These forms search the list on each call. Code that reads or sets several values of one machine
// can look up the position once and use the forms by position.
bool GameDataManager::getisSlotDownloadWithID(int n) const {
    return getisSlotDownload(getSlotIndexByID(n));
}
bool GameDataManager::getisIconDownloadWithID(int n) const {
    return getisIconDownload(getSlotIndexByID(n));
}
bool GameDataManager::getisInstalledWithID(int n) const {
    return getisInstalled(getSlotIndexByID(n));
}
bool GameDataManager::getisSlotPerloadedWithID(int n) const {
    return getisSlotPerloaded(getSlotIndexByID(n));
}
bool GameDataManager::getisIconPerloadedWithID(int n) const {
    return getisIconPerloaded(getSlotIndexByID(n));
}
engine::String* GameDataManager::getMD5WithID(int n) const {
    return getMD5(getSlotIndexByID(n));
}
engine::String* GameDataManager::getIconMD5WithID(int n) const {
    return getIconMD5(getSlotIndexByID(n));
}
void GameDataManager::setisSlotDownloadWithID(int n, bool flag) {
    setisSlotDownload(getSlotIndexByID(n), flag);
}
void GameDataManager::setisIconDownloadWithID(int n, bool flag) {
    setisIconDownload(getSlotIndexByID(n), flag);
}
void GameDataManager::setisInstalledWithID(int n, bool flag) {
    setisInstalled(getSlotIndexByID(n), flag);
}
void GameDataManager::setMD5WithID(int n, const std::string& md5) {
    setMD5(getSlotIndexByID(n), md5);
}
void GameDataManager::setIconMD5WithID(int n, const std::string& md5) {
    setIconMD5(getSlotIndexByID(n), md5);
}

// Appends without looking at n. It has to be the current count plus one, for example 11 after ten
// machines: any other number, once saved, makes isUsableRegistry reject the file at the next
// start. Nothing is written here, so the caller must save.
void GameDataManager::addItem2GameData(int n, bool isSlotDownload, bool isSlotPerloaded, bool isIconDownload,
                                       bool isIconPerloaded, bool isInstalled, const std::string& iconMD5,
                                       const std::string& md5) {
    engine::Dictionary* entry = engine::Dictionary::create();
    entry->setString(std::to_string(n), "SlotID");
    entry->setString(flagText(isSlotDownload), "isSlotDownload");
    entry->setString(flagText(isSlotPerloaded), "isSlotPerloaded");
    entry->setString(flagText(isInstalled), "isInstalled");
    entry->setString(flagText(isIconDownload), "isIconDownload");
    entry->setString(flagText(isIconPerloaded), "isIconPerloaded");
    entry->setString(iconMD5, "IconMD5");
    entry->setString(md5, "MD5");
    slotlist()->addObject(entry);
    // The profile gets its entry after the registry has grown, which keeps the two lists in step.
    Game::sharedGame()->addSlotInfo();
}

// ---- Lobby order ---------------------------------------------------------------------

engine::Array* GameDataManager::getSlotBaseOrder() const {
    return gameData_ ? gameData_->arrayForKey("SlotBaseOrder") : nullptr;
}

engine::Array* GameDataManager::getSlotLimitedUnlockOrder() const {
    return gameData_ ? gameData_->arrayForKey("SlotLimitedUnlockOrder") : nullptr;
}

// Replaces the whole order in memory; a null order is ignored and the current one stays. The
// limited order below behaves the same way.
void GameDataManager::addSlotBaseOrder(engine::Array* order) {
    if (order && gameData_) gameData_->setObject(order, "SlotBaseOrder");
}

void GameDataManager::addSlotLimitedUnlockOrder(engine::Array* order) {
    if (order && gameData_) gameData_->setObject(order, "SlotLimitedUnlockOrder");
}

namespace {
// Order entries spell their key "slotID", unlike the "SlotID" of the "Slotlist" entries. An entry
// that is not a dictionary gives -1.
int orderSlotID(engine::Ref* entry) {
    auto* dictionary = dynamic_cast<engine::Dictionary*>(entry);
    return dictionary ? dictionary->valueForKey("slotID")->intValue() : -1;
}
}  // namespace

// The result is a position in the lobby order, not in the "Slotlist", so it must not be passed to
// the accessors by position.
int GameDataManager::getIndexWithSlotIDInBaseOrder(int n) const {
    engine::Array* order = getSlotBaseOrder();
    if (!order) return -1;
    for (size_t i = 0; i < order->count(); ++i)
        if (orderSlotID(order->objectAtIndex(i)) == n) return static_cast<int>(i);
    return -1;
}

bool GameDataManager::isInLimitedUnlockList(int n) const {
    engine::Array* limited = getSlotLimitedUnlockOrder();
    if (!limited) return false;
    for (const engine::RefPtr<engine::Ref>& entry : *limited)
        if (orderSlotID(entry.get()) == n) return true;
    return false;
}

// Fills out with the limited machines first, then the rest of the base order, each machine of the
// limited list being taken out of the base part. Base 1, 2, 3, 4 with limited 3, 1 gives 3, 1, 2,
// 4. A limited machine that the base order lacks is still listed.
void GameDataManager::genSlotOrder(engine::Array* out) const {
    if (!out) return;
    engine::Array* base = getSlotBaseOrder();
    // Entries are removed from a copy, because the stored base order must stay complete for
    // getIndexWithSlotIDInBaseOrder and for the next save.
    engine::Array* working = base ? base->shallowCopy() : engine::Array::create();
    out->removeAllObjects();
    if (engine::Array* limited = getSlotLimitedUnlockOrder())
        for (const engine::RefPtr<engine::Ref>& entry : *limited) out->addObject(entry.get());
    for (const engine::RefPtr<engine::Ref>& entry : *out) {
        int id = orderSlotID(entry.get());
        for (size_t i = 0; i < working->count(); ++i) {
            if (orderSlotID(working->objectAtIndex(i)) == id) {
                working->removeObjectAtIndex(i);
                // Removal shifts the later entries down, so the scan stops here. One base entry is
                // removed per limited entry.
                break;
            }
        }
    }
    for (const engine::RefPtr<engine::Ref>& entry : *working) out->addObject(entry.get());
}

// ---- Storage -------------------------------------------------------------------------

bool GameDataManager::save() {
    if (gameDataPath_.empty()) {
        engine::log("GameDataManager::save no writable directory; the registry stays in memory");
        return false;
    }
    if (!gameData_) return false;
    return file_->save(engine::plist::writeToText(gameData_.get()));
}

bool GameDataManager::flush() {
    bool written = save();
    if (gameDataPath_.empty()) return false;
    // Memory follows the file, so both hold exactly the same texts.
    if (engine::Dictionary* reloaded = engine::plist::readDictionaryFromFile(gameDataPath_)) {
        // This replaces the whole tree. Lists, entries and texts fetched before a flush belong to
        // the old one, so fetch them again afterwards.
        gameData_ = reloaded;
    } else {
        engine::log("GameDataManager::flush cannot read %s back; keeping the registry in memory",
                    gameDataPath_.c_str());
    }
    // Reports the write alone; a failed read back is logged and does not change the result.
    return written;
}
