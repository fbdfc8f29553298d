// A fresh install against the content tree and the packaged resources that the
// asset pipeline generates for the real game (skipped when they have not been
// built): the preloaded machines install, every other machine's icon arrives,
// and a tapped machine installs.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/content/ContentFixture.h"
#include "tests/content/GameStartChild.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ContentFixture;

TEST(GeneratedContent, FreshInstallInstallsPreloadedMachinesIconsAndATappedMachine) {
    const std::string resources = QUILL_TEST_RESOURCE_DIR;
    const std::string content = QUILL_TEST_CONTENT_DIR;
    if (!fs::exists(resources + "/iPhone/GameData.plist") || !fs::exists(content + "/service.plist")) {
        GTEST_SKIP() << "the generated resources and content tree are not built";
    }
    ContentFixture fx;
    ASSERT_TRUE(fx.serveGeneratedTree(content));
    testsupport::StartOptions options;
    options.writableDir = fx.writable().str();
    options.resourceDir = resources;
    options.contentUrl = fx.server().baseUrl();
    // Machine 4 is open at any level in the generated list; the player taps it.
    options.afterUpdate = {testsupport::PlayerStep::tap(4)};
    testsupport::StartReport report = testsupport::runStart(options);
    ASSERT_TRUE(report.exitedNormally);

    engine::Dictionary* registry = fx.readRegistry();
    ASSERT_NE(registry, nullptr);
    const int machines = static_cast<int>(registry->arrayForKey("Slotlist")->count());
    EXPECT_EQ(report.value("profile-machines"), std::to_string(machines));
    for (int n = 1; n <= machines; ++n) {
        SCOPED_TRACE(n);
        const fs::path dir = fx.writable().path() / ("Slot" + std::to_string(n));
        auto* entry = fx.registryEntry(registry, n);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(fs::exists(dir / "SlotCard.png")) << "every machine's card art is in place";
        const bool installed = entry->valueForKey("isInstalled")->boolValue();
        EXPECT_EQ(installed, fs::exists(dir / "slotinfo.plist"));
        const bool expected = entry->valueForKey("isSlotPerloaded")->boolValue() || n == 4;
        EXPECT_EQ(installed, expected);
    }
    EXPECT_EQ(report.value("queue"), "");
    EXPECT_EQ(report.value("failures"), "0");
    EXPECT_TRUE(report.has("lobby reloadSlotCard 4"));
}

}  // namespace
