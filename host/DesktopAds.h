#pragma once
// The desktop's simulated advert network and the advertiser's other doors.
//
// - Readiness ("update_is_ad_loaded", then "is_ad_loaded"): the --ads option. ready:
//   an advert is always ready; never: none ever is; flaky: each refresh decides anew,
//   one time in two, from the game's random source (so --seed repeats a run).
// - "watchRewardAD": a full-screen sponsored break over the running scene with a
//   five-second countdown and a skip button. Watching to the end reports
//   "watchAdComplete" "true"; skipping, or asking when no advert is ready, reports
//   "false". The music pauses meanwhile. The break blocks every touch of the game.
// - "on_slot_spin_over": every twentieth spin shows the same break as an interstitial,
//   which reports nothing (never with --ads never).
// - "getTapjoyFreeCash": an offer wall of three offers; completing one reports the
//   purchase "tapjoyfreecash_<coins>", closing it reports nothing.
// - "sendsupportemail", "sendinviteemail", "sendinvitesms": open a mailto: or sms:
//   link with the system's URL opener (SDL); headless they are only logged.
// Reports reach the game on the main thread, after the call or press that caused them.
// The back key skips a break (not watched) and closes the wall, as their close buttons do.
//
// DesktopHost forwards: easyJavaCall commands to command() (true when handled),
// easyJavaStringCall commands to stringCommand() (an answer when handled), and the
// operations "watchRewardAD" and "getTapjoyFreeCash" to their methods.
//
// Node names for scripts: "sponsoredBreak" / "interstitialBreak" with "adSkip" and
// "adCountdown"; "offerWall" with "offerWall250", "offerWall500", "offerWall1000" and
// "offerWallClose".
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

namespace host {

class DesktopAds {
public:
    enum class Supply { Ready, Never, Flaky };
    static constexpr float kBreakSeconds = 5;
    static constexpr int kSpinsPerInterstitial = 20;

    explicit DesktopAds(Supply supply = Supply::Ready, bool headless = true);
    ~DesktopAds();
    DesktopAds(const DesktopAds&) = delete;
    DesktopAds& operator=(const DesktopAds&) = delete;

    // The --ads option: "ready", "never" or "flaky"; false for anything else.
    [[nodiscard]] static bool parseSupply(const std::string& text, Supply& out);

    bool command(const std::string& name);
    std::optional<std::string> stringCommand(const std::string& name);
    void watchRewardAD();
    void getTapjoyFreeCash();

    // What is on screen now: the break or wall, or nullptr.
    engine::Node* overlay() const { return overlay_.get(); }

    // Opens a link; the default is SDL's URL opener with a window, a log line headless.
    using UrlOpener = std::function<bool(const std::string& url)>;
    void setUrlOpener(UrlOpener open) { openUrl_ = std::move(open); }
    // The link a mail or text command opens; empty for other commands.
    static std::string linkFor(const std::string& command);

private:
    enum class BreakKind { Rewarded, Interstitial };
    void showBreak(BreakKind kind);
    void endBreak(BreakKind kind, bool watchedToTheEnd);
    void showOfferWall();
    void closeOverlay();
    // A break or wall whose scene went away (the game changed screens under it) is
    // dropped; a rewarded break lost that way counts as not watched.
    void dropStaleOverlay();
    bool attach(engine::Node* overlay);
    static void reportAdvert(bool watched);

    Supply supply_;
    bool headless_;
    bool ready_ = true;
    int spins_ = 0;
    engine::RefPtr<engine::Node> overlay_;
    bool rewardPending_ = false;  // the overlay is a rewarded break the game waits for
    UrlOpener openUrl_;
};

}  // namespace host
