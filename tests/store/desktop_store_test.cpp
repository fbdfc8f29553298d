// The desktop host's sandbox store, simulated advert network, offer wall and links,
// with the game's reports collected where the game would receive them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/core/Game.h"
#include "Classes/core/GameHostReports.h"
#include "Classes/core/SaveAppData.h"
#include "Classes/store/BuyLayer.h"
#include "Classes/store/InAppPurchase.h"
#include "Classes/store/RewardAD.h"
#include "Classes/store/SlotADScreen.h"
#include "Classes/store/WatchADTipsLayer.h"
#include "Classes/ui/ButtonCallback.h"
#include "Classes/ui/TipsLayer.h"
#include "Classes/ui/UtilityTools.h"
#include "bridge/Host.h"
#include "bridge/HostCalls.h"
#include "bridge/HostReports.h"
#include "bridge/StoreEventHandler.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "host/DesktopAds.h"
#include "host/DesktopStore.h"
#include "tests/ui/UiFixture.h"

namespace {

struct RecordedReports : HostReports {
    void advertFinished(bool watched) override { seen.push_back(watched ? "advert:true" : "advert:false"); }
    void marketItemPurchased(const std::string& id) override { seen.push_back("purchase:" + id); }
    void marketItemRefunded(const std::string& id) override { seen.push_back("refund:" + id); }
    std::vector<std::string> seen;
};

class Desktop : public uitest::UiTest {
protected:
    // The receiver is a plain pointer to a member of this fixture. It is set after the base has
    // set up, and TearDown clears it again before the member is destroyed, so no later report can
    // reach a dead recorder.
    void SetUp() override {
        UiTest::SetUp();
        StoreEventHandler::setReceiver(&reports);
    }
    void TearDown() override {
        StoreEventHandler::setReceiver(nullptr);
        UiTest::TearDown();
    }
    // Drains the main-thread queue first, because reports wait there until then. The list is never
    // cleared during a test, so each result holds everything since the test began, and later
    // checks must count the earlier entries too.
    std::vector<std::string> reported() {
        engine::MainThreadQueue::shared().drain();
        return reports.seen;
    }
    std::string textOf(const std::string& name) {
        auto* label = dynamic_cast<engine::Label*>(find(name));
        return label ? label->getString() : "<none>";
    }
    RecordedReports reports;
};

TEST_F(Desktop, TheSandboxStoreReportsAConfirmedPurchaseAndNothingOnCancel) {
    host::DesktopStore confirming(host::DesktopStore::Decision::Confirm);
    confirming.buyCurrencyPack("com.velcaro.quillreels.coins0");
    EXPECT_TRUE(reports.seen.empty()) << "reported after the call returns, not inside it";
    EXPECT_EQ(reported(), std::vector<std::string>{"purchase:com.velcaro.quillreels.coins0"});

    host::DesktopStore cancelling(host::DesktopStore::Decision::Cancel);
    cancelling.buyCurrencyPack("com.velcaro.quillreels.coins0");
    // The one entry is still the purchase from the confirming store above. The cancelling store
    // added nothing to the list.
    EXPECT_EQ(reported().size(), 1u);
}

TEST_F(Desktop, WithAWindowThePlayerConfirmsTheProductAndItsPrice) {
    host::DesktopStore store(host::DesktopStore::Decision::Ask);
    std::vector<std::string> asked;
    host::DesktopStore::Answer pending;
    // Keeps the answer callback instead of calling it, which holds the question open while the
    // test makes further purchases.
    store.setQuestion([&](const std::string&, const std::string& message, host::DesktopStore::Answer answer) {
        asked.push_back(message);
        pending = std::move(answer);
    });
    store.buyCurrencyPack("com.velcaro.quillreels.gems6");
    // This request arrives while the gems6 question is open and is dropped, not queued: after the
    // refusal below, the second question recorded is the one for coins4.
    store.buyCurrencyPack("com.velcaro.quillreels.coins0");
    EXPECT_EQ(asked.size(), 1u) << "no second question while one waits";
    pending(false);
    store.buyCurrencyPack("com.velcaro.quillreels.coins4");
    pending(true);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].find("750 gems for $49.99"), std::string::npos) << asked[0];
    EXPECT_NE(asked[1].find("45000 coins for $19.99"), std::string::npos) << asked[1];
    EXPECT_EQ(host::DesktopStore::describe("com.velcaro.quillreels.newbiepack"),
              "the starter pack (7200 coins and 50 gems) for $1.99");
    // Of the three requests, gems6 was refused, coins0 was never asked about and coins4 was
    // confirmed, so exactly one purchase is reported.
    EXPECT_EQ(reported(), std::vector<std::string>{"purchase:com.velcaro.quillreels.coins4"});
}

