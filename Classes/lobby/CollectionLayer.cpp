/*
 * Builds one machine's collection screen once and refills it from the user's items and the game's
 * tables whenever they change. make runs buildUI and then updateUI; the order matters because
 * updateUI writes to the item labels that buildUI creates. isComplete is the one test behind both
 * the visible claim button and the claim itself. A claim takes the items, raises the level,
 * redraws, and then pays by the level it read at the start.
 */
#include "Classes/lobby/CollectionLayer.h"

#include "Classes/content/CommonUtility.h"
#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/lobby/HomeLayer.h"
#include "Classes/lobby/LoadingLayer.h"
#include "Classes/ui/DialogMenu.h"
#include "Classes/ui/GrantToast.h"
#include "Classes/ui/ShadowLabelTTF.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"

namespace {

void pressSound() {
    engine::AudioEngine::shared().playEffect("button.wav");
}

// Index k belongs to reward number k + 1 of getCollectionReward: coins, gems, experience, then the
// fourth amount that buildUI skips.
const char* const kRewardIcons[4] = {"GoldenCoin.png", "GreenJewel.png", "ExpStar.png", "GoldenCoin.png"};
// The table's fourth amount: a claim pays nothing for it, so the screen does not offer it
// (it would read as a second coin prize that never comes).
constexpr int kUngrantedReward = 3;

ShadowLabelTTF* amountLabel(float size) {
    return ShadowLabelTTF::create("x0", "Arial-BoldMT", size, engine::Color3B::white(), {-2, -2},
                                  engine::Color3B::black());
}

// A machine picture from its folder, replacing the texture of the sprite when it exists.
void loadMachinePicture(engine::Sprite* sprite, const std::string& name, int slotID) {
    // Sprites are optional here, and a file that cannot be loaded leaves the sprite with the
    // texture it had, so updateUI can run again at any time without blanking a picture.
    if (!sprite) return;
    engine::Texture* texture = engine::TextureCache::shared().addImage(slotFilePath(name, slotID));
    if (texture) sprite->setTexture(texture);
}

}  // namespace

CollectionLayer::CollectionLayer(int slotID) : NoTouchLayer({0, 0, 0, 180}), slotID_(slotID) {}

// The layer goes to the autorelease pool before it is built, so the nullptr path needs no delete.
// A caller that wants to keep the screen has to add it to a parent.
CollectionLayer* CollectionLayer::make(int slotID) {
    auto* screen = engine::autoreleased(new CollectionLayer(slotID));
    if (!screen->buildUI()) return nullptr;
    screen->updateUI();
    return screen;
}

// The division drops the remainder: 999 gives "x999", 1000 gives "x1K" and 1999 also gives "x1K".
std::string CollectionLayer::rewardText(int amount) {
    return amount < 1000 ? "x" + std::to_string(amount) : "x" + std::to_string(amount / 1000) + "K";
}

