/*
 * Stands in for mobile adverts on the desktop: it draws a sponsored break or an offer wall over
 * the running scene and reports the outcome to StoreEventHandler. Requests come in through
 * command, watchRewardAD and getTapjoyFreeCash, which first clear an overlay whose scene has gone
 * and then show a new one if none is up. overlay_ holds the one on screen, and rewardPending_
 * marks a rewarded break that still owes the game an answer. Breaks finish through endBreak, the
 * wall through closeOverlay, and results are posted to the main-thread queue instead of being
 * delivered inside the call.
 */
#include "host/DesktopAds.h"

#include <SDL.h>

#include <climits>

#include "Classes/ui/DialogKeyHandler.h"
#include "Classes/ui/DialogKeys.h"
#include "bridge/StoreEventHandler.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Random.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace host {
namespace {

// Above everything the game draws and asks before any of its touch handlers.
constexpr int kOverlayZOrder = INT_MAX - 1;
// The buttons sit one below the blocker so that they are offered a touch before the fill swallows
// it; swapping the two values would leave the overlay's buttons dead.
constexpr int kBlockerPriority = -100000;
constexpr int kButtonPriority = -100001;
constexpr const char* kFont = "AardvarkBold";
constexpr const char* kTextFont = "Helvetica-Bold";

// A fill that takes every touch, so the game under an advert cannot be played.
class TouchBlockingFill : public engine::LayerColor {
public:
    static TouchBlockingFill* create(const engine::Color4B& color) {
        return engine::autoreleased(new TouchBlockingFill(color));
    }
    // Claiming the touch is what makes swallowing take effect, so handlers asked later do not see
    // it.
    bool onTouchBegan(engine::Touch&) override { return true; }

private:
    explicit TouchBlockingFill(const engine::Color4B& color)
        : engine::LayerColor(color, engine::Director::shared().getVisibleSize()) {
        setTouchPriority(kBlockerPriority);
        setSwallowsTouches(true);
        setTouchEnabled(true);
    }
};

// A break or the wall: the back key skips the break (no reward) or closes the wall, as
// the close button does.
class AdOverlay : public engine::Node, public DialogKeyHandler {
public:
    // The node is autoreleased, so it has to be attached to a scene or otherwise held before the
    // pool drains.
    static AdOverlay* create(std::function<void()> onBack) {
        auto* overlay = engine::autoreleased(new AdOverlay());
        overlay->onBack_ = std::move(onBack);
        return overlay;
    }
    bool closeByBackKey() override {
        // The callback takes this overlay off the scene, which can destroy the node and onBack_
        // with it. Calling a local copy keeps the running function alive, and no member is touched
        // afterwards.
        if (auto back = onBack_) back();
        return true;
    }

private:
    AdOverlay() = default;
    std::function<void()> onBack_;
};

// Text goes at z-order 2, above the sprites at 1 and below the menu at 3. The optional name is set
// only when given.
engine::Label* addText(engine::Node* parent, const std::string& text, const char* font, float size,
                       const engine::Color3B& color, const engine::Vec2& at, const char* name = nullptr) {
    engine::Label* label = engine::Label::create(text, font, size);
    label->setColor(color);
    label->setPosition(at);
    if (name) label->setName(name);
    parent->addChild(label, 2);
    return label;
}

engine::Menu* buttonMenu(engine::Node* parent) {
    engine::Menu* menu = engine::Menu::create();
    menu->setTouchPriority(kButtonPriority);
    parent->addChild(menu, 3);
    return menu;
}

// Gives null and adds nothing when the item cannot be created, so a caller that uses the result
// must check it.
engine::MenuItemImage* imageButton(engine::Menu* menu, const char* picture, const char* name, const engine::Vec2& at,
                                   engine::MenuItem::Callback press) {
    engine::MenuItemImage* item = engine::MenuItemImage::create(picture, "", "", std::move(press));
    if (!item) return nullptr;
    item->setName(name);
    item->setPosition(at);
    menu->addItem(item);
    return item;
}

// Picks the singular for one: 5 gives "Reward in 5 seconds", 1 gives "Reward in 1 second".
std::string countdownText(int secondsLeft) {
    return "Reward in " + std::to_string(secondsLeft) + (secondsLeft == 1 ? " second" : " seconds");
}

}  // namespace

