// The rewarded-advert coordinator: readiness, who hears the result, the offer dialog.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/store/BonusGameADScreen.h"
#include "Classes/store/CollectDiamondADScreen.h"
#include "Classes/store/DoubleGameADScreen.h"
#include "Classes/store/LevelUpADScreen.h"
#include "Classes/store/LuckyWheelADScreen.h"
#include "Classes/store/PuzzleGameADScreen.h"
#include "Classes/store/RewardAD.h"
#include "Classes/store/SlotADScreen.h"
#include "Classes/store/WatchADTipsLayer.h"
#include "Classes/ui/ButtonCallback.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/core/Log.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/store/StoreFixture.h"

namespace {

using storetest::StoreTest;

// Follows a rewarded advert from the readiness question through the offer dialog to the screen
// that hears the result. Small screen types override their callbacks and pass the outcome to
// record(), which writes through this pointer into the running test's own list. SetUp points it at
// that list and TearDown clears it, so callbacks may only arrive in between. The coordinator is
// one object for the whole process, so its counts and its current offer carry over unless a test
// or the fixture resets them.
std::vector<std::string>* results = nullptr;
// Writes entries such as "double:yes" or "chest:no". The list pointer is used without a check, so
// it must be set before any screen can be called.
void record(const std::string& who, bool completed) {
    results->push_back(who + (completed ? ":yes" : ":no"));
}

struct DoubleUp : DoubleGameADScreen {
    void watchADCallback(bool c) override { record("double", c); }
};
struct Puzzle : PuzzleGameADScreen {
    void watchADCallback(bool c) override { record("puzzle", c); }
};
struct Pool : CollectDiamondADScreen {
    void watchADCallback(bool c) override { record("pool", c); }
};
// This screen can wait for two kinds of advert, so each callback writes its own tag and a result
// sent to the wrong one shows up.
struct SlotScreen : SlotADScreen {
    void watchADCallback(bool c) override { record("nocoin", c); }
    void openChestWatchADCallback(bool c) override { record("chest", c); }
};
struct LevelUp : LevelUpADScreen {
    void levelupWatchADCallback(bool c) override { record("levelup", c); }
};
struct Bonus : BonusGameADScreen {
    void bonusGameWatchADCallback(bool c) override { record("bonus", c); }
};
struct Wheel : LuckyWheelADScreen {
    void collectBonusWatchADCallback(bool c) override { record("wheel", c); }
};

class Adverts : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        results = &seen;
        ad = RewardAD::sharedRewardAD();
    }
    // Removes any offer the test left behind while the scene still exists, since the shared
    // coordinator would otherwise carry it into the next test.
    void TearDown() override {
        ad->cleanWatchADTipsLayer();
        results = nullptr;
        StoreTest::TearDown();
    }
    std::vector<std::string> seen;
    RewardAD* ad = nullptr;
};

TEST_F(Adverts, ReadyOnlyWhenTheHostAnswersExactlyTrue) {
    struct Case {
        const char* answer;
        bool ready;
    };
    std::vector<std::string> lines;
    engine::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    for (const Case& c : {Case{"true", true}, Case{"True", false}, Case{"TRUE", false}, Case{" true", false},
                          Case{"true ", false}, Case{"", false}, Case{"false", false}}) {
        // Forgets the calls of the previous case, so the counts below cover one isADLoaded() call
        // only.
        host.clear();
        host.answer("is_ad_loaded", c.answer);
        EXPECT_EQ(ad->isADLoaded(), c.ready) << "\"" << c.answer << "\"";
        // The readiness must be refreshed before it is read, or the answer could be an old one.
        // One refresh and one question are expected per call.
        EXPECT_EQ(host.commands(), std::vector<std::string>{"update_is_ad_loaded"}) << "refreshed first";
        EXPECT_EQ(host.count("easyJavaStringCall", "is_ad_loaded"), 1u);
    }
    engine::setLogSink(nullptr);
    // The first line belongs to the first case, whose answer was "true". The text is compared
    // whole, so any change to the log message fails here.
    EXPECT_EQ(lines.front(), "RewardAD::isADLoaded  33 return:true");
}

