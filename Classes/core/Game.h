#pragma once
// The game context: one instance for the life of the process, through which every
// screen reaches the player profile, the machine on screen and the lobby screen.
// Created on first use: it loads the profile, the collection tables, brings the
// unlock level in line with the level and saves. Main thread only.
//
// The machine and the lobby are borrowed (they register themselves while they
// exist and clear the pointer when they go); the user, the collection data and the
// base directory are owned.
#include <functional>
#include <string>
#include <vector>

#include "Classes/core/User.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

class LobbyOnScreen;
class SlotOnScreen;

class Game : public engine::Ref {
public:
    static Game* sharedGame();

    virtual SlotOnScreen* getCurSlot() const { return curSlot_; }
    virtual void setCurSlot(SlotOnScreen* slot) { curSlot_ = slot; }
    virtual LobbyOnScreen* getCurHomeLayer() const { return curHomeLayer_; }
    virtual void setCurHomeLayer(LobbyOnScreen* home) { curHomeLayer_ = home; }
    virtual User* getUser() const { return user_.get(); }
    virtual void setUser(User* user) { user_ = user; }
    // Per machine (position n - 1) the machine's collection table.
    virtual engine::Array* getcollectionData() const { return collectionData_.get(); }
    virtual void setcollectionData(engine::Array* data) { collectionData_ = data; }
    // Directory of the packaged resources, "iPhone".
    virtual engine::String* getbaseDirectory() const { return baseDirectory_.get(); }
    virtual void setbaseDirectory(engine::String* dir) { baseDirectory_ = dir; }

    // Writes the whole profile (User::saveUserInfo).
    void save();
    // Stores the profile entry of a machine that was just installed.
    void saveJustInstalledSlot(int slotID);
    // Gives the profile an entry for one more machine (the registry learned of it).
    void addSlotInfo();
    // The lobby's updateUI, then the slot screen's, for whichever is current.
    void refreshAllUIs();
    // The lobby's top bar, then the slot screen, for whichever is current: every
    // change of coins, gems or level outside a spin ends with this.
    void refreshUserLabel();

    // ---- Collections: one shared table, one entry per machine of the registry --------
    void loadSlotColletionData();
    // The level's need of item 1-5; 99999 for an item or level outside 1-5 or n < 1.
    int getCollectionNeedItem(int n, int level, int item) const;
    // The level's reward 1-4 (coins, gems, experience, fourth amount); 0 outside the
    // ranges or for a machine number beyond the registry.
    int getCollectionReward(int n, int level, int k) const;
    // The sum of the level's five needs; 99999 for a level outside 1-5 or n < 1.
    int getCollectionTotalItem(int n, int level) const;

    // ---- Store -----------------------------------------------------------------------
    // Grants a completed store purchase through the store's catalogue, which the store
    // installs with setPurchaseHandler. A purchase reported before that is kept and
    // granted as soon as the catalogue is installed: a paid purchase is never dropped.
    void onMarketItemPurchased(const std::string& productId);
    using PurchaseHandler = std::function<void(const std::string& productId)>;
    void setPurchaseHandler(PurchaseHandler handler);

private:
    Game() = default;
    void init();
    engine::Dictionary* collectionLevel(int n, int level) const;

    SlotOnScreen* curSlot_ = nullptr;
    LobbyOnScreen* curHomeLayer_ = nullptr;
    engine::RefPtr<User> user_;
    engine::RefPtr<engine::Array> collectionData_;
    engine::RefPtr<engine::String> baseDirectory_;
    PurchaseHandler purchaseHandler_;
    std::vector<std::string> ungrantedPurchases_;
};
