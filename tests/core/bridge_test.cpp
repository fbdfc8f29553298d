// The command bridge: what reaches the host, what a host failure becomes, and how the
// host's reports reach the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bridge/HostCalls.h"
#include "bridge/StoreController.h"
#include "bridge/StoreEventHandler.h"
#include "engine/core/MainThread.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/ScriptedHost.h"

namespace {

using testsupport::ScriptedHost;
using Call = ScriptedHost::Call;

// Turns each report into one line of text, such as "purchase:gems_pack_1", so a single vector
// shows the kind, the item and the order of arrival.
struct RecordingReports : HostReports {
    std::vector<std::string> seen;
    void advertFinished(bool watched) override { seen.push_back(std::string("advert:") + (watched ? "yes" : "no")); }
    void marketItemPurchased(const std::string& id) override { seen.push_back("purchase:" + id); }
    void marketItemRefunded(const std::string& id) override { seen.push_back("refund:" + id); }
};

class BridgeTest : public testing::Test {
protected:
    void SetUp() override { StoreEventHandler::setReceiver(&reports); }
    void TearDown() override {
        // The receiver is cleared before the queue is drained, so reports a test left behind
        // cannot reach `reports`, which is about to be destroyed. The queue is process-wide and
        // would otherwise carry them into the next test.
        StoreEventHandler::setReceiver(nullptr);
        engine::MainThreadQueue::shared().drain();
    }
    ScriptedHost host;
    RecordingReports reports;
};

TEST_F(BridgeTest, EachGameCallReachesTheHostUnderItsOwnName) {
    struct Case {
        std::function<void()> send;
        Call expected;
    };
    // Each row pairs a game call with the operation name and argument texts the host must see. The
    // bool of initialize arrives as the text "true", and the easyJavaCall rows differ in their
    // argument alone.
    const std::vector<Case> cases = {
        {[] { StoreController::initialize(true); }, {"initialize", {"true"}}},
        {[] { StoreController::easyJavaCall("checkservercmd"); }, {"easyJavaCall", {"checkservercmd"}}},
        {[] { StoreController::easyJavaCall("on_slot_spin_over"); }, {"easyJavaCall", {"on_slot_spin_over"}}},
        {[] { (void)StoreController::easyJavaStringCall("deviceid"); }, {"easyJavaStringCall", {"deviceid"}}},
        {[] { StoreController::storeOpening(); }, {"storeOpening", {}}},
        {[] { StoreController::buyCurrencyPack("coins_pack_3"); }, {"buyCurrencyPack", {"coins_pack_3"}}},
        {[] { StoreController::getTapjoyFreeCash(); }, {"getTapjoyFreeCash", {}}},
        {[] { StoreController::watchRewardAD(); }, {"watchRewardAD", {}}},
    };
    for (const Case& c : cases) {
        // Forgets the previous row's call, so a size of exactly 1 shows that this row sent one
        // call and no extras. The size is asserted before the first element is read.
        host.clear();
        c.send();
        ASSERT_EQ(host.calls().size(), 1u);
        EXPECT_EQ(host.calls()[0], c.expected) << c.expected.operation;
    }
}

TEST_F(BridgeTest, StringCommandsReturnTheHostsAnswer) {
    host.answer("screenRatio", "FULLSCREEN");
    EXPECT_EQ(StoreController::easyJavaStringCall("screenRatio"), "FULLSCREEN");
    // No answer was scripted for this command, and the caller gets an empty string.
    EXPECT_EQ(StoreController::easyJavaStringCall("is_ad_loaded"), "");
}

TEST_F(BridgeTest, AHostFailureIsLoggedAsAnExceptionAndAnswersNothing) {
    for (auto how : {ScriptedHost::Failure::Throw, ScriptedHost::Failure::NoAnswer}) {
        // A new host for each kind of failure takes the calls in place of the fixture's. It does
        // have an answer for "deviceid", so the empty result below comes from the failure and not
        // from a missing answer.
        ScriptedHost failing;
        failing.answer("deviceid", "abc");
        failing.fail("easyJavaStringCall", how);
        failing.fail("easyJavaCall", how);
        coretest::LogCapture log;
        EXPECT_EQ(StoreController::easyJavaStringCall("deviceid"), "");
        EXPECT_FALSE(HostCalls::callVoid("easyJavaCall", {"keybackclicked"}));
        // Two calls fail, so two lines are expected. The count compares whole lines, unlike
        // LogCapture::contains, which accepts a part of a line.
        EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "HAS EXCEPTION"), 2);
    }
}

TEST_F(BridgeTest, WithoutAHostCallsAnswerNothing) {
    // Takes away the fixture's host. Calls must then fail quietly, with an empty string or false,
    // and leave a "no host" line in the log.
    HostCalls::setHost(nullptr);
    coretest::LogCapture log;
    EXPECT_EQ(StoreController::easyJavaStringCall("screenRatio"), "");
    EXPECT_FALSE(HostCalls::callVoid("storeOpening"));
    EXPECT_TRUE(log.contains("no host"));
}

TEST_F(BridgeTest, OnlyTheExactTextTrueCountsAsAWatchedAdvert) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"true", "advert:yes"}, {"True", "advert:no"}, {"TRUE", "advert:no"},
        {"true ", "advert:no"}, {"", "advert:no"},     {"false", "advert:no"},
    };
    for (const auto& [parameter, expected] : cases) {
        reports.seen.clear();
        ScriptedHost::sendReport("watchAdComplete", parameter);
        // A report waits in the main thread's queue, so without this drain `seen` would still be
        // empty at the comparison.
        engine::MainThreadQueue::shared().drain();
        EXPECT_EQ(reports.seen, std::vector<std::string>{expected}) << '"' << parameter << '"';
    }
}

TEST_F(BridgeTest, AScriptedHostCanAnswerAnAdvertLikeARealOne) {
    host.react("watchRewardAD", [](const Call&) { ScriptedHost::sendReport("watchAdComplete", "true"); });
    // This reaction is keyed by the command that easyJavaCall carries as its argument, while the
    // one above is keyed by the operation name. Its "seen" report matches none of the known ones
    // and leaves no trace in `reports`, so the advert is the single entry expected.
    host.react("keybackclicked", [](const Call& c) { ScriptedHost::sendReport("seen", c.arguments.front()); });
    StoreController::watchRewardAD();
    StoreController::easyJavaCall("keybackclicked");
    engine::MainThreadQueue::shared().drain();
    EXPECT_EQ(reports.seen, std::vector<std::string>{"advert:yes"});
}

TEST_F(BridgeTest, ReportsRunOnlyWhenTheMainThreadTakesThem) {
    ScriptedHost::sendReport("marketPurchase", "gems_pack_1");
    ScriptedHost::sendReport("marketRefund", "gems_pack_1");
    // Sending has queued both reports without running them; the drain then delivers them in the
    // order they were sent.
    EXPECT_TRUE(reports.seen.empty());
    engine::MainThreadQueue::shared().drain();
    EXPECT_EQ(reports.seen, (std::vector<std::string>{"purchase:gems_pack_1", "refund:gems_pack_1"}));
}

TEST_F(BridgeTest, OtherEasyCallCommandsAreLoggedAndIgnored) {
    coretest::LogCapture log;
    StoreEventHandler::easyCallCPP("somethingElse", "true");
    StoreEventHandler::onStoreOpened();
    StoreEventHandler::onUnexpectedErrorInStore("boom");
    EXPECT_TRUE(reports.seen.empty());
    EXPECT_TRUE(log.contains("somethingElse"));
}

}  // namespace
