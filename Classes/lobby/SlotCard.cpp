/*
 * Builds a machine's card as a sprite with its buttons, stars, pearls, lock and download parts,
 * then changes its look mostly by switching the visibility of those nodes. The build ends with
 * applyState, which settles locked, downloadable or installed from the unlock rules and the
 * install registry. Progress, failure and finish reports then arrive through the carousel and move
 * the card between its download looks. A tap is answered according to the same state, by starting
 * a download or offering the two play buttons, which lead to the loading screen.
 */
#include "Classes/lobby/SlotCard.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Classes/content/CommonUtility.h"
#include "Classes/content/SlotUpdate.h"
#include "Classes/core/Game.h"
#include "Classes/core/GameDataManager.h"
#include "Classes/core/User.h"
#include "Classes/lobby/CollectionLayer.h"
#include "Classes/lobby/HomeLayer.h"
#include "Classes/lobby/LoadingLayer.h"
#include "Classes/lobby/SlotScrollView.h"
#include "Classes/ui/MyMenu.h"
#include "Classes/ui/ShadowLabelTTF.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"

namespace {

// Marks the collection button's pulse, so that updateUI can find and stop the running one.
constexpr int kPulseTag = 7301;
constexpr float kCentreX = SlotCard::kWidth / 2;
// Where the collection base stands, low on the right of the card.
constexpr float kCollectionX = 352;
constexpr float kCollectionY = 66;
constexpr float kDownloadBarWidth = 110;  // the collection base's width, in its place
constexpr float kRetryX = 338;            // the failure's two lines, between the pearls and the frame
constexpr engine::Color3B kLockedTint{120, 120, 130};
constexpr engine::Color3B kRetryColour{255, 150, 110};

void pressSound() {
    engine::AudioEngine::shared().playEffect("button.wav");
}

// The name goes on the button itself, so a tap on the name lands on the picture.
engine::Menu* named(engine::Menu* menu, const std::string& name) {
    // A null menu passes straight through, so a missing picture ends as a null member. applyState
    // later reaches the picture by the same route, the menu's first child.
    if (!menu) return nullptr;
    menu->setName(name + "Menu");
    if (!menu->getChildren().empty()) menu->getChildren().front()->setName(name);
    return menu;
}

std::string numbered(const char* name, int slotID) {
    return name + std::to_string(slotID);
}

}  // namespace

SlotCard::SlotCard(int slotID, int baseIndex, SlotScrollView* carousel, int position)
    : slotID_(slotID), baseIndex_(baseIndex), carousel_(carousel), position_(position) {}

// The card goes to the autorelease pool before it is built, so a failed build needs no delete. The
// caller must take its own reference to keep the card, as the carousel does by storing it in
// cards_.
SlotCard* SlotCard::make(int slotID, int baseIndex, SlotScrollView* carousel, int position) {
    auto* card = new SlotCard(slotID, baseIndex, carousel, position);
    engine::autoreleased(card);
    const bool built = slotID == -1 ? card->buildComingSoon() : card->build();
    return built ? card : nullptr;
}

// The limited-unlock list is asked first and wins whatever the base index. Otherwise the unlock
// level works as a count: at 3, base indexes 0, 1 and 2 are open and 3 is not. A negative index is
// never opened by level.
bool SlotCard::isOpen(int slotID, int baseIndex) {
    GameDataManager* registry = GameDataManager::sharedGameDataManager();
    if (registry->isInLimitedUnlockList(slotID)) return true;
    return baseIndex >= 0 && baseIndex < Game::sharedGame()->getUser()->getUnLockLevel();
}

