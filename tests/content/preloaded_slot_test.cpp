// The machines that ship inside the application, through whole game starts with
// the content server out of reach: the first start installs them, later starts
// leave them alone unless the application brought a new package.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Classes/content/CommonUtility.h"
#include "engine/core/Plist.h"
#include "tests/content/ContentFixture.h"
#include "tests/content/GameStartChild.h"
#include "tests/content/ZipBuilder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ContentFixture;
using testsupport::MachineSetup;
using testsupport::runStart;
using testsupport::StartOptions;
using testsupport::StartReport;

// The fixture gives each test three machines: 1 and 2 ship with the application, 3 does not. All
// starts in a test use the folders of the same fx_, so a second runStart finds on disk what the
// first one left, and the tests work by changing files between starts.
class PreloadedSlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<MachineSetup> machines(3);
        for (int n = 1; n <= 3; ++n) machines[n - 1].slotID = n;
        machines[0].preloaded = machines[1].preloaded = true;
        fx_.writePackagedRegistry(machines, {1, 2, 3});
    }
    // Only the content address differs from an ordinary start. With the connection refused,
    // whatever gets installed can only have come from the packaged resources.
    StartOptions offline() const {
        StartOptions options;
        options.writableDir = fx_.writable().str();
        options.resourceDir = fx_.resources().path().string();
        options.contentUrl = "http://127.0.0.1:" + std::to_string(testsupport::LoopbackServer::refusedPort());
        return options;
    }
    // Computed from the packaged zip at the moment of the call, so after a test replaces that zip
    // the expected checksum is the new one.
    std::string packagedMD5(int n) const {
        return getFileMD5(fx_.resources().file("iPhone/Slot" + std::to_string(n) + ".zip"));
    }
    // Goes back to the registry on each call, so a check made after a second start does not look
    // at the entry of the first.
    engine::Dictionary* entry(int n) const { return fx_.registryEntry(fx_.readRegistry(), n); }

    ContentFixture fx_;
};

TEST_F(PreloadedSlotTest, FirstStartInstallsBothAndFlushesAfterEach) {
    StartOptions options = offline();
    // When the second machine's package is copied out, the first must already be
    // on disk as installed: keep the registry file as it is at that moment.
    const std::string snapshot = fx_.scratch("registry-before-slot2.plist");
    const std::string registryPath = fx_.writable().file("GameData.plist");
    const std::string secondCopy = fx_.writable().str() + "Slot2.zip";
    // The child compares the whole log line with ==, so this text must match the logged one to the
    // letter, path included. If it does not, no snapshot is written and the ASSERT_NE on `before`
    // stops the test.
    options.copyOnLog = testsupport::CopyOnLog{"coping zip from apk to " + secondCopy, registryPath, snapshot};
    StartReport report = runStart(options);
    ASSERT_TRUE(report.exitedNormally);

    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        const fs::path dir = fx_.writable().path() / ("Slot" + std::to_string(n));
        EXPECT_TRUE(fs::exists(dir / ContentFixture::artFileName(n)));
        EXPECT_TRUE(fs::exists(dir / ContentFixture::iconFileName(n)));
        EXPECT_EQ(entry(n)->valueForKey("isInstalled")->getString(), "1");
        EXPECT_EQ(entry(n)->valueForKey("MD5")->getString(), packagedMD5(n));
        // The zips copied into the writable folder are only needed for unpacking; none may remain
        // once the machine is installed.
        EXPECT_FALSE(fs::exists(fx_.writable().path() / ("Slot" + std::to_string(n) + ".zip")));
        EXPECT_FALSE(fs::exists(fx_.writable().path() / ("Slot" + std::to_string(n) + "Icon.zip")));
    }
    EXPECT_EQ(entry(3)->valueForKey("isInstalled")->getString(), "0");
    EXPECT_FALSE(fs::exists(fx_.writable().path() / "Slot3"));

    // The registry at the end of the start cannot show the order of the writes, because both
    // machines read "1" by then. Only this copy can tell a flush after each machine from a single
    // flush at the end.
    auto* before = engine::plist::readDictionaryFromFile(snapshot);
    ASSERT_NE(before, nullptr) << "the second machine's copy was never logged";
    auto* first = fx_.registryEntry(before, 1);
    EXPECT_EQ(first->valueForKey("isInstalled")->getString(), "1");
    EXPECT_EQ(first->valueForKey("MD5")->getString(), packagedMD5(1));
    EXPECT_EQ(fx_.registryEntry(before, 2)->valueForKey("isInstalled")->getString(), "0");
}

TEST_F(PreloadedSlotTest, SecondStartUnpacksNothing) {
    ASSERT_TRUE(runStart(offline()).exitedNormally);
    // A player's file in the folder shows nothing was written over.
    std::ofstream(fx_.writable().path() / "Slot1" / ContentFixture::artFileName(1)) << "untouched";
    StartReport second = runStart(offline());
    ASSERT_TRUE(second.exitedNormally);
    // Both counts cover any machine, as the text given stops before the path. The altered art file
    // does not cause a reinstall either: what is compared is the package's checksum, not the files
    // in the folder.
    EXPECT_EQ(second.count("log start uncompressing"), 0);
    EXPECT_EQ(second.count("log coping zip from apk"), 0);
    EXPECT_EQ(second.count("log " + fx_.writable().str() + "Slot1 directory exist and MD5 same"), 1);
    std::ifstream in(fx_.writable().path() / "Slot1" / ContentFixture::artFileName(1));
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "untouched");
}

TEST_F(PreloadedSlotTest, ANewApplicationPackageIsUnpackedAgainEvenWhenTheFirstIsUnchanged) {
    ASSERT_TRUE(runStart(offline()).exitedNormally);
    // Only machine 2's art zip changes, which gives it a new MD5. Machine 1 comes first and still
    // matches, so this catches an install that stops at the first unchanged machine.
    ASSERT_TRUE(testsupport::ZipBuilder()
                    .add(ContentFixture::artFileName(2), "reels of machine 2, next version")
                    .write(fx_.resources().file("iPhone/Slot2.zip")));
    StartReport next = runStart(offline());
    ASSERT_TRUE(next.exitedNormally);
    // Machine 2 gives two unpackings, art and icon, although its icon zip is the same as before;
    // machine 1 gives none. A full reinstall of both would give four.
    EXPECT_EQ(next.count("log start uncompressing"), 2) << "machine 2's art and icon only";
    EXPECT_EQ(entry(2)->valueForKey("MD5")->getString(), packagedMD5(2));
    std::ifstream in(fx_.writable().path() / "Slot2" / ContentFixture::artFileName(2));
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "reels of machine 2, next version");
}

TEST_F(PreloadedSlotTest, AMissingOrBrokenPackagedZipLeavesThatMachineUninstalled) {
    // Two different faults: machine 1 has no art zip to copy, while machine 2 has one that copies
    // but cannot be unpacked. Both must end with flag "0" and an empty MD5, so that neither passes
    // for installed.
    fs::remove(fx_.resources().file("iPhone/Slot1.zip"));
    std::ofstream(fx_.resources().file("iPhone/Slot2.zip")) << "not a zip";
    StartReport report = runStart(offline());
    ASSERT_TRUE(report.exitedNormally);
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(entry(n)->valueForKey("isInstalled")->getString(), "0");
        EXPECT_EQ(entry(n)->valueForKey("MD5")->getString(), "");
    }
    EXPECT_FALSE(fs::exists(fx_.writable().path() / "Slot1"));
}

}  // namespace