TEST_F(Desktop, ThePurchaseQuestionIsTheGamesOwnDialogAndAnsweredOnce) {
    // No question handler is set here, so the store has to show its own dialog in the running
    // scene.
    host::DesktopStore store(host::DesktopStore::Decision::Ask);
    store.buyCurrencyPack("com.velcaro.quillreels.coins3");
    advance(0.6);
    engine::Node* dialog = find("storeQuestion");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(find("storeQuestionYes")->isVisibleOnScreen());
    auto* tips = dynamic_cast<TipsLayer*>(dialog);
    ASSERT_NE(tips, nullptr) << "the dialog of the game's own toolkit";
    EXPECT_NE(tips->getTipsLabel()->getString().find("18200 coins for $9.99"), std::string::npos);
    tap(centreOf("storeQuestionYes"));
    EXPECT_EQ(reported(), std::vector<std::string>{"purchase:com.velcaro.quillreels.coins3"});
    EXPECT_FALSE(store.isAsking());
    EXPECT_EQ(find("storeQuestion"), nullptr);

    // A question whose screen goes away unanswered is a no, and the store asks again.
    store.buyCurrencyPack("com.velcaro.quillreels.coins3");
    advance(0.6);
    ASSERT_NE(find("storeQuestion"), nullptr);
    // Takes the dialog away without pressing either button, as a change of screen would. The store
    // must notice this by itself, or isAsking() would stay true and block later purchases.
    find("storeQuestion")->removeFromParent();
    advance(1.0 / 60);
    EXPECT_FALSE(store.isAsking());
    EXPECT_EQ(reported().size(), 1u) << "nothing bought";
    store.buyCurrencyPack("com.velcaro.quillreels.coins3");
    advance(0.6);
    EXPECT_NE(find("storeQuestion"), nullptr);
}

TEST_F(Desktop, OptionsOfTheStoreAndTheAdverts) {
    host::DesktopStore::Decision decision{};
    EXPECT_TRUE(host::DesktopStore::parseDecision("confirm", decision));
    EXPECT_EQ(decision, host::DesktopStore::Decision::Confirm);
    EXPECT_TRUE(host::DesktopStore::parseDecision("cancel", decision));
    EXPECT_FALSE(host::DesktopStore::parseDecision("yes", decision));
    host::DesktopAds::Supply supply{};
    for (const char* option : {"ready", "never", "flaky"}) EXPECT_TRUE(host::DesktopAds::parseSupply(option, supply));
    // Option words are matched with their case: "ready" is accepted above, "Ready" is not.
    EXPECT_FALSE(host::DesktopAds::parseSupply("Ready", supply));
}

TEST_F(Desktop, ReadinessFollowsTheSupply) {
    host::DesktopAds ready(host::DesktopAds::Supply::Ready), never(host::DesktopAds::Supply::Never);
    EXPECT_TRUE(ready.command("update_is_ad_loaded"));
    EXPECT_EQ(ready.stringCommand("is_ad_loaded"), "true");
    EXPECT_EQ(never.stringCommand("is_ad_loaded"), "false");
    EXPECT_EQ(ready.stringCommand("screenRatio"), std::nullopt) << "not the advert network's question";

    // Seeds the shared random generator before the adverts object is built, so both runs draw the
    // same numbers. Each of the 24 rounds refreshes the readiness and then reads it, adding 'y' or
    // 'n', so comparing two strings compares two whole runs.
    auto flakyRun = [] {
        engine::Random::seed(99);
        host::DesktopAds flaky(host::DesktopAds::Supply::Flaky);
        std::string answers;
        for (int i = 0; i < 24; ++i) {
            flaky.command("update_is_ad_loaded");
            answers += flaky.stringCommand("is_ad_loaded") == "true" ? 'y' : 'n';
        }
        return answers;
    };
    const std::string first = flakyRun();
    // Both letters must turn up, otherwise a flaky supply could not be told from one that is
    // always ready or never ready.
    EXPECT_NE(first.find('y'), std::string::npos);
    EXPECT_NE(first.find('n'), std::string::npos);
    EXPECT_EQ(flakyRun(), first) << "the same seed, the same run";
}