TEST_F(Adverts, TheResultReachesTheScreenThatAskedForItsTypeOnce) {
    DoubleUp doubleUp;
    Puzzle puzzle;
    Pool pool;
    SlotScreen slot;
    LevelUp levelUp;
    Bonus bonus;
    Wheel wheel;
    struct Case {
        std::function<void()> start;
        RewardADType type;
        const char* who;
    };
    const Case cases[] = {
        {[&] { ad->doubleGameWatchAD(&doubleUp); }, RewardADDoubleGame, "double"},
        {[&] { ad->puzzleGameWatchAD(&puzzle); }, RewardADPuzzleGame, "puzzle"},
        {[&] { ad->collectDiamondWatchAD(&pool); }, RewardADCollectDiamond, "pool"},
        {[&] { ad->openChestWatchAD(&slot); }, RewardADOpenChest, "chest"},
        {[&] { ad->levelupWatchAD(&levelUp); }, RewardADLevelUp, "levelup"},
        {[&] { ad->bonusGameWatchAD(&bonus); }, RewardADBonusGame, "bonus"},
        {[&] { ad->luckyWheelWatchAD(&wheel); }, RewardADLuckyWheel, "wheel"},
        {[&] { ad->noCoinSpinWatchAD(&slot); }, RewardADNoCoinSpin, "nocoin"},
    };
    for (const Case& c : cases) {
        // Each advert is started twice, once per answer. Only the exact word "true" counts as
        // completed, so "True" must arrive as ":no".
        for (const char* parameter : {"true", "True"}) {
            seen.clear();
            host.clear();
            c.start();
            EXPECT_EQ(host.count("watchRewardAD"), 1u) << c.who;
            EXPECT_EQ(ad->getcurType(), c.type);
            report("watchAdComplete", parameter);
            const std::string expected = std::string(c.who) + (std::string(parameter) == "true" ? ":yes" : ":no");
            EXPECT_EQ(seen, std::vector<std::string>{expected});
            // A second report after the result finds no waiting screen, so one advert cannot be
            // rewarded twice.
            report("watchAdComplete", "true");
            EXPECT_EQ(seen.size(), 1u) << c.who << " was forgotten after its result";
            EXPECT_EQ(ad->getcurType(), c.type) << "the pending type stays until the next advert";
        }
    }
}

TEST_F(Adverts, AScreenThatIsGoneHearsNothing) {
    auto slot = std::make_unique<SlotScreen>();
    ad->noCoinSpinWatchAD(slot.get());
    // Destroys the screen while its advert is still pending. The coordinator was given a plain
    // pointer, so it has to forget the screen at this point or the report below would call into
    // freed memory.
    slot.reset();
    report("watchAdComplete", "true");
    auto wheel = std::make_unique<Wheel>();
    ad->luckyWheelWatchAD(wheel.get());
    wheel.reset();
    report("watchAdComplete", "true");
    EXPECT_TRUE(seen.empty());

    // Another screen of the same kind going away leaves the waiting one remembered.
    Wheel waiting;
    // A screen being destroyed may only clear the remembered pointer if it is the one remembered.
    // Here `other` is created and destroyed while `waiting` is pending, and `waiting` must still
    // get its result.
    ad->luckyWheelWatchAD(&waiting);
    { Wheel other; }
    report("watchAdComplete", "true");
    EXPECT_EQ(seen, std::vector<std::string>{"wheel:yes"});
}

TEST_F(Adverts, OnlyOtherCommandsThanWatchAdCompleteAreIgnored) {
    Bonus bonus;
    ad->bonusGameWatchAD(&bonus);
    // An unknown command delivers nothing and does not use up the waiting screen either: the
    // proper report that follows still reaches it.
    report("somethingElse", "true");
    EXPECT_TRUE(seen.empty());
    report("watchAdComplete", "true");
    EXPECT_EQ(seen, std::vector<std::string>{"bonus:yes"});
}

TEST_F(Adverts, DailyLimitsOfTheNoCoinAndChestAdverts) {
    struct Case {
        int count;
        bool noCoinOffered, chestOffered;
    };
    // The no-coin advert is offered while its count is below 3 and the chest advert while its
    // count is below 5. At 2 both are offered, at 3 and 4 only the chest, at 5 neither.
    for (const Case& c : {Case{0, true, true}, Case{2, true, true}, Case{3, false, true}, Case{4, false, true},
                          Case{5, false, false}}) {
        ad->setnoCoinSpinWatchADCount(c.count);
        ad->setopenChestWatchADCount(c.count);
        EXPECT_EQ(ad->canOfferNoCoinSpinAD(), c.noCoinOffered) << c.count;
        EXPECT_EQ(ad->canOfferOpenChestAD(), c.chestOffered) << c.count;
    }
    // Puts the shared counts back to zero, because later tests in the same process use the same
    // coordinator.
    ad->setnoCoinSpinWatchADCount(0);
    ad->setopenChestWatchADCount(0);
}