// Machines start counting ten levels apart, so base index 2 counts from level 20. Level 20 itself
// gives 0 % and no pearl, levels 21 and 22 give one, level 25 gives 50 % and three, and level 29
// gives 90 % and five. From level 30 the count stays at five.
int SlotCard::pearlCount(int playerLevel, int baseIndex) {
    const int d = playerLevel - 10 * baseIndex;
    if (d < 0) return 0;
    if (d >= 10) return 5;
    // The share of the ten levels since the machine opened, in percent.
    const int p = static_cast<int>(static_cast<float>(d) / 10.0f * 100.0f);
    if (p == 0) return 0;
    if (p <= 20) return 1;
    if (p <= 40) return 2;
    if (p <= 60) return 3;
    if (p <= 80) return 4;
    return 5;
}

// Makes just the background and a centred button. The other part pointers stay null and locked_
// stays false, so the methods the carousel calls on its whole row must allow for null parts.
bool SlotCard::buildComingSoon() {
    sprite_ = engine::Sprite::createFromFrameOrFile("CardBg.png");
    if (!sprite_) {
        engine::log("SlotCard::buildComingSoon no picture CardBg.png");
        return false;
    }
    sprite_->setName("slotCardComingSoon");
    mainButton_ = named(UtilityTools::createMyButton("CommingSoon.png", this, &SlotCard::actionSlot), "cardComingSoon");
    if (mainButton_) {
        mainButton_->setPosition(kCentreX, kHeight / 2);
        sprite_->addChild(mainButton_, 1);
    }
    return true;
}

