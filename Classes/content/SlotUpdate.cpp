/*
 * Brings the installed machine packages in line with a list fetched from the server. Control runs
 * as a chain of callbacks: getSlotlist fetches the list, updateGameData registers new machines,
 * downloadIcons fills the queue, and each finished transfer goes through nextInQueue until
 * onQueueDrained opens the machine phase or runs due retries. One queue of bare machine numbers
 * serves both package kinds, so downloadtype_ says what its entries mean and must not change while
 * it holds any. A failed job moves from the queue to resting_, then to due_, and returns to the
 * queue through runDueRetries.
 */
#include "Classes/content/SlotUpdate.h"

#include <algorithm>
#include <cstdio>

#include "Classes/content/CommonUtility.h"
#include "Classes/content/GameNetworking.h"
#include "Classes/core/Game.h"
#include "Classes/core/GameDataManager.h"
#include "Classes/core/LobbyOnScreen.h"
#include "Classes/core/User.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Plist.h"
#include "engine/scene/Director.h"

using engine::Array;
using engine::Dictionary;
using engine::String;

namespace {

// The slot-list service's fixed query.
constexpr const char* kSlotlistPath = "/meridian/Service.php?zipv=";
// Appended directly to kSlotlistPath, which ends in "zipv=", so the request continues
// "?zipv=1.2&AppID=" and then kAppID.
constexpr const char* kZipVersion = "1.2";
constexpr const char* kAppID = "com.velcaro.quillreels";
std::string writablePath() {
    return GameDataManager::getWriteableResourcePath();
}
GameDataManager* registry() {
    return GameDataManager::sharedGameDataManager();
}

// The registry's checksum text, or empty when it has none.
std::string textOf(const String* text) {
    return text ? text->getString() : std::string();
}

const char* packageName(DownloadType type) {
    return type == DownloadTypeIcon ? "icon" : "machine";
}
const char* addressKey(DownloadType type) {
    // These names are looked up in the downloaded list, and downloadIcons and downloadSlots pass
    // the same literals to enqueueListed, so a change here has to be made there too.
    return type == DownloadTypeIcon ? "IconURL" : "URL";
}
// The scheduler key of a job's retry.
std::string retryKey(int slotID, DownloadType type) {
    // The kind is part of the key because both packages of one machine can be resting at the same
    // time: "SlotUpdate retry icon 7" and "SlotUpdate retry machine 7" are separate timers.
    return std::string("SlotUpdate retry ") + packageName(type) + " " + std::to_string(slotID);
}

}  // namespace

SlotUpdate* SlotUpdate::sharedSlotUpdate() {
    // The instance is created on first use and not deleted here, which is what lets the transfer,
    // timer and main-thread callbacks capture a bare `this`.
    static SlotUpdate* instance = new SlotUpdate();
    return instance;
}

// Both containers start empty rather than null: lookups before the first answer give "", and the
// queue can be counted at once.
SlotUpdate::SlotUpdate() : serverSlotlist_(Dictionary::create()), downloadlist_(Array::create()) {}

std::string SlotUpdate::serverValue(int slotID, const std::string& key) const {
    Dictionary* slots = serverSlotlist_ ? serverSlotlist_->dictionaryForKey("Slotlist") : nullptr;
    Dictionary* entry = slots ? slots->dictionaryForKey("Slot" + std::to_string(slotID)) : nullptr;
    // Desktop and Android builds always read the phone packages.
    Dictionary* device = entry ? entry->dictionaryForKey("iPhone") : nullptr;
    // Callers read "" as "not offered": such a package is not queued, and one without a listed MD5
    // is refused after its transfer.
    return device ? device->valueForKey(key)->getString() : std::string();
}

bool SlotUpdate::isBusy() const {
    // Resting and due jobs count as busy as well, so a new update cannot refill the queue while
    // old retries are still waiting to use it.
    return listRequestRunning_ || transferRunning_ || !resting_.empty() || !due_.empty();
}

// ---- The slot list -------------------------------------------------------------