TEST_F(Desktop, ASponsoredBreakCountsDownFiveSecondsBlocksTheGameAndReportsWatched) {
    int pressed = 0;
    // The same point is tapped during the break and after it. The press that counts at the end
    // proves that the earlier zero came from the break and not from a misplaced button.
    engine::Menu* spin = UtilityTools::createButton("OK.png", [&](engine::MenuItem*) { ++pressed; });
    spin->setPosition(300, 300);
    scene->addChild(spin);
    host::DesktopAds ads;
    ads.watchRewardAD();
    ASSERT_NE(find("sponsoredBreak"), nullptr);
    EXPECT_EQ(textOf("adCountdown"), "Reward in 5 seconds");
    // Two of the five seconds pass, so the label must read 3.
    advance(2);
    EXPECT_EQ(textOf("adCountdown"), "Reward in 3 seconds");
    tap({300, 300});
    EXPECT_EQ(pressed, 0) << "the game under the break cannot be touched";
    EXPECT_TRUE(reported().empty());
    // Together with the two seconds above this makes the full five, at which the break removes
    // itself and reports that it was watched.
    advance(3);
    EXPECT_EQ(find("sponsoredBreak"), nullptr);
    EXPECT_EQ(reported(), std::vector<std::string>{"advert:true"});
    tap({300, 300});
    EXPECT_EQ(pressed, 1);
    // Music is paused once and resumed once over the whole break. An unmatched pause would leave
    // the game silent afterwards.
    EXPECT_EQ(audio->eventsOf(engine::SilentAudioBackend::Kind::PauseMusic).size(), 1u);
    EXPECT_EQ(audio->eventsOf(engine::SilentAudioBackend::Kind::ResumeMusic).size(), 1u);
}

TEST_F(Desktop, SkippingOrNoAdvertReportsNotWatched) {
    host::DesktopAds ads;
    ads.watchRewardAD();
    advance(1);
    tap(centreOf("adSkip"));
    EXPECT_EQ(find("sponsoredBreak"), nullptr);
    EXPECT_EQ(reported(), std::vector<std::string>{"advert:false"});

    // Without an advert no break appears, but a "false" report is still sent, so the game is not
    // left waiting for a result.
    host::DesktopAds none(host::DesktopAds::Supply::Never);
    none.watchRewardAD();
    EXPECT_EQ(find("sponsoredBreak"), nullptr);
    EXPECT_EQ(reported(), (std::vector<std::string>{"advert:false", "advert:false"}));
}

TEST_F(Desktop, ABreakLostWithItsSceneCountsAsNotWatchedAndTheNextOnePlays) {
    host::DesktopAds ads;
    ads.watchRewardAD();
    // The break is a node of the old scene and goes away with it, neither finished nor skipped.
    // That has to count as an unwatched advert and must not stop the next one from starting.
    engine::Director::shared().replaceScene(engine::Scene::create());
    advance(0.1);
    // The fixture's pointer still names the replaced scene, so it is moved on to the one now
    // running.
    scene = engine::Director::shared().getRunningScene();
    ads.watchRewardAD();
    EXPECT_EQ(reported(), std::vector<std::string>{"advert:false"});
    ASSERT_NE(find("sponsoredBreak"), nullptr) << "the new break is on the new scene";
    advance(5);
    EXPECT_EQ(reported(), (std::vector<std::string>{"advert:false", "advert:true"}));
}