// A missing background is the one failure reported to make, since the parts hang on that sprite.
// The parts for the different states are built together, and applyState picks which of them show.
bool SlotCard::build() {
    sprite_ = engine::Sprite::createFromFrameOrFile("CardBg.png");
    if (!sprite_) {
        engine::log("SlotCard::build no picture CardBg.png");
        return false;
    }
    sprite_->setName(numbered("slotCard", slotID_));
    // Places a part and hands it back, so one call can also fill a member; a null part is returned
    // without being added. The z order puts pearls (3) over their backgrounds (2), and the play
    // buttons (6) over the card picture (1).
    auto add = [this](engine::Node* node, float x, float y, int z) {
        if (!node) return node;
        node->setPosition(x, y);
        sprite_->addChild(node, z);
        return node;
    };

    const std::string picture = slotFilePath("SlotCard.png", slotID_);
    mainButton_ =
        named(UtilityTools::createMyButton(picture, this, &SlotCard::actionSlot), numbered("cardButton", slotID_));
    // The card is still used without its picture; updateOnDownloadFinish tries the button again.
    if (!mainButton_) engine::log("SlotCard::build machine %d has no card picture yet", slotID_);
    add(mainButton_, kCentreX, 238, 1);

    // The stars stand 44 apart about the middle, at x 122, 166, 210, 254 and 298.
    for (int i = 0; i < 5; ++i) {
        stars_[i] = add(engine::Sprite::createFromFrameOrFile("star.png"), kCentreX + (i - 2) * 44.0f, 412, 2);
        if (stars_[i]) stars_[i]->setName(numbered("cardStar", slotID_) + "_" + std::to_string(i + 1));
    }
    // The pearls stand on a shallow arc along the bottom left.
    for (int i = 0; i < 5; ++i) {
        // x runs from 52 to 252 in steps of 50. y drops with the square of the distance from the
        // middle pearl, giving 48, 58.5, 62, 58.5 and 48.
        const float x = 52 + i * 50.0f;
        const float y = 48 + 14 - (i - 2) * (i - 2) * 3.5f;
        add(engine::Sprite::createFromFrameOrFile("PearlBg.png"), x, y, 2);
        pearls_[i] = add(engine::Sprite::createFromFrameOrFile("Pearl.png"), x, y, 3);
        if (pearls_[i]) pearls_[i]->setName(numbered("cardPearl", slotID_) + "_" + std::to_string(i + 1));
    }

    collectionBase_ = add(engine::Sprite::createFromFrameOrFile("CollectionButtonBottom.png"), kCollectionX, kCollectionY, 2);
    collection_ = named(UtilityTools::createMyButton("CollectionButton.png", this, &SlotCard::actionCollection),
                        numbered("cardCollection", slotID_));
    add(collection_, kCollectionX, kCollectionY + 4, 3);

    // The arrow shares its handler with the card picture, so a tap on either starts or retries the
    // download.
    download_ = named(UtilityTools::createMyButton("slotDownloadIcon.png", this, &SlotCard::actionSlot),
                      numbered("cardDownload", slotID_));
    add(download_, kCentreX, 238, 4);
    // The download bar takes the collection's place while the collection is hidden: low on
    // the right, clear of the title painted in the card picture and of the pearls. It
    // keeps its full height there (its frame stretched as a nine-slice, so the rounded
    // ends stay round) and reads the share downloaded.
    if (engine::NineSliceSprite* frame = engine::NineSliceSprite::create("DownloadProgressBarBg.png")) {
        frame->setContentSize({kDownloadBarWidth, frame->getContentSize().height});
        frame->setAnchorPoint({0.5f, 0.5f});
        downloadBarBg_ = add(frame, kCollectionX, kCollectionY, 4);
    }
    if (engine::Sprite* fill = engine::Sprite::createFromFrameOrFile("DownloadProgressBar.png")) {
        downloadBar_ = engine::ProgressBar::create(fill);
        downloadBar_->setName(numbered("cardDownloadBar", slotID_));
        // The fill is stretched to a width of 102, leaving 4 of the frame at either end.
        downloadBar_->setScaleX((kDownloadBarWidth - 8) / fill->getContentSize().width);
        add(downloadBar_, kCollectionX, kCollectionY, 5);
    }
    downloadPercent_ =
        ShadowLabelTTF::create("0%", "Helvetica-Bold", 22, engine::Color3B::white(), {2, -2}, engine::Color3B::black());
    downloadPercent_->setName(numbered("cardDownloadPercent", slotID_));
    add(downloadPercent_, kCollectionX, kCollectionY, 6);
    // A failed download says so where the bar stood; the arrow above takes the tap.
    retry_ = ShadowLabelTTF::create("Download failed\nTap to retry", "Helvetica-Bold", 17, kRetryColour, {2, -2},
                                    engine::Color3B::black());
    retry_->setName(numbered("cardRetry", slotID_));
    add(retry_, kRetryX, kCollectionY, 6);

    lock_ = add(engine::Sprite::createFromFrameOrFile("LockIcon.png"), kCentreX, 262, 4);
    if (lock_) lock_->setName(numbered("cardLock", slotID_));
    lockLevel_ =
        ShadowLabelTTF::create("Lv 0", "AardvarkBold", 35, engine::Color3B::white(), {3, -3}, engine::Color3B::black());
    if (lockLevel_) lockLevel_->setName(numbered("cardLockLevel", slotID_));
    add(lockLevel_, kCentreX, 196, 4);

    normal_ = named(UtilityTools::createMyButton("NormalButton.png", this, &SlotCard::actionNormalSlot),
                    numbered("cardNormal", slotID_));
    add(normal_, kCentreX, 282, 6);
    match_ = named(UtilityTools::createMyButton("MatchButton.png", this, &SlotCard::actionMatchSlot),
                   numbered("cardMatch", slotID_));
    add(match_, kCentreX, 196, 6);

    if (download_) download_->setVisible(false);
    // applyState hides the play buttons for a locked card but leaves them alone on an open one, so
    // an open card needs this call to start with them hidden.
    showPlayButtons(false);
    updateUI();
    refreshStars();
    refreshPearls();
    applyState();
    return true;
}

// Level 3 shows the first three stars; 0 shows none, and 5 or more shows all five.
void SlotCard::refreshStars() {
    const int level = Game::sharedGame()->getUser()->getSlotLevelWithID(slotID_);
    for (int i = 0; i < 5; ++i)
        if (stars_[i]) stars_[i]->setVisible(i < level);
}

void SlotCard::refreshPearls() {
    const int n = pearlCount(Game::sharedGame()->getUser()->getUserLevel(), baseIndex_);
    for (int i = 0; i < 5; ++i)
        if (pearls_[i]) pearls_[i]->setVisible(i < n);
}