// Ready and Flaky both start with an advert available; Flaky may lose it at the next
// update_is_ad_loaded.
DesktopAds::DesktopAds(Supply supply, bool headless)
    : supply_(supply), headless_(headless), ready_(supply != Supply::Never) {
    openUrl_ = [this](const std::string& url) {
        // Headless runs count the link as opened, so callers of openUrl_ follow the same path
        // without a browser or mail program starting.
        if (headless_) {
            engine::log("DesktopAds: headless, not opening %s", url.c_str());
            return true;
        }
        if (SDL_OpenURL(url.c_str()) != 0) {
            engine::log("DesktopAds: cannot open %s: %s", url.c_str(), SDL_GetError());
            return false;
        }
        engine::log("DesktopAds: opened %s", url.c_str());
        return true;
    };
}

// The overlay's callbacks hold a raw pointer to this object, so the overlay must leave the scene
// before the object is gone.
DesktopAds::~DesktopAds() {
    closeOverlay();
}

// On an unknown word out keeps its old value and the result is false.
bool DesktopAds::parseSupply(const std::string& text, Supply& out) {
    if (text == "ready")
        out = Supply::Ready;
    else if (text == "never")
        out = Supply::Never;
    else if (text == "flaky")
        out = Supply::Flaky;
    else
        return false;
    return true;
}

// An empty result means that the command is not a link, which is how command tells names it does
// not handle.
std::string DesktopAds::linkFor(const std::string& command) {
    if (command == "sendsupportemail") return "mailto:support@quillreels.example?subject=Quill%20Reels%20support";
    if (command == "sendinviteemail")
        return "mailto:?subject=Play%20Quill%20Reels%20with%20me&body=I%20am%20spinning%20the%20reels%20in%20Quill%20"
               "Reels.%20Join%20me%20and%20collect%20your%20free%20coins!";
    if (command == "sendinvitesms")
        return "sms:?body=Join%20me%20in%20Quill%20Reels%20and%20collect%20your%20free%20coins!";
    return {};
}

// True means that the name was recognised, not that the action worked: a link that fails to open
// still gives true.
bool DesktopAds::command(const std::string& name) {
    if (name == "update_is_ad_loaded") {
        // Only Flaky draws again; the other supplies keep the value set by the constructor.
        if (supply_ == Supply::Flaky) ready_ = engine::Random::below(2) == 0;
        return true;
    }
    if (name == "on_slot_spin_over") {
        dropStaleOverlay();
        // The spin is counted before the other conditions are tested, so spins count even when no
        // break may be shown. An interval that falls due while an overlay is up is passed over,
        // not postponed.
        if (++spins_ % kSpinsPerInterstitial == 0 && supply_ != Supply::Never && !overlay_)
            showBreak(BreakKind::Interstitial);
        return true;
    }
    const std::string link = linkFor(name);
    if (link.empty()) return false;
    openUrl_(link);
    return true;
}

std::optional<std::string> DesktopAds::stringCommand(const std::string& name) {
    if (name != "is_ad_loaded") return std::nullopt;
    return std::string(ready_ ? "true" : "false");
}

// Each request gets one answer: at once when no advert is ready or an overlay is up, otherwise
// from showBreak if it cannot attach, or from endBreak.
void DesktopAds::watchRewardAD() {
    dropStaleOverlay();
    if (!ready_) {
        engine::log("DesktopAds: no advert is ready; reporting it as not watched");
        reportAdvert(false);
        return;
    }
    if (overlay_) {
        engine::log("DesktopAds: an advert is already on screen; the second one is not watched");
        reportAdvert(false);
        return;
    }
    showBreak(BreakKind::Rewarded);
}

void DesktopAds::getTapjoyFreeCash() {
    dropStaleOverlay();
    if (overlay_) {
        engine::log("DesktopAds: the offer wall waits until the advert on screen ends");
        return;
    }
    showOfferWall();
}

// The lambda carries just the flag, so the report does not depend on this object or the overlay
// still existing when the queue runs it.
void DesktopAds::reportAdvert(bool watched) {
    engine::MainThreadQueue::shared().post(
        [watched] { StoreEventHandler::easyCallCPP("watchAdComplete", watched ? "true" : "false"); });
}

// Replaces overlay_ without closing what it held, so callers make sure that it is empty first.
// Without a running scene it returns false and overlay_ is left as it was.
bool DesktopAds::attach(engine::Node* overlay) {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    if (!scene) {
        engine::log("DesktopAds: no scene to show %s over", overlay->getName().c_str());
        return false;
    }
    overlay_ = overlay;
    scene->addChild(overlay, kOverlayZOrder);
    DialogKeys::install();
    return true;
}