TEST_F(Desktop, EveryTwentiethSpinShowsAnInterstitialThatReportsNothing) {
    host::DesktopAds ads;
    // Spins 1 to 19 are accepted and show nothing. The single call after the loop is the twentieth
    // and brings up the break.
    for (int spin = 1; spin < 20; ++spin) EXPECT_TRUE(ads.command("on_slot_spin_over"));
    EXPECT_EQ(find("interstitialBreak"), nullptr);
    ads.command("on_slot_spin_over");
    ASSERT_NE(find("interstitialBreak"), nullptr);
    advance(5);
    EXPECT_EQ(find("interstitialBreak"), nullptr);
    // The count goes on after the first break: these are spins 21 to 40, and the break that is
    // found comes from the last of them.
    for (int spin = 21; spin <= 40; ++spin) ads.command("on_slot_spin_over");
    EXPECT_NE(find("interstitialBreak"), nullptr) << "the fortieth";
    tap(centreOf("adSkip"));
    EXPECT_EQ(find("interstitialBreak"), nullptr);
    EXPECT_TRUE(reported().empty());

    host::DesktopAds never(host::DesktopAds::Supply::Never);
    // With no supply, even the twentieth spin shows nothing.
    for (int spin = 1; spin <= 20; ++spin) never.command("on_slot_spin_over");
    EXPECT_EQ(find("interstitialBreak"), nullptr);
}

TEST_F(Desktop, TheOfferWallReportsTheCoinsOfTheCompletedOffer) {
    host::DesktopAds ads;
    ads.getTapjoyFreeCash();
    ASSERT_NE(find("offerWall"), nullptr);
    // A completed offer comes back as a purchase report whose id ends in the amount, here 500, so
    // the game grants it through the same path as a bought pack.
    tap(centreOf("offerWall500"));
    EXPECT_EQ(find("offerWall"), nullptr);
    EXPECT_EQ(reported(), std::vector<std::string>{"purchase:tapjoyfreecash_500"});
    ads.getTapjoyFreeCash();
    tap(centreOf("offerWallClose"));
    EXPECT_EQ(find("offerWall"), nullptr);
    // The list still holds only the 500 coins from before: closing the wall reports nothing.
    EXPECT_EQ(reported().size(), 1u);
}

TEST_F(Desktop, MailAndTextCommandsOpenTheirLinks) {
    host::DesktopAds ads;
    std::vector<std::string> opened;
    // Records each link instead of opening it, and returns true to say that it was handled.
    ads.setUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    for (const char* command : {"sendsupportemail", "sendinviteemail", "sendinvitesms"})
        EXPECT_TRUE(ads.command(command)) << command;
    // A command the adverts object does not handle returns false, so the caller can tell it from
    // the three accepted above.
    EXPECT_FALSE(ads.command("showmoreapps"));
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].rfind("mailto:support@", 0), 0u);
    EXPECT_EQ(opened[1].rfind("mailto:?subject=", 0), 0u);
    EXPECT_EQ(opened[2].rfind("sms:?body=", 0), 0u);
    for (const std::string& url : opened) EXPECT_EQ(url.find(' '), std::string::npos) << "links are encoded";

    std::vector<std::string> lines;
    engine::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    // No opener is set on this object, so the link has to go to the log. The sink is removed right
    // after the command because it writes into a local vector.
    host::DesktopAds headless;
    headless.command("sendinvitesms");
    engine::setLogSink(nullptr);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("sms:?body="), std::string::npos) << "headless, the link is logged";
}

}  // namespace

namespace {

// Pictures of the break and the wall for a person to look at (<build>/screenshots/ui).
TEST_F(Desktop, PicturesOfTheBreakAndTheOfferWall) {
    host::DesktopAds ads;
    ads.watchRewardAD();
    advance(1);
    screenshot("desktop_sponsored_break");
    tap(centreOf("adSkip"));
    ads.getTapjoyFreeCash();
    advance(0.1);
    screenshot("desktop_offer_wall");
}

}  // namespace

// ---- The game and the desktop host together -------------------------------------------