// Called just from build, so a new unlock level reaches the card when the carousel rebuilds its
// row. The result is kept in locked_, which later taps and failure reports rely on.
void SlotCard::applyState() {
    const bool open = isOpen(slotID_, baseIndex_);
    const bool installed = GameDataManager::sharedGameDataManager()->getisInstalledWithID(slotID_);
    locked_ = !open;
    auto show = [](engine::Node* node, bool shown) {
        if (node) node->setVisible(shown);
    };
    show(lock_, locked_);
    show(lockLevel_, locked_);
    // A machine can be installed and still locked; then neither the collection button nor the
    // download arrow shows.
    show(collection_, open && installed);
    show(collectionBase_, open && installed);
    show(download_, open && !installed);
    showDownloadBar(false);
    // The failure is asked of the updater, not remembered by the card, so the retry text survives
    // a rebuild of the carousel.
    show(retry_, open && !installed && SlotUpdate::sharedSlotUpdate()->isMachineDownloadFailed(slotID_));
    if (locked_) showPlayButtons(false);
    // A locked machine's picture is dimmed under its lock.
    if (mainButton_ && !mainButton_->getChildren().empty())
        if (auto* item = dynamic_cast<engine::MenuItemImage*>(mainButton_->getChildren().front().get()))
            if (item->getNormalImage())
                item->getNormalImage()->setColor(locked_ ? kLockedTint : engine::Color3B::white());
}

void SlotCard::updateUI() {
    if (isComingSoon()) return;
    const bool full = CollectionLayer::isComplete(slotID_);
    if (collection_) {
        // The old pulse is stopped and the scale reset first. Otherwise repeated calls would pile
        // up pulses on one button, and a collection no longer complete would stay enlarged.
        collection_->stopActionByTag(kPulseTag);
        collection_->setScale(1);
        if (full) {
            // After the first rise the button swings between 1.05 and 1.15, half a second each
            // way.
            auto* pulse = engine::RepeatForever::create(
                engine::Sequence::create({engine::EaseBounceOut::create(engine::ScaleTo::create(0.5f, 1.15f)),
                                          engine::ScaleTo::create(0.5f, 1.05f)}));
            pulse->setTag(kPulseTag);
            collection_->runAction(pulse);
        }
    }
    // Base index 3 reads "Lv 30", the same level from which pearlCount starts counting.
    if (lockLevel_) lockLevel_->setString("Lv " + std::to_string(10 * baseIndex_));
}

void SlotCard::showDownloadBar(bool shown) {
    for (engine::Node* node : {downloadBarBg_, static_cast<engine::Node*>(downloadBar_),
                               static_cast<engine::Node*>(downloadPercent_)})
        if (node) node->setVisible(shown);
}

// Switches to the downloading look without asking whether the machine is locked or installed; the
// lock, if shown, stays.
void SlotCard::setDownloadProgress(int percent) {
    if (download_) download_->setVisible(false);
    if (collection_) collection_->setVisible(false);
    if (collectionBase_) collectionBase_->setVisible(false);
    if (retry_) retry_->setVisible(false);
    showDownloadBar(true);
    if (downloadBar_) downloadBar_->setPercentage(static_cast<float>(percent));
    // The reading is held between 0 and 100, so a report of 104 reads "100%".
    if (downloadPercent_) downloadPercent_->setString(std::to_string(std::clamp(percent, 0, 100)) + "%");
}

void SlotCard::updateOnDownloadFailed() {
    // A failure reported for an installed machine is ignored, so the arrow cannot appear beside
    // its collection button.
    if (isComingSoon() || GameDataManager::sharedGameDataManager()->getisInstalledWithID(slotID_)) return;
    showDownloadBar(false);
    // The next try starts from nothing, not from where this one stopped.
    if (downloadBar_) downloadBar_->setPercentage(0);
    // A locked machine merely loses its bar: actionSlot would refuse the tap that the arrow and
    // the text invite.
    if (download_) download_->setVisible(!locked_);
    if (retry_) retry_->setVisible(!locked_);
}

