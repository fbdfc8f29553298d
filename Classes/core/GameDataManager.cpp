#include "Classes/core/GameDataManager.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Classes/core/Game.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"

namespace {

constexpr const char* kFileName = "GameData.plist";

bool pathExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

const char* flagText(bool flag) {
    return flag ? "1" : "0";
}

engine::Dictionary* readPackagedRegistry() {
    std::string packaged = engine::FileUtils::shared().fullPathForFilename(kFileName);
    return engine::plist::readDictionaryFromFile(packaged);
}

}  // namespace

GameDataManager* GameDataManager::sharedGameDataManager() {
    static GameDataManager* instance = [] {
        auto* manager = new GameDataManager();  // lives as long as the process
        manager->open();
        return manager;
    }();
    return instance;
}

std::string GameDataManager::getWriteableResourcePath() {
    static std::string cached;
    if (!cached.empty()) return cached;
    std::string dir = engine::FileUtils::shared().getWritablePath();
    if (dir.empty()) return {};  // no answer yet: ask again next time
    cached = dir.back() == '/' ? dir : dir + "/";
    return cached;
}

bool GameDataManager::writeCCDictionary2Plist(engine::Dictionary* dictionary, const std::string& path) {
    if (!dictionary) {
        engine::log("GameDataManager::writeCCDictionary2Plist nothing to write to %s", path.c_str());
        return false;
    }
    return engine::plist::writeToFile(dictionary, path);
}

// ---- Opening -------------------------------------------------------------------------

void GameDataManager::open() {
    engine::Dictionary* loaded = nullptr;
    if (getWriteableResourcePath().empty()) {
        // Nowhere to keep it: the packaged registry serves this run and nothing is written.
        engine::log("GameDataManager::open no writable directory; the registry is not kept this run");
        loaded = readPackagedRegistry();
    } else {
        gameDataPath_ = getWriteableResourcePath() + kFileName;
        engine::removeLeftoverTemporaries(gameDataPath_);  // from a save that was killed
        copyGameData2Cache();
        loaded = loadWritableCopy();
    }
    gameData_ = loaded ? loaded : engine::Dictionary::create();
    if (!gameData_->arrayForKey("Slotlist")) gameData_->setObject(engine::Array::create(), "Slotlist");

    if (!gameData_->arrayForKey("SlotBaseOrder")) {
        engine::Dictionary* packaged = readPackagedRegistry();
        if (engine::Array* order = packaged ? packaged->arrayForKey("SlotBaseOrder") : nullptr) {
            gameData_->setObject(order, "SlotBaseOrder");
        } else {
            engine::log("GameDataManager::open no SlotBaseOrder in the registry or the packaged GameData.plist");
        }
    }
}

void GameDataManager::copyGameData2Cache() {
    std::string target = getWriteableResourcePath() + kFileName;
    if (pathExists(target)) {
        engine::log("GameData.plist exist:%s", target.c_str());
        return;
    }
    engine::log("GameData.plist not exist ,Copy GameData.plist to %s", target.c_str());
    copyPackagedFile();
}

bool GameDataManager::copyPackagedFile() {
    std::string target = getWriteableResourcePath() + kFileName;
    std::string packaged = engine::FileUtils::shared().fullPathForFilename(kFileName);
    std::optional<std::string> bytes = engine::FileUtils::shared().readFile(packaged);
    if (!bytes) {
        engine::log("GameDataManager::copyGameData2Cache no packaged GameData.plist at %s", packaged.c_str());
        return false;
    }
    // The bytes go over unchanged, and atomically: a kill here leaves no half file.
    return engine::replaceFileAtomically(target, *bytes);
}