void SlotUpdate::getSlotlist() {
    // One update at a time: a second call while one runs would queue every
    // package twice over.
    if (isBusy()) {
        engine::log("SlotUpdate::getSlotlist an update is already under way");
        return;
    }
    // What a transfer that was killed left behind.
    deleteFile(writablePath() + "icon.zip");
    deleteFile(writablePath() + "slot.zip");
    // Must come before the first request, because the list fetch and the package downloads both
    // depend on the CA file it hands over.
    GameNetworking::sharedNetworking()->applyTrustSettings();
    getSlotlistFromServer();
}

void SlotUpdate::getSlotlistFromServer() {
    std::string url =
        GameNetworking::sharedNetworking()->contentBaseUrl() + kSlotlistPath + kZipVersion + "&AppID=" + kAppID;
    engine::log("getSlotlist url:%s", url.c_str());
    // Both callbacks clear this flag before anything else. The failure path may send a new request
    // that sets it again, and clearing it afterwards would hide that request from isBusy and
    // runDueRetries.
    listRequestRunning_ = true;
    tagDownloadInput input;
    input.url = url;
    input.path = writablePath() + "service.plist";
    input.maxBytes = kMaxSlotlistBytes;
    input.onSuccess = [this](const std::string& text) {
        listRequestRunning_ = false;
        engine::log("Done! Get service.plist success");
        // A 200 answer that is no property list, such as an error page, is treated like a failed
        // request and uses up one of the same retries.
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

// The counter is not reset in this class, so the retries are a budget for the whole run: failures
// 1, 2 and 3 each ask again at once, and the fourth ends the update after four requests.
void SlotUpdate::onGetSlotlistFailed() {
    engine::log("Get service.plist failure");
    ++listFailures_;
    if (listFailures_ <= kMaxRetries) getSlotlistFromServer();
}

void SlotUpdate::onGetSlotlistSuccess(Dictionary* list) {
    setserverSlotlist(list);
    updateGameData();
}

void SlotUpdate::updateGameData() {
    Dictionary* slots = serverSlotlist_->dictionaryForKey("Slotlist");
    // A list that parses but lacks this key ends the update here: it is not asked for again, and
    // neither the icon phase nor the machine phase starts.
    if (!slots) {
        engine::log("SlotUpdate: cannot find Slotlist key in dictionary");
        return;
    }
    // The profile keeps per-machine data by registry position, so a new machine is
    // added only as the next number after the registry's last.
    for (const auto& key : slots->allKeys()) {
        // "Slot12" gives 12. A key of four characters or fewer gives 0 and is passed over, as are
        // machines the registry already knows.
        int slotID = key.size() > 4 ? engine::textToInt(std::string_view(key).substr(4)) : 0;
        if (slotID <= 0 || registry()->getSlotIndexByID(slotID) >= 0) continue;
        // Computed anew for every key, because each addition moves it on: with 20 machines
        // registered, Slot21 is accepted and Slot23 is skipped.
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
    // Set before the loop because enqueueListed looks up earlier failures under the current type;
    // downloadHead and packagePath depend on it too.
    setdownloadtype(DownloadTypeIcon);
    engine::log("SlotUpdate:downloadIcons will start download");
    int count = static_cast<int>(registry()->getSlotlistCount());
    for (int i = 0; i < count; ++i) {
        int slotID = registry()->getSlotID(i);
        if (slotID >= 0 && isNeeded({slotID, DownloadTypeIcon})) enqueueListed(slotID, "IconURL");
    }
    if (downloadlist_->count() > 0) {
        // While this is set, downloadSlots, downloadSlotWithID and runDueRetries return at once,
        // so no machine number can get into a queue of icon jobs.
        iconPhase_ = true;
        engine::log("SlotUpdate:downloadIcons: will download %s", serverValue(headSlotID(), "IconURL").c_str());
        downloadHead();
        return;
    }
    engine::log("SlotUpdate:downloadIcons: no icon need to download");
    endIconPhase();
}

void SlotUpdate::endIconPhase() {
    // The orders are merged before the lobby is refreshed and before downloadSlots, which picks
    // its machines from the base order.
    registry()->addSlotBaseOrder(serverSlotlist_->arrayForKey("SlotBaseOrder"));
    registry()->addSlotLimitedUnlockOrder(serverSlotlist_->arrayForKey("SlotLimitedUnlockOrder"));
    registry()->flush();
    refreshLobby();
    downloadlist_->removeAllObjects();
    // The type and the phase flag must both change before downloadSlots is called, since it
    // returns at once while either still says icons.
    setdownloadtype(DownloadTypeSlot);
    iconPhase_ = false;
    downloadSlots();
}

void SlotUpdate::onIconInstalled(int slotID) {
    // The lobby is not refreshed per icon; endIconPhase or onQueueDrained does that once for the
    // whole queue.
    engine::log("SlotUpdate: the icon package of slot %d is installed", slotID);
}

// ---- Machine phase -------------------------------------------------------------

void SlotUpdate::downloadSlots() {
    // Icon packages (the phase, or retries of it) go first; the machines follow them.
    if (iconPhase_ || downloadtype_ == DownloadTypeIcon) return;
    engine::log("SlotUpdate::downloadSlots enter");
    // Taken before anything is added. If the queue already had entries, its head is being fetched
    // and nextInQueue will reach the new ones; calling downloadHead again would start a second
    // transfer.
    bool wasEmpty = downloadlist_->count() == 0;
    Array* baseOrder = registry()->getSlotBaseOrder();
    int orderCount = baseOrder ? static_cast<int>(baseOrder->count()) : 0;
    int unlockLevel = Game::sharedGame()->getUser()->getUnLockLevel();
    // With 20 machines in the order and unlock level 4, max is 5 and entries 0 to 4 are looked at;
    // at level 20 the order's length limits it to 20.
    int max = std::min(orderCount, unlockLevel + 1);
    engine::log("SlotUpdate::downloadSlots: slotlistcount %d, unlocklevel %d, max %d", orderCount, unlockLevel, max);

    auto slotIDAt = [&](int k) {
        Dictionary* entry = baseOrder->dictionaryAt(static_cast<size_t>(k));
        return entry ? entry->valueForKey("slotID")->intValue() : -1;
    };
    // The open machines that are missing, outdated or verified but not unpacked; then,
    // of every machine, those downloaded before that are outdated or not unpacked.
    for (int k = 0; k < max; ++k) {
        const int slotID = slotIDAt(k);
        if (isNeeded({slotID, DownloadTypeSlot})) enqueueListed(slotID, "URL");
    }
    // Starts from 0 again without queueing anything twice, because enqueue drops numbers already
    // present. Machines from the first pass therefore keep their earlier places.
    for (int k = 0; k < orderCount; ++k) {
        const int slotID = slotIDAt(k);
        // isNeeded first: it answers false for a number the registry does not know.
        if (isNeeded({slotID, DownloadTypeSlot}) && registry()->getisSlotDownloadWithID(slotID))
            enqueueListed(slotID, "URL");
    }
    if (!wasEmpty) return;
    if (downloadlist_->count() > 0) {
        downloadHead();
    } else {
        // Retries that came due during the icon phase were held back by runDueRetries, so they
        // need this call when there is nothing else to fetch.
        runDueRetries();
    }
}

void SlotUpdate::downloadSlotWithID(int slotID) {
    // A tap during icon work is dropped, not remembered, because the queue can hold only one kind
    // of package at a time.
    if (iconPhase_ || downloadtype_ == DownloadTypeIcon || isQueued(slotID) || registry()->getSlotIndexByID(slotID) < 0)
        return;
    if (registry()->getisSlotPerloadedWithID(slotID) || registry()->getisSlotDownloadWithID(slotID)) return;
    // The player asked: a failed package does not wait for the end of its rest.
    const Job job{slotID, DownloadTypeSlot};
    // The job must leave both resting_ and due_, or its old retry would still be pending beside
    // the attempt started here. The timer exists only while the job is in resting_.
    if (resting_.erase(job) > 0)
        engine::Director::shared().getScheduler().unschedule(retryKey(job.slotID, job.type), this);
    due_.erase(std::remove(due_.begin(), due_.end(), job), due_.end());
    if (serverValue(slotID, "URL").empty()) {
        engine::log("SlotUpdate: slot %d has no URL in the slot list, not queued", slotID);
        return;
    }
    // Uses enqueue rather than enqueueListed, which would turn away a job that has already failed
    // in this run.
    enqueue(slotID);
    // A count of 1 means the new entry is the head and nothing else is being fetched; with more,
    // it waits for nextInQueue.
    if (downloadlist_->count() == 1) downloadHead();
}

void SlotUpdate::onSlotInstalled(int slotID) {
    Game::sharedGame()->saveJustInstalledSlot(slotID);
    if (SlotCardView* cards = slotCards()) cards->reloadSlotCard(slotID);
}

// ---- Transfers -----------------------------------------------------------------

std::string SlotUpdate::packagePath() const {
    // One fixed file name per kind is enough because transfers run one at a time. The path is
    // worked out again after the transfer, so downloadtype_ has to stay the same until the outcome
    // is handled.
    return writablePath() + (downloadtype_ == DownloadTypeIcon ? "icon.zip" : "slot.zip");
}

void SlotUpdate::downloadHead() {
    int slotID = headSlotID();
    // A new attempt withdraws the failure mark, so isMachineDownloadFailed is false while the
    // transfer runs.
    if (downloadtype_ == DownloadTypeSlot) failedMachines_.erase(slotID);
    std::string url = serverValue(slotID, addressKey(downloadtype_));
    transferRunning_ = true;
    DownloadListener listener;
    // Runs on the transfer's worker, so it only stores the atomics and posts. The posted call
    // reads whatever is newest by then, not necessarily the numbers that caused it.
    listener.onProgress = [this](double received, double total, int id) {
        progressReceived_ = received;
        progressTotal_ = total;
        progressSlotID_ = id;
        engine::MainThreadQueue::shared().post([this] { downloadProgress(); });
    };
    listener.onFinished = [this](bool succeeded, int, const std::string& reason) {
        // Cleared before the outcome is handled, because both handlers can start the next
        // transfer, which sets it again. Cleared afterwards, it would report idle during that
        // transfer.
        transferRunning_ = false;
        if (succeeded) {
            onDownloadSuccess();
        } else {
            onDownloadpFailed(reason);
        }
    };
    download(url, packagePath(), slotID, std::move(listener));
}

void SlotUpdate::onDownloadSuccess() {
    engine::log("SlotUpdate::onDownloadSuccess");
    const int slotID = headSlotID();
    if (slotID < 0) return;
    const bool icon = downloadtype_ == DownloadTypeIcon;
    // The listed MD5 is compared as text, and this same text is what the registry stores, so
    // isNeeded later compares like with like.
    const std::string target = serverValue(slotID, icon ? "IconMD5" : "MD5");
    const std::string downloaded = getFileMD5(packagePath());
    engine::log("SlotUpdate::onDownloadSuccess targetMD5: %s", target.c_str());
    engine::log("SlotUpdate::onDownloadSuccess file downloaded MD5: %s", downloaded.c_str());
    // An error page or a damaged file is a failed transfer, and the registry never
    // calls a package installed that was not verified.
    if (target.empty()) return onDownloadpFailed("the slot list gives no MD5 for it");
    if (downloaded != target) return onDownloadpFailed("its MD5 " + downloaded + " is not the listed " + target);

    PackageInstall install;
    install.slotID = slotID;
    install.package = icon ? MachineFolder::Package::Icon : MachineFolder::Package::Art;
    install.md5 = target;
    // Deliberately crosswise: an icon install passes the machine package's MD5, and a machine
    // install passes the icon package's.
    install.otherPackageMD5 = textOf(icon ? registry()->getMD5WithID(slotID) : registry()->getIconMD5WithID(slotID));
    // Captures copies, so it does not depend on the queue or the current phase. Its result is that
    // of the save, which lets the installer learn that the record was not written.
    install.recordInRegistry = [slotID, icon, target] {
        if (icon) {
            registry()->setIconMD5WithID(slotID, target);
            registry()->setisIconDownloadWithID(slotID, true);
        } else {
            registry()->setisSlotDownloadWithID(slotID, true);
            registry()->setMD5WithID(slotID, target);
            // Machine packages carry this additional flag, and isNeeded asks for it: one marked
            // downloaded but not installed is fetched again. Icons have no counterpart.
            registry()->setisInstalledWithID(slotID, true);
        }
        return registry()->save();
    };
    std::string reason;
    if (!installPackage(packagePath(), install, &reason)) return onDownloadpFailed(reason);
    // Done before nextInQueue, because the next package of this kind is written to the same path.
    deleteFile(packagePath());
    if (icon) {
        onIconInstalled(slotID);
    } else {
        onSlotInstalled(slotID);
    }
    nextInQueue();
}

// Transfer errors, MD5 mismatches and refused installs all end here, so each counts as one attempt
// and takes the job off the queue.
void SlotUpdate::onDownloadpFailed(const std::string& reason) {
    const int slotID = headSlotID();
    if (slotID < 0) return;
    const Job job{slotID, downloadtype_};
    deleteFile(packagePath());  // nothing refused stays behind
    ++failureCount_;
    // Attempts 1 to 3 each schedule a retry and the fourth gives up, making four tries in all.
    // Taps add to the same count, so a failure after a later tap is the fifth and schedules
    // nothing.
    const int attempts = ++failures_[job];
    if (attempts <= kMaxRetries) {
        engine::log(
            "SlotUpdate::onDownloadpFailed the %s package of slot %d failed: %s; tried again in %g s "
            "(retry %d of %d)",
            packageName(job.type), slotID, reason.c_str(), retryDelaySeconds_, attempts, kMaxRetries);
        scheduleRetry(job);
    } else {
        engine::log(
            "SlotUpdate::onDownloadpFailed the %s package of slot %d failed: %s; not tried again before the "
            "next start",
            packageName(job.type), slotID, reason.c_str());
    }
    if (job.type == DownloadTypeSlot) {
        failedMachines_.insert(slotID);
        if (SlotCardView* cards = slotCards()) cards->showSlotDownloadFailed(slotID);
    }
    nextInQueue();
}

void SlotUpdate::nextInQueue() {
    // The finished entry goes first, since downloadHead and headSlotID work on entry 0.
    downloadlist_->removeObjectAtIndex(0);
    if (downloadlist_->count() > 0) {
        downloadHead();
    } else {
        onQueueDrained();
    }
}

void SlotUpdate::onQueueDrained() {
    if (iconPhase_) {
        endIconPhase();
        return;
    }
    // Outside the icon phase, a drained icon queue can only have come from runDueRetries.
    if (downloadtype_ == DownloadTypeIcon) {
        // Retried icons are in: the lobby shows them, and their machines may follow.
        refreshLobby();
        // Needed before downloadSlots, which returns at once while the type is still icons. That
        // call then starts the machines or, with none to fetch, the remaining due retries.
        setdownloadtype(DownloadTypeSlot);
        downloadSlots();
        return;
    }
    Game::sharedGame()->save();
    registry()->flush();
    runDueRetries();
}

void SlotUpdate::downloadProgress() {
    SlotCardView* cards = slotCards();
    // The call was posted earlier, so by now the transfer may have ended or the player may have
    // left the lobby; such late calls are ignored.
    if (downloadtype_ != DownloadTypeSlot || downloadlist_->count() == 0 || !cards) return;
    double total = progressTotal_;
    // Without a known total there is no percentage, and the division below is avoided.
    if (total <= 0) return;
    // 3,000,000 of 4,000,000 bytes gives 75. The fraction is cut off, so 999 of 1,000 shows 99,
    // and 100 appears only when all bytes are in.
    int percent = static_cast<int>(progressReceived_ / total * 100.0);
    cards->setSlotDownloadProgress(progressSlotID_, percent);
}

SlotUpdate::SlotCardView* SlotUpdate::slotCards() const {
    // A cross-cast: the screen is held as LobbyOnScreen, and SlotCardView is a separate interface
    // it may implement. The result is null when there is no lobby or it lacks the interface, so
    // callers check it.
    return dynamic_cast<SlotCardView*>(Game::sharedGame()->getCurHomeLayer());
}

void SlotUpdate::refreshLobby() const {
    if (LobbyOnScreen* lobby = Game::sharedGame()->getCurHomeLayer()) lobby->updateUI();
}

// ---- Retries -------------------------------------------------------------------

void SlotUpdate::scheduleRetry(const Job& job) {
    resting_.insert(job);
    engine::Director::shared().getScheduler().scheduleOnce(
        [this, job](float) {
            // The rest may end while something else is being fetched, so the job is parked in due_
            // first; runDueRetries starts it now or leaves it for the end of the queue.
            resting_.erase(job);
            if (std::find(due_.begin(), due_.end(), job) == due_.end()) due_.push_back(job);
            runDueRetries();
        },
        this, retryKey(job.slotID, job.type), retryDelaySeconds_);
}

void SlotUpdate::runDueRetries() {
    if (due_.empty() || transferRunning_ || listRequestRunning_ || iconPhase_ || downloadlist_->count() > 0) return;
    // Icons go first when both kinds are due. Only one kind is queued per pass, and the other
    // stays in due_ for a later one.
    const bool icons =
        std::any_of(due_.begin(), due_.end(), [](const Job& job) { return job.type == DownloadTypeIcon; });
    setdownloadtype(icons ? DownloadTypeIcon : DownloadTypeSlot);
    std::vector<Job> otherKind;
    for (const Job& job : due_) {
        if (job.type != downloadtype_) {
            // Kept for later, whereas jobs of the current kind leave due_ even when not queued:
            // they are no longer needed, already queued or no longer offered.
            otherKind.push_back(job);
        } else if (isNeeded(job) && !isQueued(job.slotID) && !serverValue(job.slotID, addressKey(job.type)).empty()) {
            enqueue(job.slotID);
        }
    }
    due_ = std::move(otherKind);
    if (downloadlist_->count() > 0) {
        downloadHead();
        return;
    }
    // Nothing of this kind was worth fetching. The type goes back to machines so that taps and
    // level-ups are not blocked, and the second call handles the other kind. The recursion ends
    // because each pass removes one kind from due_.
    setdownloadtype(DownloadTypeSlot);
    runDueRetries();
}

bool SlotUpdate::isNeeded(const Job& job) const {
    // The getters below without "WithID" take this registry position, not the machine number. Both
    // are plain ints, so a mix-up would compile.
    const int i = registry()->getSlotIndexByID(job.slotID);
    if (i < 0) return false;
    if (job.type == DownloadTypeIcon) {
        // A preloaded package is never fetched. Otherwise a stored "ab12" against a listed "ab12"
        // needs nothing, while a listed "cd34" makes the package outdated.
        return !registry()->getisIconPerloaded(i) &&
               (!registry()->getisIconDownload(i) ||
                serverValue(job.slotID, "IconMD5") != textOf(registry()->getIconMD5(i)));
    }
    return !registry()->getisSlotPerloaded(i) && (!registry()->getisSlotDownload(i) || !registry()->getisInstalled(i) ||
                                                  serverValue(job.slotID, "MD5") != textOf(registry()->getMD5(i)));
}

// ---- The queue -----------------------------------------------------------------

bool SlotUpdate::isQueued(int slotID) const {
    // The head is included, so a machine already being fetched counts as queued and is not added a
    // second time.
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
    // A machine the server no longer offers would fail every try.
    if (serverValue(slotID, addressKey).empty()) {
        engine::log("SlotUpdate: slot %d has no %s in the slot list, not queued", slotID, addressKey);
        return;
    }
    // A job that failed in this run waits for its retry.
    if (hasFailed({slotID, downloadtype_})) return;
    enqueue(slotID);
}

int SlotUpdate::headSlotID() const {
    String* head = downloadlist_->stringAt(0);
    // -1 means there is no head; the outcome handlers stop on it instead of treating it as a
    // machine number.
    return head ? head->intValue() : -1;
}
