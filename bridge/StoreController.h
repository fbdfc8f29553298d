#pragma once
// The game's calls to the host: one command text through "easyJavaCall", a string
// command through "easyJavaStringCall", and the store and advert operations that are
// host operations of their own. Host failures never reach the caller (HostCalls).
#include <string>

class StoreController {
public:
    // Sets up the host's store bridge ("initialize" with "true" or "false").
    static void initialize(bool ready);

    // A command with no answer: "checkservercmd", "keybackclicked", "showmoreapps",
    // "on_single_slot_enter", "on_single_slot_backhome", "sendsupportemail",
    // "sendinviteemail", "sendinvitesms", "on_slot_spin_over", "update_is_ad_loaded".
    static void easyJavaCall(const std::string& command);
    // A command with a text answer: "screenRatio", "deviceid", "is_ad_loaded".
    // The empty text when the host failed.
    static std::string easyJavaStringCall(const std::string& command);

    // Prepares the host's store; the shop sends it once per process before buying.
    static void storeOpening();
    // Starts a purchase; the result comes later as a "marketPurchase" report.
    static void buyCurrencyPack(const std::string& productId);
    // Opens the free-coins offer wall; its rewards come as "marketPurchase" reports.
    static void getTapjoyFreeCash();
    // Plays a rewarded advert; the result comes as "watchAdComplete".
    static void watchRewardAD();
};