engine::Dictionary* GameDataManager::loadWritableCopy() {
    if (!pathExists(gameDataPath_)) return nullptr;
    if (engine::Dictionary* loaded = engine::plist::readDictionaryFromFile(gameDataPath_)) return loaded;
    // A registry that cannot be read would otherwise cost the player every download:
    // keep it for inspection and start again from the packaged copy.
    if (!setAsideDamagedFile()) {
        // It cannot be kept aside, so it is not replaced either: the packaged registry
        // serves this run and nothing is written over the damaged file.
        gameDataPath_.clear();
        return readPackagedRegistry();
    }
    if (!copyPackagedFile()) return nullptr;
    return engine::plist::readDictionaryFromFile(gameDataPath_);
}

bool GameDataManager::setAsideDamagedFile() {
    const std::string base = gameDataPath_ + ".damaged-" + std::to_string(static_cast<long long>(engine::Clock::now()));
    std::string target = base;
    for (int n = 1; pathExists(target); ++n) target = base + "-" + std::to_string(n);
    if (::rename(gameDataPath_.c_str(), target.c_str()) != 0) {
        engine::log("GameDataManager::open %s is damaged and cannot be moved aside (%s); it is left as it is",
                    gameDataPath_.c_str(), std::strerror(errno));
        return false;
    }
    engine::log("GameDataManager::open %s is damaged; moved to %s, copying the packaged registry again",
                gameDataPath_.c_str(), target.c_str());
    return true;
}

// ---- By position ---------------------------------------------------------------------

engine::Array* GameDataManager::slotlist() const {
    return gameData_ ? gameData_->arrayForKey("Slotlist") : nullptr;
}

int GameDataManager::getSlotlistCount() const {
    engine::Array* list = slotlist();
    return list ? static_cast<int>(list->count()) : 0;
}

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

void GameDataManager::setTextAt(int i, const char* key, const std::string& text) {
    if (engine::Dictionary* entry = entryAt(i)) entry->setString(text, key);
}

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
    Game::sharedGame()->addSlotInfo();
}

// ---- Lobby order ---------------------------------------------------------------------

engine::Array* GameDataManager::getSlotBaseOrder() const {
    return gameData_ ? gameData_->arrayForKey("SlotBaseOrder") : nullptr;
}

engine::Array* GameDataManager::getSlotLimitedUnlockOrder() const {
    return gameData_ ? gameData_->arrayForKey("SlotLimitedUnlockOrder") : nullptr;
}

void GameDataManager::addSlotBaseOrder(engine::Array* order) {
    if (order && gameData_) gameData_->setObject(order, "SlotBaseOrder");
}

void GameDataManager::addSlotLimitedUnlockOrder(engine::Array* order) {
    if (order && gameData_) gameData_->setObject(order, "SlotLimitedUnlockOrder");
}

namespace {
int orderSlotID(engine::Ref* entry) {
    auto* dictionary = dynamic_cast<engine::Dictionary*>(entry);
    return dictionary ? dictionary->valueForKey("slotID")->intValue() : -1;
}
}  // namespace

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

void GameDataManager::genSlotOrder(engine::Array* out) const {
    if (!out) return;
    engine::Array* base = getSlotBaseOrder();
    engine::Array* working = base ? base->shallowCopy() : engine::Array::create();
    out->removeAllObjects();
    if (engine::Array* limited = getSlotLimitedUnlockOrder())
        for (const engine::RefPtr<engine::Ref>& entry : *limited) out->addObject(entry.get());
    for (const engine::RefPtr<engine::Ref>& entry : *out) {
        int id = orderSlotID(entry.get());
        for (size_t i = 0; i < working->count(); ++i) {
            if (orderSlotID(working->objectAtIndex(i)) == id) {
                working->removeObjectAtIndex(i);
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
    return writeCCDictionary2Plist(gameData_.get(), gameDataPath_);
}

bool GameDataManager::flush() {
    bool written = save();
    if (gameDataPath_.empty()) return false;
    // Memory follows the file, so both hold exactly the same texts.
    if (engine::Dictionary* reloaded = engine::plist::readDictionaryFromFile(gameDataPath_)) {
        gameData_ = reloaded;
    } else {
        engine::log("GameDataManager::flush cannot read %s back; keeping the registry in memory",
                    gameDataPath_.c_str());
    }
    return written;
}
