#include "Classes/content/SlotUpdate.h"

#include <algorithm>

#include "Classes/content/CommonUtility.h"
#include "Classes/content/GameNetworking.h"
#include "Classes/core/Game.h"
#include "Classes/core/GameDataManager.h"
#include "Classes/core/LobbyOnScreen.h"
#include "Classes/core/User.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Plist.h"

using engine::Array;
using engine::Dictionary;
using engine::String;

namespace {

// The slot-list service's fixed query.
constexpr const char* kSlotlistPath = "/meridian/Service.php?zipv=";
constexpr const char* kZipVersion = "1.2";
constexpr const char* kAppID = "com.velcaro.quillreels";
// Repeats after a first failure, shared as described in the header.
constexpr int kMaxRepeats = 3;

std::string writablePath() {
    return GameDataManager::getWriteableResourcePath();
}
std::string slotDirectory(int slotID) {
    return writablePath() + "Slot" + std::to_string(slotID);
}
GameDataManager* registry() {
    return GameDataManager::sharedGameDataManager();
}

// The registry's checksum text, or empty when it has none.
std::string textOf(const String* text) {
    return text ? text->getString() : std::string();
}

}  // namespace

SlotUpdate* SlotUpdate::sharedSlotUpdate() {
    static SlotUpdate* instance = new SlotUpdate();
    return instance;
}

SlotUpdate::SlotUpdate() : serverSlotlist_(Dictionary::create()), downloadlist_(Array::create()) {}

std::string SlotUpdate::serverValue(int slotID, const std::string& key) const {
    Dictionary* slots = serverSlotlist_ ? serverSlotlist_->dictionaryForKey("Slotlist") : nullptr;
    Dictionary* entry = slots ? slots->dictionaryForKey("Slot" + std::to_string(slotID)) : nullptr;
    // Desktop and Android builds always read the phone packages.
    Dictionary* device = entry ? entry->dictionaryForKey("iPhone") : nullptr;
    return device ? device->valueForKey(key)->getString() : std::string();
}

// ---- The slot list -------------------------------------------------------------

void SlotUpdate::getSlotlist() {
    // One update at a time: a second call while one runs would queue every
    // package twice over.
    if (isBusy()) {
        engine::log("SlotUpdate::getSlotlist an update is already under way");
        return;
    }
    GameNetworking::sharedNetworking()->applyTrustSettings();
    getSlotlistFromServer();
}

void SlotUpdate::getSlotlistFromServer() {
    std::string url =
        GameNetworking::sharedNetworking()->contentBaseUrl() + kSlotlistPath + kZipVersion + "&AppID=" + kAppID;
    engine::log("getSlotlist url:%s", url.c_str());
    listRequestRunning_ = true;
    tagDownloadInput input;
    input.url = url;
    input.path = writablePath() + "service.plist";
    input.onSuccess = [this](const std::string& text) {
        listRequestRunning_ = false;
        engine::log("Done! Get service.plist success");
        Dictionary* list = engine::plist::readDictionaryFromText(text);
        if (!list) {
            engine::log("Cannot parse dictionary");
            onGetSlotlistFailed();
        } else {
            engine::log("Will call onGetSlotlistSuccess");
            onGetSlotlistSuccess(list);
        }
    };
    input.onFailure = [this] {
        listRequestRunning_ = false;
        onGetSlotlistFailed();
    };
    GameNetworking::sharedNetworking()->downloadTextFile(std::move(input));
}

void SlotUpdate::onGetSlotlistFailed() {
    engine::log("Get service.plist failure");
    ++failureCount_;
    if (failureCount_ <= kMaxRepeats) getSlotlistFromServer();
}

void SlotUpdate::onGetSlotlistSuccess(Dictionary* list) {
    setserverSlotlist(list);
    updateGameData();
}

void SlotUpdate::updateGameData() {
    Dictionary* slots = serverSlotlist_->dictionaryForKey("Slotlist");
    if (!slots) {
        engine::log("SlotUpdate: cannot find Slotlist key in dictionary");
        return;
    }
    // The profile keeps per-machine data by registry position, so a new machine is
    // added only as the next number after the registry's last.
    for (const auto& key : slots->allKeys()) {
        int slotID = key.size() > 4 ? engine::textToInt(std::string_view(key).substr(4)) : 0;
        if (slotID <= 0 || registry()->getSlotIndexByID(slotID) >= 0) continue;
        int expected = static_cast<int>(registry()->getSlotlistCount()) + 1;
        if (slotID != expected) {
            engine::log("SlotUpdate::updateGameData skipping %s: the next machine number is %d", key.c_str(), expected);
            continue;
        }
        registry()->addItem2GameData(slotID, false, false, false, false, false, "", "");
    }
    Game::sharedGame()->loadSlotColletionData();
    registry()->flush();
    downloadIcons();
}

