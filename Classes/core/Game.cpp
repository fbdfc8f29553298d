/*
 * Builds the shared context on first use and passes requests on to the user profile, the lobby and
 * the machine on screen, skipping whichever of them is not set. Collection lookups go through
 * collectionLevel, which turns machine and level numbers counted from 1 into array positions.
 * Store purchases either reach the installed handler at once or wait in a queue that
 * setPurchaseHandler empties.
 */
#include "Classes/core/Game.h"

#include <cstdio>

#include "Classes/core/GameDataManager.h"
#include "Classes/core/LobbyOnScreen.h"
#include "Classes/core/SlotOnScreen.h"
#include "Classes/slot/rules/SlotDataManager.h"
#include "engine/core/Log.h"

namespace {
constexpr int kCollectionLevels = 5;
constexpr int kCollectionItems = 5;
constexpr int kNotReachable = 99999;  // a need no player can meet
}  // namespace

Game* Game::sharedGame() {
    static Game* instance = [] {
        auto* game = new Game();  // lives as long as the process
        game->init();
        return game;
    }();
    return instance;
}

// Runs while sharedGame is still initializing its static, so nothing reached from here may call
// sharedGame again: re-entering that initialization is undefined behaviour.
void Game::init() {
    User* user = User::create();
    user->islaunchedBefore();
    user->loadUserInfo();
    setUser(user);
    loadSlotColletionData();
    user->synchroUserLevelAndUnlockLevel();
    user->saveUserInfo();
}

void Game::save() {
    if (User* user = getUser()) user->saveUserInfo();
}

void Game::saveJustInstalledSlot(int slotID) {
    if (User* user = getUser()) user->saveJustDownloadedSlotLevel(slotID);
}

void Game::addSlotInfo() {
    if (User* user = getUser()) user->addSlotInfo();
}

void Game::refreshAllUIs() {
    if (LobbyOnScreen* home = getCurHomeLayer()) home->updateUI();
    if (SlotOnScreen* slot = getCurSlot()) slot->updateSlotScreen();
}

void Game::refreshUserLabel() {
    if (LobbyOnScreen* home = getCurHomeLayer()) home->refreshTopUIOnly();
    if (SlotOnScreen* slot = getCurSlot()) slot->updateSlotScreen();
}

// ---- Collections ----------------------------------------------------------------------

void Game::loadSlotColletionData() {
    engine::Array* data = engine::Array::create();
    engine::Dictionary* slotData = SlotDataManager::shared()->getSlotDataFastWithCache();
    engine::Dictionary* level = slotData ? slotData->dictionaryForKey("LEVEL") : nullptr;
    engine::Array* table = level ? level->arrayForKey("Collection") : nullptr;
    if (!table) {
        engine::log("Game::loadSlotColletionData no Collection table in the slot data; collections stay closed");
    } else {
        // Every machine shares the one table.
        int count = GameDataManager::sharedGameDataManager()->getSlotlistCount();
        // The same table is added once per machine registered now. A machine added to the registry
        // later has no entry until this method runs again, and collectionLevel returns null for
        // it.
        for (int n = 1; n <= count; ++n) data->addObject(table);
    }
    setcollectionData(data);
}

// Machine 3, level 2 reads data[2] and then position 1 of that table. Null when either number is
// out of range or the table is missing.
engine::Dictionary* Game::collectionLevel(int n, int level) const {
    engine::Array* data = getcollectionData();
    if (!data || n < 1 || n > static_cast<int>(data->count())) return nullptr;
    engine::Array* table = data->arrayAt(static_cast<size_t>(n - 1));
    if (!table || level < 1 || level > static_cast<int>(table->count())) return nullptr;
    return table->dictionaryAt(static_cast<size_t>(level - 1));
}

int Game::getCollectionNeedItem(int n, int level, int item) const {
    if (item < 1 || item > kCollectionItems || level < 1 || level > kCollectionLevels || n < 1) return kNotReachable;
    engine::Dictionary* entry = collectionLevel(n, level);
    if (!entry) return kNotReachable;
    char key[16];
    std::snprintf(key, sizeof key, "Item%d", item);
    return entry->valueForKey(key)->intValue();
}

int Game::getCollectionReward(int n, int level, int k) const {
    if (k < 1 || k > 4 || level < 1 || level > kCollectionLevels || n < 1) return 0;
    engine::Dictionary* entry = collectionLevel(n, level);
    if (!entry) return 0;
    char key[16];
    std::snprintf(key, sizeof key, "Reward%d", k);
    return entry->valueForKey(key)->intValue();
}

int Game::getCollectionTotalItem(int n, int level) const {
    if (level < 1 || level > kCollectionLevels || n < 1) return kNotReachable;
    // Tested before the loop because an absent level would otherwise add up five needs of 99999 to
    // 499995 instead of returning the one marker value.
    if (!collectionLevel(n, level)) return kNotReachable;
    int total = 0;
    for (int item = 1; item <= kCollectionItems; ++item) total += getCollectionNeedItem(n, level, item);
    return total;
}

// ---- Store ----------------------------------------------------------------------------

void Game::onMarketItemPurchased(const std::string& productId) {
    if (!purchaseHandler_) {
        engine::log("Game::onMarketItemPurchased %s arrived before the store catalogue; kept until it is installed",
                    productId.c_str());
        ungrantedPurchases_.push_back(productId);
        return;
    }
    purchaseHandler_(productId);
}

// An empty handler uninstalls the current one, and purchases queue again from then on.
void Game::setPurchaseHandler(PurchaseHandler handler) {
    purchaseHandler_ = std::move(handler);
    if (!purchaseHandler_) return;
    std::vector<std::string> waiting;
    // The queue is emptied before any handler runs, so a handler that reports another purchase or
    // installs a new handler cannot change the list being walked or grant an entry twice.
    waiting.swap(ungrantedPurchases_);
    for (const std::string& productId : waiting) purchaseHandler_(productId);
    // The swapped-out list keeps its entries after the loop, so it still tells whether anything
    // was granted and the labels need redrawing.
    if (!waiting.empty()) refreshUserLabel();
}
