#pragma once
// The process-wide settings object: sound switches, the player's name, the time of
// the last free bonus, the first-launch marker and a few kept values. Everything is
// loaded from the settings store on first use and written back, unscrambled, when a
// screen calls saveState after changing a property.
//
// First launch: loading finds no "launchedBefore", writes it as true at once and
// stamps the last bonus time with now; getLaunchedBefore() stays false for the rest
// of that process (the profile recognises a fresh install by it).
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Value.h"

class ZephConfig : public engine::Ref {
public:
    static ZephConfig* sharedConfig();

    void loadState();
    // Writes every saved property in a fixed order and flushes the settings store.
    // "launchedBefore" and "showDialogAds" are never written here.
    void saveState();

    virtual bool getLaunchedBefore() const { return launchedBefore_; }
    virtual void setLaunchedBefore(bool v) { launchedBefore_ = v; }
    virtual bool getMusicOff() const { return musicOff_; }
    virtual void setMusicOff(bool v) { musicOff_ = v; }
    virtual bool getEffectOff() const { return effectOff_; }
    virtual void setEffectOff(bool v) { effectOff_ = v; }
    virtual bool getNotificationOff() const { return notificationOff_; }
    virtual void setNotificationOff(bool v) { notificationOff_ = v; }
    virtual bool getUseIPadAsset() const { return useIPadAsset_; }
    virtual void setUseIPadAsset(bool v) { useIPadAsset_ = v; }
    virtual long long getLastLaunchDate() const { return lastLaunchDate_; }
    virtual void setLastLaunchDate(long long v) { lastLaunchDate_ = v; }
    virtual int getDailyGiftCounter() const { return dailyGiftCounter_; }
    virtual void setDailyGiftCounter(int v) { dailyGiftCounter_ = v; }
    virtual int getlaunchCount() const { return launchCount_; }
    virtual void setlaunchCount(int v) { launchCount_ = v; }
    virtual bool getShowAdsOnActive() const { return showAdsOnActive_; }
    virtual void setShowAdsOnActive(bool v) { showAdsOnActive_ = v; }
    virtual bool getShowDialogAds() const { return showDialogAds_; }
    virtual void setShowDialogAds(bool v) { showDialogAds_ = v; }
    virtual bool getisPaidUser() const { return isPaidUser_; }
    virtual void setisPaidUser(bool v) { isPaidUser_ = v; }
    virtual bool getadColonyAdsReady() const { return adColonyAdsReady_; }
    virtual void setadColonyAdsReady(bool v) { adColonyAdsReady_ = v; }
    // The name text object; empty text after loading when no name was ever saved.
    virtual engine::String* getUserName() const { return userName_.get(); }
    virtual void setUserName(engine::String* name) { userName_ = name; }
    virtual long long getLastBonusTime() const { return lastBonusTime_; }
    virtual void setLastBonusTime(long long v) { lastBonusTime_ = v; }
    virtual std::string getFbid() const { return fbid_; }
    virtual void setFbid(const std::string& v) { fbid_ = v; }
    virtual std::string getFbname() const { return fbname_; }
    virtual void setFbname(const std::string& v) { fbname_ = v; }
    virtual std::string getQuillMD5Slot1() const { return quillMD5Slot1_; }
    virtual void setQuillMD5Slot1(const std::string& v) { quillMD5Slot1_ = v; }
    virtual std::string getmatchModeDataMD5() const { return matchModeDataMD5_; }
    virtual void setmatchModeDataMD5(const std::string& v) { matchModeDataMD5_ = v; }
    virtual std::string getquillBaseUrl() const { return quillBaseUrl_; }
    virtual void setquillBaseUrl(const std::string& v) { quillBaseUrl_ = v; }
    virtual bool getInviteAwardClaimed() const { return inviteAwardClaimed_; }
    virtual void setInviteAwardClaimed(bool v) { inviteAwardClaimed_ = v; }
    virtual long long getLastGiftSendDate() const { return lastGiftSendDate_; }
    virtual void setLastGiftSendDate(long long v) { lastGiftSendDate_ = v; }

private:
    ZephConfig() = default;

    bool launchedBefore_ = false;
    bool musicOff_ = false;
    bool effectOff_ = false;
    bool notificationOff_ = false;
    bool useIPadAsset_ = false;
    long long lastLaunchDate_ = 0;
    int dailyGiftCounter_ = 0;
    int launchCount_ = 0;
    bool showAdsOnActive_ = false;
    bool showDialogAds_ = false;
    bool isPaidUser_ = false;
    bool adColonyAdsReady_ = false;
    engine::RefPtr<engine::String> userName_;
    long long lastBonusTime_ = 0;
    std::string fbid_;
    std::string fbname_;
    std::string quillMD5Slot1_;
    std::string matchModeDataMD5_;
    std::string quillBaseUrl_;
    bool inviteAwardClaimed_ = false;
    long long lastGiftSendDate_ = 0;
};