// A scene change can take the overlay away without any of its callbacks running, which would leave
// overlay_ set and block later adverts. A rewarded break lost this way is answered as not watched.
void DesktopAds::dropStaleOverlay() {
    if (!overlay_ || overlay_->isRunning()) return;
    engine::log("DesktopAds: %s went away with its scene", overlay_->getName().c_str());
    closeOverlay();
    if (rewardPending_) endBreak(BreakKind::Rewarded, false);
}

void DesktopAds::closeOverlay() {
    if (!overlay_) return;
    // The local reference keeps the node alive while it is being removed, and overlay_ is already
    // empty by then, so a repeated close returns at once.
    engine::RefPtr<engine::Node> overlay = std::move(overlay_);
    overlay_ = nullptr;
    overlay->removeFromParent(true);
}

// ---- The sponsored break -----------------------------------------------------------

void DesktopAds::showBreak(BreakKind kind) {
    const engine::Size win = engine::Director::shared().getWinSize();
    const bool rewarded = kind == BreakKind::Rewarded;
    // The back key counts as a skip, just as the Close button does.
    engine::Node* overlay = AdOverlay::create([this, kind] { endBreak(kind, false); });
    overlay->setName(rewarded ? "sponsoredBreak" : "interstitialBreak");
    overlay->setContentSize(win);
    overlay->addChild(engine::LayerColor::createGradient({10, 4, 26, 255}, {64, 22, 112, 255}));
    // Fully transparent: the gradient gives the picture, this layer just stops the touches.
    overlay->addChild(TouchBlockingFill::create({0, 0, 0, 0}));

    addText(overlay, "SPONSORED", kTextFont, 22, {200, 190, 230}, {win.width / 2, win.height - 40});
    addText(overlay, "Lucky Mode tournaments every day", kFont, 46, {255, 214, 64},
            {win.width / 2, win.height / 2 + 150});
    addText(overlay, "Spin for the daily leaderboard and win the top prize!", kTextFont, 26, engine::Color3B::white(),
            {win.width / 2, win.height / 2 + 90});
    // The pictures are optional; a missing one leaves a gap but the break still runs.
    if (engine::Sprite* pitch = engine::Sprite::createFromFrameOrFile("SpinIt.png")) {
        pitch->setPosition(win.width / 2, win.height / 2 - 40);
        overlay->addChild(pitch, 1);
        pitch->runAction(engine::RepeatForever::create(
            engine::Sequence::create({engine::ScaleTo::create(0.6f, 1.12f), engine::ScaleTo::create(0.6f, 1.0f)})));
    }
    const char* prizes[] = {"CoinIcon6.png", "GemIcon.png"};
    for (int side = 0; side < 2; ++side) {
        if (engine::Sprite* prize = engine::Sprite::createFromFrameOrFile(prizes[side])) {
            prize->setPosition(win.width / 2 + (side == 0 ? -300.f : 300.f), win.height / 2 - 40);
            overlay->addChild(prize, 1);
        }
    }
    engine::Label* countdown = addText(overlay, rewarded ? countdownText(5) : "Your game continues in 5", kTextFont, 28,
                                       {255, 255, 255}, {win.width / 2, 70}, "adCountdown");

    engine::Menu* menu = buttonMenu(overlay);
    imageButton(menu, "Close.png", "adSkip", {win.width - 100, win.height - 60},
                [this, kind](engine::MenuItem*) { endBreak(kind, false); });
    addText(overlay, rewarded ? "Skip (no reward)" : "Skip", kTextFont, 20, {200, 190, 230},
            {win.width - 100, win.height - 115});

    // Shared so that the count outlives this method and copies of the callback work on the same
    // number.
    auto secondsLeft = std::make_shared<int>(static_cast<int>(kBreakSeconds));
    // The first tick comes after one second and the repeat count is the number of further ticks,
    // making kBreakSeconds in all. With 5, the label shows 4, 3, 2, 1 and the fifth tick ends the
    // break.
    overlay->schedule(
        [this, kind, rewarded, countdown, secondsLeft](float) {
            if (--*secondsLeft <= 0) {
                // The one place that reports a break as watched. It removes the overlay that owns
                // this callback, hence the immediate return.
                endBreak(kind, true);
                return;
            }
            countdown->setString(rewarded ? countdownText(*secondsLeft)
                                          : "Your game continues in " + std::to_string(*secondsLeft));
        },
        "countdown", 1.0f, static_cast<unsigned>(kBreakSeconds) - 1, 1.0f);

    // The break has not started, so endBreak will not run and a rewarded request must be answered
    // here. The music is paused only after this point and needs no resuming.
    if (!attach(overlay)) {
        if (rewarded) reportAdvert(false);
        return;
    }
    rewardPending_ = rewarded;
    engine::AudioEngine::shared().pauseBackgroundMusic();
    engine::log("DesktopAds: %s break started", rewarded ? "rewarded" : "interstitial");
}

