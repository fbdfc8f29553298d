#pragma once
// The package updater: asks the slot-list service which machines exist, adds new
// ones to the registry, then fetches, checks and installs packages in the
// background — first every missing or outdated icon package, then the machine
// packages of the machines the player has opened plus the next one, and later
// whatever machine the player taps or a level-up opens.
//
// Rules that bite:
//   - All state changes happen on the main thread. A transfer runs on its own
//     detached worker, which writes only its file and the progress numbers below
//     and posts its outcome back.
//   - At most one transfer at a time; the queue's head is the one under way.
//   - Each machine's icon package and art package is a job of its own. A job that
//     fails (transfer error, error page, stall or trickle, too large, wrong MD5, a
//     package refused by the unpacker) is logged once with its reason and leaves the
//     queue, so the machines behind it go on. It is tried again after a rest of
//     retryDelaySeconds, at most kMaxRetries times in one run, and at the next start.
//   - A package is installed as a new version of the machine's folder
//     (installPackage); the registry takes its MD5 and flags only once it is in
//     place, so a failure leaves the previous version installed with its MD5.
//   - The slot list is refused above kMaxSlotlistBytes; a failed list is asked again
//     at once, three times.
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Value.h"

enum DownloadType {
    DownloadTypeSlot = 0,  // machine packages
    DownloadTypeIcon = 1,  // icon packages
};

class SlotUpdate : public engine::Ref {
public:
    // What the updater shows on the lobby's machine cards. The lobby screen
    // implements it beside LobbyOnScreen; the updater reaches it only while the
    // lobby is the current screen (Game::getCurHomeLayer), and refreshes the whole
    // lobby through LobbyOnScreen::updateUI.
    class SlotCardView {
    public:
        virtual ~SlotCardView() = default;
        // The machine's package has been installed: rebuild its card.
        virtual void reloadSlotCard(int slotID) = 0;
        // The machine's package download has reached `percent` (0-100).
        virtual void setSlotDownloadProgress(int slotID, int percent) = 0;
        // The machine's package failed (transfer, checksum or install); a tap on its card
        // tries again at once.
        virtual void showSlotDownloadFailed(int slotID) = 0;
    };

    static constexpr int kMaxRetries = 3;
    static constexpr size_t kMaxSlotlistBytes = 1024 * 1024;

    static SlotUpdate* sharedSlotUpdate();

    // Starts the whole update; the start-up sequence calls it once.
    void getSlotlist();
    // Selects and starts machine packages (also after every level-up).
    void downloadSlots();
    // The player tapped machine n, which is not installed. A machine whose package
    // failed is tried at once, without waiting for its rest to end.
    void downloadSlotWithID(int slotID);

    // A slot-list request or a transfer is under way, or a failed job waits for its
    // retry.
    bool isBusy() const;
    bool isIconPhase() const { return iconPhase_; }
    // Failed package attempts in this run, of every job.
    int getFailureCount() const { return failureCount_; }
    // The last attempt at machine n's package failed and no new one is under way (its
    // card shows the failure).
    bool isMachineDownloadFailed(int slotID) const { return failedMachines_.count(slotID) > 0; }
    // How long a failed job rests before it is tried again: a minute, so a server
    // that is down is not asked over and over. Tests shorten it.
    void setRetryDelaySeconds(float seconds) { retryDelaySeconds_ = seconds; }

    virtual engine::Dictionary* getserverSlotlist() const { return serverSlotlist_.get(); }
    virtual void setserverSlotlist(engine::Dictionary* list) { serverSlotlist_ = list; }
    virtual DownloadType getdownloadtype() const { return downloadtype_; }
    virtual void setdownloadtype(DownloadType type) { downloadtype_ = type; }
    virtual engine::Array* getdownloadlist() const { return downloadlist_.get(); }
    virtual void setdownloadlist(engine::Array* list) { downloadlist_ = list; }

    // A value of machine n's entry in the slot list ("IconURL", "IconMD5", "URL",
    // "MD5"); empty when any step of the lookup is missing.
    std::string serverValue(int slotID, const std::string& key) const;

private:
    // One package of one machine.
    struct Job {
        int slotID;
        DownloadType type;
        auto operator<=>(const Job&) const = default;
    };

    SlotUpdate();

    void getSlotlistFromServer();
    void onGetSlotlistFailed();
    void onGetSlotlistSuccess(engine::Dictionary* list);
    void updateGameData();
    void downloadIcons();
    void endIconPhase();
    void onDownloadSuccess();
    void onDownloadpFailed(const std::string& reason);
    void onIconInstalled(int slotID);
    void onSlotInstalled(int slotID);
    void downloadProgress();
    // Fetches the head's package of the current phase.
    void downloadHead();
    // The head is done (installed or failed): the next one, or the end of the queue.
    void nextInQueue();
    void onQueueDrained();

    // Failed jobs rest, then wait for the queue to be free; due ones run as a queue of
    // their own kind once it is.
    void scheduleRetry(const Job& job);
    void runDueRetries();
    bool hasFailed(const Job& job) const { return failures_.count(job) > 0; }
    // Whether the job's package is still missing or outdated.
    bool isNeeded(const Job& job) const;

    bool isQueued(int slotID) const;
    void enqueue(int slotID);
    // Queues the machine only when the slot list gives the package's address and the
    // job has not failed in this run (its retry takes care of it).
    void enqueueListed(int slotID, const char* addressKey);
    int headSlotID() const;
    std::string packagePath() const;
    // The lobby's card view while the lobby is the current screen, else nullptr.
    SlotCardView* slotCards() const;
    void refreshLobby() const;

    engine::RefPtr<engine::Dictionary> serverSlotlist_;
    DownloadType downloadtype_ = DownloadTypeSlot;
    engine::RefPtr<engine::Array> downloadlist_;
    int listFailures_ = 0;
    int failureCount_ = 0;
    bool iconPhase_ = false;
    bool listRequestRunning_ = false;
    bool transferRunning_ = false;

    float retryDelaySeconds_ = 60;
    std::map<Job, int> failures_;  // failed attempts per job in this run
    std::set<Job> resting_;        // failed, waiting for the rest to end
    std::vector<Job> due_;         // rested, waiting for the queue to be free
    std::set<int> failedMachines_;  // machine packages whose last attempt failed

    // Written by the transfer's worker, read on the main thread.
    std::atomic<double> progressReceived_{0};
    std::atomic<double> progressTotal_{0};
    std::atomic<int> progressSlotID_{0};
};
