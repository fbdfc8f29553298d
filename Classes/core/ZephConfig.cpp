#include "Classes/core/ZephConfig.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsStore.h"

namespace {

// A stored time in whole seconds. A damaged value (negative, not a number, beyond what
// a double keeps exact) reads as 0, so no clock below ever subtracts from it out of range.
long long storedSeconds(const engine::SettingsStore& store, const char* key) {
    const double seconds = store.getDoubleForKey(key);
    if (seconds >= 0 && seconds <= 9007199254740992.0) return static_cast<long long>(seconds);
    engine::log("ZephConfig::loadState %s holds %.17g, not a time; 0 is used", key, seconds);
    return 0;
}

}  // namespace

ZephConfig* ZephConfig::sharedConfig() {
    static ZephConfig* instance = [] {
        auto* config = new ZephConfig();  // lives as long as the process
        config->loadState();
        return config;
    }();
    return instance;
}

void ZephConfig::loadState() {
    engine::SettingsStore& store = engine::SettingsStore::shared();
    launchedBefore_ = store.getBoolForKey("launchedBefore", false);
    musicOff_ = store.getBoolForKey("musicOff");
    effectOff_ = store.getBoolForKey("effectOff");
    notificationOff_ = store.getBoolForKey("notificationOff");
    lastLaunchDate_ = storedSeconds(store, "lastLaunchDate");
    dailyGiftCounter_ = store.getIntegerForKey("dailyGiftCounter");
    // Read as a flag, so any stored count comes back as 0 or 1.
    launchCount_ = store.getBoolForKey("launchCount") ? 1 : 0;
    showAdsOnActive_ = store.getBoolForKey("showAdsOnActive");
    showDialogAds_ = store.getBoolForKey("showDialogAds");
    isPaidUser_ = store.getBoolForKey("isPaidUser");
    adColonyAdsReady_ = store.getBoolForKey("adColonyAdsReady");
    userName_ = engine::String::create(store.getStringForKey("username", ""));
    lastBonusTime_ = storedSeconds(store, "lastBonusTime");
    fbid_ = store.getStringForKey("fbid");
    fbname_ = store.getStringForKey("fbname");
    quillMD5Slot1_ = store.getStringForKey("QuillMD5Slot1");
    matchModeDataMD5_ = store.getStringForKey("MatchModeDataMD5");
    quillBaseUrl_ = store.getStringForKey("QuillBaseUrl");
    inviteAwardClaimed_ = store.getBoolForKey("InviteAwardClaimed");
    lastGiftSendDate_ = storedSeconds(store, "LastGiftSendDate");

    if (!launchedBefore_) {
        // The marker goes to disk at once; in memory it stays false for this whole
        // process, which is how the profile knows it is setting up a fresh install.
        store.setBoolForKey("launchedBefore", true);
        lastBonusTime_ = engine::Clock::now();
        store.flush();
    }
    useIPadAsset_ = false;
}

void ZephConfig::saveState() {
    engine::SettingsStore& store = engine::SettingsStore::shared();
    store.setBoolForKey("musicOff", musicOff_);
    store.setBoolForKey("effectOff", effectOff_);
    store.setBoolForKey("notificationOff", notificationOff_);
    store.setDoubleForKey("lastLaunchDate", static_cast<double>(lastLaunchDate_));
    store.setIntegerForKey("dailyGiftCounter", dailyGiftCounter_);
    store.setIntegerForKey("launchCount", launchCount_);
    store.setBoolForKey("showAdsOnActive", showAdsOnActive_);
    store.setBoolForKey("isPaidUser", isPaidUser_);
    store.setBoolForKey("adColonyAdsReady", adColonyAdsReady_);
    if (userName_) store.setStringForKey("username", userName_->getString());
    store.setDoubleForKey("lastBonusTime", static_cast<double>(lastBonusTime_));
    store.setStringForKey("fbid", fbid_);
    store.setStringForKey("fbname", fbname_);
    store.setStringForKey("QuillMD5Slot1", quillMD5Slot1_);
    store.setStringForKey("MatchModeDataMD5", matchModeDataMD5_);
    store.setStringForKey("QuillBaseUrl", quillBaseUrl_);
    store.setBoolForKey("InviteAwardClaimed", inviteAwardClaimed_);
    store.setDoubleForKey("LastGiftSendDate", static_cast<double>(lastGiftSendDate_));
    store.flush();
}