bool CollectionLayer::buildUI() {
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    // The one picture the screen cannot do without. All other nodes become its children and are
    // placed in its coordinates, so nothing can be built before it exists.
    background_ = engine::Sprite::createFromFrameOrFile("CollectBg.png");
    if (!background_) {
        engine::log("CollectionLayer::buildUI no picture CollectBg.png");
        return false;
    }
    background_->setName("collectionBackground");
    background_->setPosition(visible.width / 2, visible.height / 2);
    addChild(background_, 1);
    const engine::Size size = background_->getContentSize();
    // Places a node on the background. A null node is passed over, so a missing picture costs only
    // that one element and not the screen.
    auto add = [this](engine::Node* node, float x, float y, int z, const char* name) {
        if (!node) return node;
        node->setPosition(x, y);
        if (name) node->setName(name);
        background_->addChild(node, z);
        return node;
    };

    // Made without a picture, like the item sprites below; updateUI gives them their textures from
    // the machine's own folder.
    title_ = engine::Sprite::create();
    add(title_, size.width / 2, size.height - 62, 2, "collectionTitle");

    // The item row across the middle.
    for (int k = 0; k < 5; ++k) {
        // Five columns 150 apart around the middle: k = 0 lands 300 to the left, k = 2 in the
        // centre, k = 4 300 to the right. The z values stack plate, item and count in that order.
        const float x = size.width / 2 + (k - 2) * 150.0f, y = size.height / 2 + 30;
        itemBgs_[k] = engine::Sprite::create();
        add(itemBgs_[k], x, y, 2, nullptr);
        items_[k] = engine::Sprite::create();
        add(items_[k], x, y, 3, ("collectionItem" + std::to_string(k + 1)).c_str());
        itemLabels_[k] = amountLabel(30);
        add(itemLabels_[k], x + 34, y - 46, 4, ("collectionItemCount" + std::to_string(k + 1)).c_str());
    }

    // What the screen is for, over the item row, and what the numbers below are.
    auto caption = [&](const std::string& words, float x, float y, float fontSize, const char* name) {
        engine::Label* label = engine::Label::create(words, "Helvetica-Bold", fontSize);
        label->setName(name);
        label->setColor({255, 222, 120});
        label->enableShadow({40, 12, 60, 255}, {2, -2});
        add(label, x, y, 3, name);
    };
    caption("Open chests on the reels to collect all five items", size.width / 2, size.height / 2 + 118, 26,
            "collectionHint");
    caption("ITEMS", 230, 176, 22, "collectionItemsCaption");
    caption("REWARD", size.width / 2 + 180, 176, 22, "collectionRewardCaption");

    // Progress and claim at the lower left, rewards at the lower right.
    progress_ = amountLabel(88);
    add(progress_, 230, 112, 3, "collectionProgress");
    claim_ = UtilityTools::createDialogButton("ClaimButton.png", this, &CollectionLayer::actionClaim);
    if (claim_) {
        // createDialogButton returns a menu with the button as its first child. The name goes on
        // the button, while position and visibility are set on the menu.
        claim_->getChildren().front()->setName("collectionClaim");
        add(claim_, 230, 112, 4, nullptr);
    }
    for (int k = 0; k < 4; ++k) {
        const float x = size.width / 2 + 80 + k * 100.0f, y = 118;
        // The pointers of the skipped place stay null, and updateUI relies on that to pass over
        // it. The other three stand 80, 180 and 280 to the right of the middle.
        if (k == kUngrantedReward) continue;
        rewardIcons_[k] = engine::Sprite::createFromFrameOrFile(kRewardIcons[k]);
        if (rewardIcons_[k]) rewardIcons_[k]->setScale(0.8f);
        add(rewardIcons_[k], x, y + 14, 3, ("collectionRewardIcon" + std::to_string(k + 1)).c_str());
        rewardLabels_[k] = amountLabel(25);
        add(rewardLabels_[k], x, y - 30, 4, ("collectionReward" + std::to_string(k + 1)).c_str());
    }

    if (DialogMenu* close = UtilityTools::createDialogButton("Close.png", this, &CollectionLayer::actionClose)) {
        close->getChildren().front()->setName("collectionClose");
        add(close, size.width - 34, size.height - 34, 5, nullptr);
    }
    if (DialogMenu* play = UtilityTools::createDialogButton("PlayButton.png", this, &CollectionLayer::actionPlay)) {
        play->getChildren().front()->setName("collectionPlay");
        add(play, size.width / 2, 6, 5, nullptr);
    }
    return true;
}