// Skip, back key, countdown and a lost rewarded break all end here. The flag is cleared before
// reporting, so dropStaleOverlay cannot answer the same request again.
void DesktopAds::endBreak(BreakKind kind, bool watchedToTheEnd) {
    closeOverlay();
    rewardPending_ = false;
    engine::AudioEngine::shared().resumeBackgroundMusic();
    engine::log("DesktopAds: break %s", watchedToTheEnd ? "watched to the end" : "skipped");
    if (kind == BreakKind::Rewarded) reportAdvert(watchedToTheEnd);
}

// ---- The offer wall ----------------------------------------------------------------

void DesktopAds::showOfferWall() {
    struct Offer {
        const char* text;
        int coins;
        const char* name;
    };
    static constexpr Offer kOffers[] = {
        {"Watch a movie trailer", 250, "offerWall250"},
        {"Rate a puzzle game", 500, "offerWall500"},
        {"Reach level 5 in a word game", 1000, "offerWall1000"},
    };
    const engine::Size win = engine::Director::shared().getWinSize();
    // Closing the wall reports nothing, since no reward was promised.
    engine::Node* overlay = AdOverlay::create([this] { closeOverlay(); });
    overlay->setName("offerWall");
    overlay->setContentSize(win);
    overlay->addChild(engine::LayerColor::createGradient({6, 14, 34, 250}, {20, 44, 90, 250}));
    overlay->addChild(TouchBlockingFill::create({0, 0, 0, 0}));
    addText(overlay, "FREE COINS", kFont, 54, {255, 214, 64}, {win.width / 2, win.height - 70});
    addText(overlay, "Complete an offer and the coins are yours", kTextFont, 24, engine::Color3B::white(),
            {win.width / 2, win.height - 125});

    engine::Menu* menu = buttonMenu(overlay);
    // Rows step down by 120: in a window 640 high they sit at 410, 290 and 170.
    float y = win.height - 230;
    for (const Offer& offer : kOffers) {
        const int coins = offer.coins;
        // Choosing an offer completes it at once. The reward name carries the amount, so the 500
        // offer reports "tapjoyfreecash_500".
        engine::MenuItemImage* item =
            imageButton(menu, "BuyCoinBg.png", offer.name, {win.width / 2, y}, [this, coins](engine::MenuItem*) {
                closeOverlay();
                const std::string reward = "tapjoyfreecash_" + std::to_string(coins);
                engine::log("DesktopAds: offer completed, reporting %s", reward.c_str());
                engine::MainThreadQueue::shared().post([reward] { StoreEventHandler::onMarketPurchase(reward); });
            });
        // Without its button an offer gets no text either, but y still moves on, so the other rows
        // keep their places.
        if (item) {
            item->setScale(1.8f, 1.0f);
            const engine::Size size = item->getContentSize();
            // The text hangs on a separate node, not on the item, so the item's 1.8 horizontal
            // stretch does not distort the letters. Z-order 4 puts it above the menu.
            engine::Node* text = engine::Node::create();
            text->setPosition(win.width / 2, y);
            overlay->addChild(text, 4);
            addText(text, offer.text, kTextFont, 26, engine::Color3B::white(), {-70, 0});
            addText(text, "+" + std::to_string(coins), kFont, 34, {255, 214, 64}, {size.width * 0.65f, 0});
        }
        y -= 120;
    }
    imageButton(menu, "Close.png", "offerWallClose", {win.width - 60, win.height - 60},
                [this](engine::MenuItem*) { closeOverlay(); });
    // The result can be ignored: if there is no scene the wall simply does not appear, and no
    // music or pending reward has to be undone.
    attach(overlay);
}

}  // namespace host