void SlotCard::updateOnDownloadFinish() {
    if (download_) download_->setVisible(false);
    if (retry_) retry_->setVisible(false);
    showDownloadBar(false);
    if (collection_) collection_->setVisible(true);
    if (collectionBase_) collectionBase_->setVisible(true);
    // The card picture comes with the machine's icon package; rebuild the button if
    // it arrived after the card was made.
    if (!mainButton_ && sprite_) {
        mainButton_ =
            named(UtilityTools::createMyButton(slotFilePath("SlotCard.png", slotID_), this, &SlotCard::actionSlot),
                  numbered("cardButton", slotID_));
        if (mainButton_) {
            mainButton_->setPosition(kCentreX, 238);
            sprite_->addChild(mainButton_, 1);
        }
    }
    updateUI();
}

void SlotCard::showPlayButtons(bool shown) {
    if (normal_) normal_->setVisible(shown);
    if (match_) match_->setVisible(shown);
}

bool SlotCard::arePlayButtonsShown() const {
    // One button speaks for both, since showPlayButtons switches them together.
    return normal_ && normal_->isVisible();
}

int SlotCard::visibleStars() const {
    int n = 0;
    // The condition adds 1 or 0, and a star that could not be made counts as 0.
    for (engine::Node* star : stars_) n += star && star->isVisible();
    return n;
}

int SlotCard::visiblePearls() const {
    int n = 0;
    for (engine::Node* pearl : pearls_) n += pearl && pearl->isVisible();
    return n;
}

void SlotCard::actionSlot(engine::Ref*) {
    if (isComingSoon()) return;
    // The updater may rebuild the carousel from inside this call, dropping this card.
    engine::RefPtr<SlotCard> keep(this);
    // The lock is tested before the install state, so tapping a locked machine never starts a
    // download. It still closes play buttons left open on another card.
    if (locked_) {
        if (carousel_) carousel_->hideAllMatchNormalButton();
        pressSound();
        return;
    }
    if (!GameDataManager::sharedGameDataManager()->getisInstalledWithID(slotID_)) {
        // The updater keeps one transfer per machine; a second tap changes nothing there.
        SlotUpdate::sharedSlotUpdate()->downloadSlotWithID(slotID_);
        // Shows the bar at once, before the first report, at the share it already holds. That is 0
        // on a first try or after a failure; during a transfer it is the current share, so another
        // tap does not throw the reading back.
        setDownloadProgress(static_cast<int>(downloadBar_ ? downloadBar_->getPercentage() : 0));
        return;
    }
    // This also hides the card's own buttons, so it has to come before they are shown.
    if (carousel_) carousel_->hideAllMatchNormalButton();
    showPlayButtons(true);
    pressSound();
}

// Play type 0 is the normal game and 1 the match game.
void SlotCard::leaveFor(int playType) {
    // slotID_ is read after the home layer's releaseObject, so the card holds itself until the
    // method ends.
    engine::RefPtr<SlotCard> keep(this);
    if (carousel_ && carousel_->getHomeLayer()) carousel_->getHomeLayer()->releaseObject();
    LoadingLayer::LoadSlot(slotID_, playType);
    pressSound();
}

void SlotCard::actionNormalSlot(engine::Ref*) {
    leaveFor(0);
}

void SlotCard::actionMatchSlot(engine::Ref*) {
    leaveFor(1);
}

void SlotCard::actionCollection(engine::Ref*) {
    HomeLayer* home = carousel_ ? carousel_->getHomeLayer() : nullptr;
    CollectionLayer* screen = CollectionLayer::make(slotID_);
    if (!home || !screen) {
        engine::log("SlotCard::actionCollection no collection screen for machine %d", slotID_);
        return;
    }
    // z 5 puts the screen above the carousel's view (2) and its arrows (3).
    home->addChild(screen, 5);
    pressSound();
}