namespace {

// The part of the desktop host the store and the adverts need, as DesktopHost forwards it.
class StoreAndAdsHost : public Host {
public:
    // Registers itself in the constructor body, when the store and the adverts are already built,
    // and unregisters in the destructor body, before they are destroyed. Calls therefore never
    // reach a half-built or half-destroyed host. The store confirms every purchase without asking.
    StoreAndAdsHost() : store(host::DesktopStore::Decision::Confirm) { HostCalls::setHost(this); }
    ~StoreAndAdsHost() override { HostCalls::setHost(nullptr); }
    // Only the first argument is used, and a missing one becomes an empty string. Whether an
    // easyJavaCall command was handled is not passed on, a text question without an answer gives
    // an empty string, and an operation that matches no branch falls through to the same empty
    // result.
    std::optional<std::string> call(const std::string& operation, const std::vector<std::string>& arguments) override {
        const std::string first = arguments.empty() ? std::string() : arguments.front();
        if (operation == "easyJavaCall") {
            ads.command(first);
            return std::string();
        }
        if (operation == "easyJavaStringCall") return ads.stringCommand(first).value_or(std::string());
        if (operation == "storeOpening") store.storeOpening();
        if (operation == "buyCurrencyPack") store.buyCurrencyPack(first);
        if (operation == "watchRewardAD") ads.watchRewardAD();
        if (operation == "getTapjoyFreeCash") ads.getTapjoyFreeCash();
        return std::string();
    }
    host::DesktopStore store;
    host::DesktopAds ads;
};

class DesktopGame : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        StoreEventHandler::setReceiver(&GameHostReports::shared());
        // The returned object is not used. The call makes sure it exists before a test sends its
        // first purchase report.
        InAppPurchase::sharedInAppPurchase();
    }
    void TearDown() override {
        StoreEventHandler::setReceiver(nullptr);
        UiTest::TearDown();
    }
    // Being a member, it is built before SetUp runs and destroyed after TearDown, so it outlives
    // everything the tests do with it.
    StoreAndAdsHost desktop;
};

TEST_F(DesktopGame, APackBoughtInTheShopIsGrantedThroughTheSandboxStore) {
    // Only the shop's layer is added to the scene, so this reference keeps the shop object itself
    // alive while its buttons are used.
    engine::RefPtr<BuyLayer> shop(BuyLayer::make());
    scene->addChild(shop->getLayer(), 5);
    advance(1.0 / 60);
    User* user = Game::sharedGame()->getUser();
    const double coins = user->getUserCoins();
    tap(centreOf("buyCoins5"));
    // Runs a frame so that the queued purchase report is delivered before the balance is read.
    advance(1.0 / 60);
    EXPECT_EQ(user->getUserCoins() - coins, 2200);

    tap(centreOf("buyFreeCoins"));
    tap(centreOf("offerWall1000"));
    advance(1.0 / 60);
    // Measured from the balance before the first purchase: 2200 from the pack and 1000 from the
    // offer make 3200.
    EXPECT_EQ(user->getUserCoins() - coins, 3200) << "the offer wall's reward arrives as a purchase";
}

// Raises the daily count itself when an advert was completed. The test below ends with a count of
// 1, so the coordinator adds nothing of its own.
struct CountingSlot : SlotADScreen {
    void watchADCallback(bool completed) override {
        results.push_back(completed);
        if (completed) ad->setnoCoinSpinWatchADCount(ad->getnoCoinSpinWatchADCount() + 1);
    }
    void openChestWatchADCallback(bool) override {}
    RewardAD* ad = RewardAD::sharedRewardAD();
    std::vector<bool> results;
};

TEST_F(DesktopGame, AnAdvertWatchedOnTheDesktopGrantsTheFreeSpin) {
    CountingSlot slot;
    RewardAD* ad = RewardAD::sharedRewardAD();
    // The coordinator is shared by the whole process, so the count is set to a known start before
    // the test relies on it.
    ad->setnoCoinSpinWatchADCount(0);
    ASSERT_TRUE(ad->isADLoaded());
    WatchADTipsLayer* offer =
        ad->buildWatchADTipsLayer(RewardADNoCoinSpin, nullptr, ButtonCallback::createUnretained([&] {
                                      // Starts the advert first and only then removes the offer
                                      // whose button is being handled.
                                      ad->noCoinSpinWatchAD(&slot);
                                      ad->cleanWatchADTipsLayer();
                                  }));
    scene->addChild(offer, 99);
    advance(1.0 / 60);
    tap(centreOf("adWatch"));
    ASSERT_NE(find("sponsoredBreak"), nullptr);
    // Slightly more than the five-second countdown, so the break has ended and its report has been
    // delivered.
    advance(5.1);
    EXPECT_EQ(slot.results, std::vector<bool>{true});
    EXPECT_EQ(ad->getnoCoinSpinWatchADCount(), 1);
    EXPECT_EQ(SaveAppData::decodeIntForKey(RewardAD::kNoCoinSpinCountKey), 1) << "stored with today's expiry";
}

}  // namespace