// ---- Icon phase ----------------------------------------------------------------

void SlotUpdate::downloadIcons() {
    failureCount_ = 0;
    setdownloadtype(DownloadTypeIcon);
    engine::log("SlotUpdate:downloadIcons will start download");
    int count = static_cast<int>(registry()->getSlotlistCount());
    for (int i = 0; i < count; ++i) {
        int slotID = registry()->getSlotID(i);
        if (slotID < 0 || registry()->getisIconPerloaded(i)) continue;
        bool downloaded = registry()->getisIconDownload(i);
        if (!downloaded || serverValue(slotID, "IconMD5") != textOf(registry()->getIconMD5(i)))
            enqueueListed(slotID, "IconURL");
    }
    if (downloadlist_->count() > 0) {
        iconPhase_ = true;
        engine::log("SlotUpdate:downloadIcons: will download %s", serverValue(headSlotID(), "IconURL").c_str());
        downloadHead();
        return;
    }
    engine::log("SlotUpdate:downloadIcons: no icon need to download");
    endIconPhase();
}

void SlotUpdate::endIconPhase() {
    registry()->addSlotBaseOrder(serverSlotlist_->arrayForKey("SlotBaseOrder"));
    registry()->addSlotLimitedUnlockOrder(serverSlotlist_->arrayForKey("SlotLimitedUnlockOrder"));
    registry()->flush();
    refreshLobby();
    failureCount_ = 0;
    downloadlist_->removeAllObjects();
    setdownloadtype(DownloadTypeSlot);
    iconPhase_ = false;
    downloadSlots();
}

void SlotUpdate::onIconInstalled(int slotID) {
    deleteFile(writablePath() + "icon.zip");
    registry()->setisIconDownloadWithID(slotID, true);
    downloadlist_->removeObjectAtIndex(0);
    if (downloadlist_->count() > 0) {
        downloadHead();
    } else {
        endIconPhase();
    }
}

// ---- Machine phase -------------------------------------------------------------

void SlotUpdate::downloadSlots() {
    if (iconPhase_) return;
    engine::log("SlotUpdate::downloadSlots enter");
    bool wasEmpty = downloadlist_->count() == 0;
    Array* baseOrder = registry()->getSlotBaseOrder();
    int orderCount = baseOrder ? static_cast<int>(baseOrder->count()) : 0;
    int unlockLevel = Game::sharedGame()->getUser()->getUnLockLevel();
    int max = std::min(orderCount, unlockLevel + 1);
    engine::log("SlotUpdate::downloadSlots: slotlistcount %d, unlocklevel %d, max %d", orderCount, unlockLevel, max);

    auto slotIDAt = [&](int k) {
        Dictionary* entry = baseOrder->dictionaryAt(static_cast<size_t>(k));
        return entry ? entry->valueForKey("slotID")->intValue() : -1;
    };
    auto outdated = [&](int slotID) { return serverValue(slotID, "MD5") != textOf(registry()->getMD5WithID(slotID)); };
    // A package that was verified but did not unpack is fetched again.
    auto needsRefresh = [&](int slotID) {
        return registry()->getisSlotDownloadWithID(slotID) && !registry()->getisSlotPerloadedWithID(slotID) &&
               (outdated(slotID) || !registry()->getisInstalledWithID(slotID));
    };
    for (int k = 0; k < max; ++k) {
        int slotID = slotIDAt(k);
        if (registry()->getSlotIndexByID(slotID) < 0) continue;
        bool missing = !registry()->getisSlotPerloadedWithID(slotID) && !registry()->getisSlotDownloadWithID(slotID);
        if (missing || needsRefresh(slotID)) enqueueListed(slotID, "URL");
    }
    for (int k = 0; k < orderCount; ++k) {
        int slotID = slotIDAt(k);
        if (registry()->getSlotIndexByID(slotID) >= 0 && needsRefresh(slotID)) enqueueListed(slotID, "URL");
    }
    if (wasEmpty && downloadlist_->count() > 0) downloadHead();
}

void SlotUpdate::downloadSlotWithID(int slotID) {
    if (iconPhase_ || isQueued(slotID) || registry()->getSlotIndexByID(slotID) < 0) return;
    if (registry()->getisSlotPerloadedWithID(slotID) || registry()->getisSlotDownloadWithID(slotID)) return;
    enqueueListed(slotID, "URL");
    if (downloadlist_->count() == 1) downloadHead();
}

void SlotUpdate::onSlotInstalled(int slotID) {
    deleteFile(writablePath() + "slot.zip");
    registry()->setisInstalledWithID(slotID, true);
    downloadlist_->removeObjectAtIndex(0);
    Game::sharedGame()->saveJustInstalledSlot(slotID);
    if (SlotCardView* cards = slotCards()) cards->reloadSlotCard(slotID);
    if (downloadlist_->count() > 0) {
        downloadHead();
    } else {
        Game::sharedGame()->save();
        registry()->flush();
    }
}

