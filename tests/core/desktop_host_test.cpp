// The desktop host's answers, headless and with a (stand-in) window.
#include <gtest/gtest.h>

#include "bridge/HostCalls.h"
#include "bridge/HostReports.h"
#include "bridge/StoreController.h"
#include "bridge/StoreEventHandler.h"
#include "engine/core/FileUtils.h"
#include "engine/core/MainThread.h"
#include "host/DesktopHost.h"
#include "tests/core/CoreFixture.h"

namespace {

// Keeps the advert answers in order and fails the test as soon as a purchase is reported.
struct AdvertResults : HostReports {
    std::vector<bool> results;
    void advertFinished(bool watched) override { results.push_back(watched); }
    void marketItemPurchased(const std::string&) override { FAIL() << "no purchase can complete on the desktop"; }
    void marketItemRefunded(const std::string&) override {}
};

class DesktopHostTest : public testing::Test {
protected:
    void SetUp() override {
        // The device identifier is kept in a file under the writable path, so a new directory for
        // each test means none starts with an identifier left by another.
        engine::FileUtils::shared().setWritablePath(dir.str());
        HostCalls::setHost(&host);
    }
    void TearDown() override {
        // The bridge holds a process-wide pointer to `host`, a member of this fixture, so it is
        // detached before the members are destroyed. The receiver goes before the drain, so late
        // reports do not reach a test's local object.
        HostCalls::setHost(nullptr);
        StoreEventHandler::setReceiver(nullptr);
        engine::MainThreadQueue::shared().drain();
    }
    testsupport::TempDir dir;
    host::DesktopHost host{"FULLSCREEN"};
};

TEST_F(DesktopHostTest, AnswersTheScreenShapeFromItsOption) {
    EXPECT_EQ(StoreController::easyJavaStringCall("screenRatio"), "FULLSCREEN");
    host::DesktopHost byDefault;
    HostCalls::setHost(&byDefault);
    EXPECT_EQ(StoreController::easyJavaStringCall("screenRatio"), "16:9");
}

TEST_F(DesktopHostTest, TheDeviceIdentifierIsMadeOnceAndKept) {
    std::string id = StoreController::easyJavaStringCall("deviceid");
    ASSERT_EQ(id.size(), 32u);
    // Finding no character outside the set means that all 32 are lower-case hexadecimal digits.
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(StoreController::easyJavaStringCall("deviceid"), id);
    EXPECT_EQ(coretest::readFile(dir.file("deviceid")), id);

    // A separate object has no identifier in memory from the first one, so an equal answer must
    // come from the file.
    host::DesktopHost nextRun;  // a later start reads it back
    EXPECT_EQ(nextRun.deviceId(), id);
    host::DesktopHost otherMachine;
    testsupport::TempDir otherDir;
    // The path changes before `otherMachine` is first asked for its identifier. It finds no file
    // in the empty directory and makes a new one.
    engine::FileUtils::shared().setWritablePath(otherDir.str());
    EXPECT_NE(otherMachine.deviceId(), id);
}

TEST_F(DesktopHostTest, TheBackKeyAsksBeforeQuittingAndAsksOnceAtATime) {
    int asked = 0, quits = 0;
    std::function<void(bool)> pending;
    host.setQuitHandler([&] { ++quits; });
    host.setQuitQuestion([&](std::function<void(bool)> answer) {
        ++asked;
        // The answer is stored and not called, which keeps the question open while the second back
        // key arrives.
        pending = std::move(answer);
    });

    StoreController::easyJavaCall("keybackclicked");
    StoreController::easyJavaCall("keybackclicked");
    EXPECT_EQ(asked, 1) << "a second back while the question shows asks nothing more";
    // Answering no also ends the open question, which is why the next back key raises the count to
    // 2.
    pending(false);
    EXPECT_EQ(quits, 0) << "Cancel keeps playing";
    StoreController::easyJavaCall("keybackclicked");
    EXPECT_EQ(asked, 2);
    pending(true);
    EXPECT_EQ(quits, 1);
}

TEST_F(DesktopHostTest, StoreAndAdvertsAreClearlyNotAvailable) {
    AdvertResults results;
    StoreEventHandler::setReceiver(&results);
    coretest::LogCapture log;
    EXPECT_EQ(StoreController::easyJavaStringCall("is_ad_loaded"), "false");
    StoreController::easyJavaCall("update_is_ad_loaded");
    StoreController::storeOpening();
    StoreController::buyCurrencyPack("coins_pack_1");
    StoreController::getTapjoyFreeCash();
    StoreController::watchRewardAD();
    EXPECT_TRUE(results.results.empty());  // the answer comes on the main thread
    engine::MainThreadQueue::shared().drain();
    // Exactly one result: the advert request is answered with "not watched", and the other store
    // calls above add none.
    EXPECT_EQ(results.results, std::vector<bool>{false});
    EXPECT_TRUE(log.contains("coins_pack_1 not bought"));
    EXPECT_FALSE(log.contains("HAS EXCEPTION"));

    StoreController::easyJavaCall("checkservercmd");
    EXPECT_FALSE(log.contains("HAS EXCEPTION"));
    // The one call meant to log an exception comes last, because the captured log keeps its lines
    // and an earlier hit would break the checks above.
    EXPECT_FALSE(HostCalls::callVoid("noSuchOperation"));
    EXPECT_TRUE(log.contains("HAS EXCEPTION"));
}

}  // namespace