void CollectionLayer::updateUI() {
    Game* game = Game::sharedGame();
    User* user = game->getUser();
    // With no user loaded, the screen keeps whatever it showed before.
    if (!user) return;
    loadMachinePicture(title_, "SlotTitle.png", slotID_);
    for (int k = 1; k <= 5; ++k) {
        loadMachinePicture(items_[k - 1], "SlotItem" + std::to_string(k) + ".png", slotID_);
        loadMachinePicture(itemBgs_[k - 1], "SlotItem" + std::to_string(k) + "Bg.png", slotID_);
        // An item the player does not hold loses its picture and count, and only its plate stays
        // visible.
        const int count = user->getSlotCollectionItem(slotID_, k);
        itemLabels_[k - 1]->setString("x" + std::to_string(count));
        items_[k - 1]->setVisible(count > 0);
        itemLabels_[k - 1]->setVisible(count > 0);
    }
    const int level = user->getSlotCollectionLevel(slotID_);
    for (int k = 1; k <= 4; ++k) {
        if (!rewardLabels_[k - 1]) continue;
        const int amount = game->getCollectionReward(slotID_, level, k);
        // Zero only when the amount itself is 0, since 1000 already gives 1. A reward the level
        // does not pay then hides its icon and label together.
        const int shown = amount < 1000 ? amount : amount / 1000;
        rewardLabels_[k - 1]->setString(rewardText(amount));
        rewardLabels_[k - 1]->setVisible(shown != 0);
        if (rewardIcons_[k - 1]) rewardIcons_[k - 1]->setVisible(shown != 0);
    }
    // These totals are for reading only. If a level needed two of each item, ten pieces of a
    // single item would read "10/10" and the claim would still stay hidden.
    const int held = user->getSlotCollectionTotalItem(slotID_);
    const int needed = game->getCollectionTotalItem(slotID_, level);
    progress_->setString(std::to_string(held) + "/" + std::to_string(needed));
    const bool complete = isComplete(slotID_);
    if (claim_) claim_->setVisible(complete);
    // The claim button stands where the progress reads; one of them at a time.
    progress_->setVisible(!claim_ || !complete);
}

// Works from the user and the game alone, so it can be asked about a machine whose collection
// screen is not open.
bool CollectionLayer::isComplete(int slotID) {
    Game* game = Game::sharedGame();
    User* user = game->getUser();
    if (!user) return false;
    const int level = user->getSlotCollectionLevel(slotID);
    // The range check has to come first: past the last level nothing is needed, so the item
    // comparison below would succeed for every item and offer a claim without end.
    if (level < 1 || level > 5) return false;
    for (int k = 1; k <= 5; ++k)
        if (user->getSlotCollectionItem(slotID, k) < game->getCollectionNeedItem(slotID, level, k)) return false;
    return true;
}

bool CollectionLayer::isClaimShown() const {
    return claim_ && claim_->isVisible();
}

void CollectionLayer::actionClaim(engine::Ref*) {
    Game* game = Game::sharedGame();
    User* user = game->getUser();
    if (!user) return;
    // Read before the level rises, because both the items taken and the rewards paid belong to the
    // level just completed. A claim at level 2 pays level 2's amounts although the user is at
    // level 3 by then.
    const int level = user->getSlotCollectionLevel(slotID_);
    // The button shows only when the items are there; a press that arrives otherwise
    // must not take items the player does not hold.
    if (!isComplete(slotID_)) return;
    for (int k = 1; k <= 5; ++k)
        user->modifSlotCollectionItem(slotID_, -game->getCollectionNeedItem(slotID_, level, k), k);
    user->modifSlotCollectionLevel(slotID_, 1);
    // Redrawn after items and level have both changed, so the numbers and the claim button already
    // describe the next level.
    updateUI();
    const int coins = game->getCollectionReward(slotID_, level, 1);
    const int gems = game->getCollectionReward(slotID_, level, 2);
    user->earnCoins(coins);
    user->addGems(gems);
    user->addExp(game->getCollectionReward(slotID_, level, 3));
    // Saved once, after the items, the level and the three rewards have all changed, so the stored
    // state does not hold the items taken without the payment.
    game->save();
    game->refreshUserLabel();
    GrantToast::show(coins, gems);
    pressSound();
    engine::AudioEngine::shared().playEffect("win_voice.wav");
}

void CollectionLayer::actionPlay(engine::Ref*) {
    // Removal from the parent can drop the last reference to this screen, yet slotID_ is read
    // afterwards; this reference keeps the object alive until the method ends.
    engine::RefPtr<CollectionLayer> self(this);
    removeFromParent();
    // Stops the lobby's clock, timers and offers before the machine starts loading.
    if (auto* home = dynamic_cast<HomeLayer*>(Game::sharedGame()->getCurHomeLayer())) home->releaseObject();
    LoadingLayer::LoadSlot(slotID_, 0);
    pressSound();
}

bool CollectionLayer::closeByBackKey() {
    actionClose(nullptr);
    return true;
}

void CollectionLayer::actionClose(engine::Ref*) {
    // Keeps the screen alive through its own removal, until the method returns.
    engine::RefPtr<CollectionLayer> self(this);
    removeFromParent();
    pressSound();
}
