#pragma once
// One machine card of the lobby's carousel, 420 x 442. Its sprite ("CardBg.png") is in
// the scene graph; the card object is kept by the carousel.
//
// States: coming soon (slotID -1), locked (below its level and not in the limited-
// unlock list: lock and "Lv 10 x base index"), downloadable, downloading (a progress
// report arrived), failed (the download arrow again, with "Download failed / Tap to
// retry" where the bar stood), installed (collection button), chosen (an installed card tapped: the normal
// and Lucky Mode play buttons show).
//
// Node names, with <n> the machine number: "slotCard<n>" (the sprite), "cardButton<n>",
// "cardLock<n>", "cardLockLevel<n>", "cardStar<n>_<1-5>", "cardPearl<n>_<1-5>",
// "cardCollection<n>", "cardDownload<n>", "cardDownloadBar<n>" (with its reading
// "cardDownloadPercent<n>"), "cardRetry<n>", "cardNormal<n>",
// "cardMatch<n>"; the coming-soon card "slotCardComingSoon" with "cardComingSoon".
#include "engine/core/Ref.h"

namespace engine {
class Menu;
class Node;
class ProgressBar;
class Sprite;
}  // namespace engine

class ShadowLabelTTF;
class SlotScrollView;

class SlotCard : public engine::Ref {
public:
    static constexpr float kWidth = 420;
    static constexpr float kHeight = 442;

    // `position` is the card's 1-based place in the carousel; slotID -1 makes the
    // coming-soon card.
    static SlotCard* make(int slotID, int baseIndex, SlotScrollView* carousel, int position);

    // Refreshes the collection pulse and the "Lv" label.
    void updateUI();
    void setDownloadProgress(int percent);
    // Installed: collection instead of download button and bar (the lock is not
    // looked at: a machine fetched in the background may still be locked).
    void updateOnDownloadFinish();
    // The download failed: the bar goes, the download arrow and "Tap to retry" show.
    void updateOnDownloadFailed();
    void showPlayButtons(bool shown);

    void actionSlot(engine::Ref* sender);
    void actionNormalSlot(engine::Ref* sender);
    void actionMatchSlot(engine::Ref* sender);
    void actionCollection(engine::Ref* sender);

    engine::Sprite* getSprite() const { return sprite_.get(); }
    int getSlotID() const { return slotID_; }
    int getBaseIndex() const { return baseIndex_; }
    bool isLocked() const { return locked_; }
    bool isComingSoon() const { return slotID_ == -1; }
    bool arePlayButtonsShown() const;
    int visibleStars() const;
    int visiblePearls() const;

    // How many of the five pearls a machine at `baseIndex` shows at `playerLevel`.
    static int pearlCount(int playerLevel, int baseIndex);
    // Open: in the limited-unlock list, or its base index below the unlock level.
    static bool isOpen(int slotID, int baseIndex);

private:
    SlotCard(int slotID, int baseIndex, SlotScrollView* carousel, int position);
    bool build();
    bool buildComingSoon();
    void refreshStars();
    void refreshPearls();
    void applyState();
    void showDownloadBar(bool shown);
    void leaveFor(int playType);

    int slotID_;
    int baseIndex_;
    SlotScrollView* carousel_;  // owns the card
    int position_;
    bool locked_ = false;

    engine::RefPtr<engine::Sprite> sprite_;
    engine::Menu* mainButton_ = nullptr;  // children of the sprite
    engine::Node* lock_ = nullptr;
    ShadowLabelTTF* lockLevel_ = nullptr;
    engine::Node* stars_[5] = {};
    engine::Node* pearls_[5] = {};
    engine::Menu* collection_ = nullptr;
    engine::Node* collectionBase_ = nullptr;
    engine::Menu* download_ = nullptr;
    engine::Node* downloadBarBg_ = nullptr;
    engine::ProgressBar* downloadBar_ = nullptr;
    ShadowLabelTTF* downloadPercent_ = nullptr;
    ShadowLabelTTF* retry_ = nullptr;
    engine::Menu* normal_ = nullptr;
    engine::Menu* match_ = nullptr;
};