// ---- Transfers -----------------------------------------------------------------

std::string SlotUpdate::packagePath() const {
    return writablePath() + (downloadtype_ == DownloadTypeIcon ? "icon.zip" : "slot.zip");
}

void SlotUpdate::downloadHead() {
    int slotID = headSlotID();
    std::string url = serverValue(slotID, downloadtype_ == DownloadTypeIcon ? "IconURL" : "URL");
    transferRunning_ = true;
    DownloadListener listener;
    listener.onProgress = [this](double received, double total, int id) {
        progressReceived_ = received;
        progressTotal_ = total;
        progressSlotID_ = id;
        engine::MainThreadQueue::shared().post([this] { downloadProgress(); });
    };
    listener.onFinished = [this](bool succeeded, int) {
        transferRunning_ = false;
        if (succeeded) {
            onDownloadSuccess();
        } else {
            onDownloadpFailed();
        }
    };
    download(url, packagePath(), slotID, std::move(listener));
}

void SlotUpdate::onDownloadSuccess() {
    engine::log("SlotUpdate::onDownloadSuccess");
    int slotID = headSlotID();
    if (slotID < 0) return;
    const bool icon = downloadtype_ == DownloadTypeIcon;
    const std::string target = serverValue(slotID, icon ? "IconMD5" : "MD5");
    const std::string downloaded = getFileMD5(packagePath());
    engine::log("SlotUpdate::onDownloadSuccess targetMD5: %s", target.c_str());
    engine::log("SlotUpdate::onDownloadSuccess file downloaded MD5: %s", downloaded.c_str());
    // An error page or a damaged file is a failed transfer: it uses up a repeat,
    // and the registry never calls a package downloaded that was not verified.
    if (target.empty() || downloaded != target) {
        engine::log("SlotUpdate::onDownloadSuccess MD5 different, will redownload");
        onDownloadpFailed();
        return;
    }
    bool installed = false;
    if (icon) {
        registry()->setIconMD5WithID(slotID, target);
        createDirectory(slotDirectory(slotID));
        installed = unzip(packagePath(), slotDirectory(slotID));
        if (!installed) engine::log("SlotUpdate::onDownloadSuccess before onInstalledIconFailed");
    } else {
        registry()->setisSlotDownloadWithID(slotID, true);
        registry()->setMD5WithID(slotID, target);
        installed = unzip(packagePath(), slotDirectory(slotID));
        if (!installed) engine::log("SlotUpdate::onDownloadSuccess unpacking failed, slot %d stays queued", slotID);
    }
    registry()->save();
    if (!installed) return;
    if (icon) {
        onIconInstalled(slotID);
    } else {
        onSlotInstalled(slotID);
    }
}

void SlotUpdate::onDownloadpFailed() {
    ++failureCount_;
    engine::log("SlotUpdate::onDownloadpFailed will retry, retry time %d", failureCount_);
    if (failureCount_ <= kMaxRepeats && headSlotID() >= 0) downloadHead();
}

void SlotUpdate::downloadProgress() {
    SlotCardView* cards = slotCards();
    if (downloadtype_ != DownloadTypeSlot || downloadlist_->count() == 0 || !cards) return;
    double total = progressTotal_;
    if (total <= 0) return;
    int percent = static_cast<int>(progressReceived_ / total * 100.0);
    cards->setSlotDownloadProgress(progressSlotID_, percent);
}

SlotUpdate::SlotCardView* SlotUpdate::slotCards() const {
    return dynamic_cast<SlotCardView*>(Game::sharedGame()->getCurHomeLayer());
}

void SlotUpdate::refreshLobby() const {
    if (LobbyOnScreen* lobby = Game::sharedGame()->getCurHomeLayer()) lobby->updateUI();
}

// ---- The queue -----------------------------------------------------------------

bool SlotUpdate::isQueued(int slotID) const {
    for (const auto& item : *downloadlist_) {
        auto* text = dynamic_cast<String*>(item.get());
        if (text && text->intValue() == slotID) return true;
    }
    return false;
}

void SlotUpdate::enqueue(int slotID) {
    if (!isQueued(slotID)) downloadlist_->addObject(String::create(std::to_string(slotID)));
}

void SlotUpdate::enqueueListed(int slotID, const char* addressKey) {
    // A machine the server no longer offers would fail every repeat and hold up
    // the whole queue behind it.
    if (serverValue(slotID, addressKey).empty()) {
        engine::log("SlotUpdate: slot %d has no %s in the slot list, not queued", slotID, addressKey);
        return;
    }
    enqueue(slotID);
}

int SlotUpdate::headSlotID() const {
    String* head = downloadlist_->stringAt(0);
    return head ? head->intValue() : -1;
}
