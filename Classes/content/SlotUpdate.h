#pragma once
// The package updater: asks the slot-list service which machines exist, adds new
// ones to the registry, then fetches, checks and unpacks packages in the
// background — first every missing or outdated icon package, then the machine
// packages of the machines the player has opened plus the next one, and later
// whatever machine the player taps or a level-up opens.
//
// Rules that bite:
//   - All state changes happen on the main thread. A transfer runs on its own
//     detached worker, which writes only its file and the progress numbers below
//     and posts its outcome back.
//   - At most one transfer at a time; the queue's head is the one under way.
//   - One failure counter, reset only when the icon phase starts and when it ends:
//     three repeats are shared by every transfer after that until the next start.
//     A transfer error, a stalled transfer and a checksum mismatch all count, so a
//     server that keeps sending a wrong file cannot make us download for ever.
//   - A machine package that was verified but failed to unpack is queued again at
//     the next start (it is marked downloaded but not installed).
#include <atomic>
#include <string>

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
    };

    static SlotUpdate* sharedSlotUpdate();

    // Starts the whole update; the start-up sequence calls it once.
    void getSlotlist();
    // Selects and starts machine packages (also after every level-up).
    void downloadSlots();
    // The player tapped machine n, which is not installed.
    void downloadSlotWithID(int slotID);

    // A slot-list request or a transfer is under way.
    bool isBusy() const { return listRequestRunning_ || transferRunning_; }
    bool isIconPhase() const { return iconPhase_; }
    int getFailureCount() const { return failureCount_; }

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
    SlotUpdate();

    void getSlotlistFromServer();
    void onGetSlotlistFailed();
    void onGetSlotlistSuccess(engine::Dictionary* list);
    void updateGameData();
    void downloadIcons();
    void endIconPhase();
    void onDownloadSuccess();
    void onDownloadpFailed();
    void onIconInstalled(int slotID);
    void onSlotInstalled(int slotID);
    void downloadProgress();
    // Fetches the head's package of the current phase.
    void downloadHead();

    bool isQueued(int slotID) const;
    void enqueue(int slotID);
    // Queues the machine only when the slot list gives the package's address.
    void enqueueListed(int slotID, const char* addressKey);
    int headSlotID() const;
    std::string packagePath() const;
    // The lobby's card view while the lobby is the current screen, else nullptr.
    SlotCardView* slotCards() const;
    void refreshLobby() const;

    engine::RefPtr<engine::Dictionary> serverSlotlist_;
    DownloadType downloadtype_ = DownloadTypeSlot;
    engine::RefPtr<engine::Array> downloadlist_;
    int failureCount_ = 0;
    bool iconPhase_ = false;
    bool listRequestRunning_ = false;
    bool transferRunning_ = false;

    // Written by the transfer's worker, read on the main thread.
    std::atomic<double> progressReceived_{0};
    std::atomic<double> progressTotal_{0};
    std::atomic<int> progressSlotID_{0};
};