TEST_F(Adverts, EachOfferShowsItsPictures) {
    struct Case {
        RewardADType type;
        const char* button;
        const char* title;
        const char* text;
        bool doubleIcon;
    };
    const Case cases[] = {
        {RewardADDoubleGame, "rewardadtipswatch.png", "ONE MORE CHANCE.png", "get one more chance to double again.png",
         false},
        {RewardADPuzzleGame, "rewardadtipscollect2x.png", "DOUBLE REWARDS.png", "to get double rewards.png", true},
        {RewardADCollectDiamond, "rewardadtipscollect2x.png", "DOUBLE REWARDS.png", "to get double rewards.png", true},
        {RewardADLevelUp, "rewardadtipscollect2x.png", "DOUBLE REWARDS.png", "to get double level up rewards!.png",
         true},
        {RewardADBonusGame, "rewardadtipswatch.png", "ROLL FOR FREE.png", "to roll again for FREE!.png", false},
        {RewardADLuckyWheel, "rewardadtipscollect2x.png", "DOUBLE REWARDS.png", "to get double rewards.png", true},
        {RewardADNoCoinSpin, "rewardadtipswatch.png", "FREE SPIN.png", "get one more FREE SPIN!.png", false},
    };
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::shared();
    for (const Case& c : cases) {
        WatchADTipsLayer* offer = ad->buildWatchADTipsLayer(c.type, nullptr, nullptr);
        ASSERT_NE(offer, nullptr) << c.type;
        EXPECT_EQ(ad->getWatchADTipsLayer(), offer);
        // Gives null when the offer has no sprite of that name, so a missing picture fails the
        // comparison instead of crashing the test.
        auto frameOf = [&](const char* name) {
            auto* sprite = dynamic_cast<engine::Sprite*>(offer->findDescendantByName(name));
            return sprite ? sprite->getSpriteFrame() : nullptr;
        };
        EXPECT_EQ(frameOf("adTitle"), frames.getSpriteFrameByName(c.title)) << c.type;
        EXPECT_EQ(frameOf("adText"), frames.getSpriteFrameByName(c.text)) << c.type;
        auto* watch = dynamic_cast<engine::MenuItemImage*>(offer->findDescendantByName("adWatch"));
        ASSERT_NE(watch, nullptr);
        EXPECT_EQ(watch->getNormalImage()->getSpriteFrame(), frames.getSpriteFrameByName(c.button)) << c.type;
        engine::Node* icon = offer->findDescendantByName("adDoubleIcon");
        // The badge must exist exactly for the offers that double a reward, and be absent for
        // those that give another try.
        EXPECT_EQ(icon != nullptr, c.doubleIcon) << c.type;
        if (icon) {
            EXPECT_FALSE(icon->getWorldBoundingBox().intersectsRect(
                offer->findDescendantByName("adText")->getWorldBoundingBox()))
                << c.type << ": the badge covers the offer's words";
        }
        engine::Node* background = offer->findDescendantByName("adBackground");
        const engine::Size size = background->getContentSize();
        // The position belongs to the menu that holds the button, not to the button itself, and is
        // a share of the background's size: 80 percent across and 15 percent up.
        EXPECT_EQ(watch->getParent()->getPosition(), (engine::Vec2{0.8f * size.width, 0.15f * size.height}));
        EXPECT_EQ(offer->findDescendantByName("adTitle")->getPosition(),
                  (engine::Vec2{0.5f * size.width, 0.85f * size.height}));
    }
    // Type values that have no offer give null, so a caller must check the result before adding it
    // to a scene.
    for (int unused : {0, 1, 3, 9, 11, 13})
        EXPECT_EQ(ad->buildWatchADTipsLayer(static_cast<RewardADType>(unused), nullptr, nullptr), nullptr) << unused;
}

TEST_F(Adverts, TheOfferFlowWatchesThenCleansAndRefusingGoesOnWithout) {
    SlotScreen slot;
    int refused = 0;
    // Lets the host answer every watch request with a completed advert, so the whole flow runs
    // from one tap without a countdown.
    host.react("watchRewardAD", [](const testsupport::ScriptedHost::Call&) {
        testsupport::ScriptedHost::sendReport("watchAdComplete", "true");
    });
    WatchADTipsLayer* offer = ad->buildWatchADTipsLayer(RewardADNoCoinSpin, ButtonCallback::createUnretained([&] {
                                                            ++refused;
                                                            ad->cleanWatchADTipsLayer();
                                                        }),
                                                        ButtonCallback::createUnretained([&] {
                                                            // The advert is requested before the offer is
                                                            // removed. The checks after the tap show that both
                                                            // happened: the result was recorded and the dialog
                                                            // is gone.
                                                            ad->noCoinSpinWatchAD(&slot);
                                                            ad->cleanWatchADTipsLayer();
                                                        }));
    scene->addChild(offer, 99);
    advance(1.0 / 60);
    tap(centreOf("adWatch"));
    EXPECT_EQ(played("button.wav"), 1);
    EXPECT_EQ(ad->getWatchADTipsLayer(), nullptr);
    EXPECT_EQ(find("adWatch"), nullptr) << "the offer is gone";
    EXPECT_EQ(seen, std::vector<std::string>{"nocoin:yes"});

    WatchADTipsLayer* again = ad->buildWatchADTipsLayer(RewardADNoCoinSpin, ButtonCallback::createUnretained([&] {
                                                            ++refused;
                                                            ad->cleanWatchADTipsLayer();
                                                        }),
                                                        nullptr);
    scene->addChild(again, 99);
    advance(1.0 / 60);
    tap(centreOf("adCancel"));
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(find("adCancel"), nullptr);
    // Still the one request from the first offer: refusing the second one started no advert.
    EXPECT_EQ(host.count("watchRewardAD"), 1u);
}

TEST_F(Adverts, TheOfferBlocksTheScreenAndNeverClosesItself) {
    int below = 0;
    engine::Menu* spin = UtilityTools::createButton("OK.png", [&](engine::MenuItem*) { ++below; });
    spin->setPosition(80, 60);
    scene->addChild(spin);
    WatchADTipsLayer* offer = ad->buildWatchADTipsLayer(RewardADLevelUp, nullptr, nullptr);
    scene->addChild(offer, 5);
    advance(1.0 / 60);
    // Taps the spot of the button under the offer, which must not react.
    tap({80, 60});
    tap(centreOf("adWatch"));
    EXPECT_EQ(below, 0);
    EXPECT_EQ(offer->getParent(), scene) << "a button without a handler leaves the offer shown";
    // One sound for two taps: the offer's button clicks even without a handler, while the tap on
    // the covered button makes no sound.
    EXPECT_EQ(played("button.wav"), 1);
}

TEST_F(Adverts, ANewOfferReplacesTheReferenceButLeavesTheOldOneShown) {
    WatchADTipsLayer* first = ad->buildWatchADTipsLayer(RewardADBonusGame, nullptr, nullptr);
    scene->addChild(first, 99);
    WatchADTipsLayer* second = ad->buildWatchADTipsLayer(RewardADDoubleGame, nullptr, nullptr);
    scene->addChild(second, 99);
    EXPECT_EQ(ad->getWatchADTipsLayer(), second);
    // Cleaning removes only the offer that is remembered, the second. The first was replaced as
    // the reference when the second was built, so it stays until its own scene drops it.
    ad->cleanWatchADTipsLayer();
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(first->getParent(), scene);

    // An offer destroyed with its screen is forgotten, never left dangling.
    WatchADTipsLayer* third = ad->buildWatchADTipsLayer(RewardADPuzzleGame, nullptr, nullptr);
    engine::Node* screen = engine::Node::create();
    scene->addChild(screen);
    screen->addChild(third);
    // The offer hangs under this node and is destroyed with it, without cleanWatchADTipsLayer()
    // being called. The coordinator must then report no offer.
    screen->removeFromParent();
    advance(1.0 / 60);
    EXPECT_EQ(ad->getWatchADTipsLayer(), nullptr);
    // With no offer remembered, cleaning has to be a harmless no-op. The fixture's TearDown relies
    // on this too, as it cleans after every test.
    ad->cleanWatchADTipsLayer();
}

}  // namespace
