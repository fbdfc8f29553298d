// The package updater through whole game starts (each a child process) against a
// real server on loopback: what is fetched and in which order, the queue and
// repeat rules, and faults that must leave the registry, the profile and every
// machine folder consistent.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/Plist.h"
#include "tests/content/ContentFixture.h"
#include "tests/content/GameStartChild.h"
#include "tests/content/ZipBuilder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ContentFixture;
using testsupport::MachineSetup;
using testsupport::PackageFault;
using testsupport::PlayerStep;
using testsupport::runStart;
using testsupport::StartOptions;
using testsupport::StartReport;
using testsupport::ZipBuilder;
using testsupport::ZipEntry;

using Files = std::vector<std::string>;

StartOptions optionsFor(const ContentFixture& fx) {
    StartOptions options;
    options.writableDir = fx.writable().str();
    options.resourceDir = fx.resources().path().string();
    options.contentUrl = const_cast<ContentFixture&>(fx).server().baseUrl();
    return options;
}

// Machines 1..count known to the registry, nothing downloaded; with `iconsInPlace`
// every icon is already installed at the served checksum, so a start goes straight
// to the machine packages.
std::vector<MachineSetup> plainMachines(const ContentFixture& fx, int count, bool iconsInPlace) {
    std::vector<MachineSetup> machines;
    for (int n = 1; n <= count; ++n) {
        MachineSetup m;
        m.slotID = n;
        if (iconsInPlace) {
            m.iconDownloaded = true;
            m.registryIconMD5 = fx.packageMD5("Slot" + std::to_string(n) + "Icon.zip");
        }
        machines.push_back(m);
    }
    return machines;
}

// Icons in place must really be in their folders, or the registry would lie.
void placeIcons(const ContentFixture& fx, int count) {
    for (int n = 1; n <= count; ++n) {
        fs::create_directories(fx.writable().path() / ("Slot" + std::to_string(n)));
        std::ofstream(fx.writable().path() / ("Slot" + std::to_string(n)) / ContentFixture::iconFileName(n)) << "icon";
    }
}

std::string flagOf(engine::Dictionary* entry, const char* key) {
    return entry ? entry->valueForKey(key)->getString() : "<missing>";
}

// ---- Main path -------------------------------------------------------------------

TEST(SlotUpdateStart, FirstStartFetchesEveryIconThenTheOpenMachinesInBaseOrder) {
    ContentFixture fx;
    const std::vector<int> order{3, 1, 2, 5, 4};
    fx.buildServerTree(5, order);
    fx.writePackagedRegistry(plainMachines(fx, 5, false), order);

    StartReport report = runStart(optionsFor(fx));
    ASSERT_TRUE(report.exitedNormally);

    // Unlock level 1 opens one machine; the next one to open comes too.
    EXPECT_EQ(fx.packageRequests(), (Files{"Slot1Icon.zip", "Slot2Icon.zip", "Slot3Icon.zip", "Slot4Icon.zip",
                                           "Slot5Icon.zip", "Slot3.zip", "Slot1.zip"}));
    EXPECT_EQ(report.count("lobby updateUI"), 1) << "the lobby is refreshed once, when the icons are in";
    EXPECT_EQ(report.starting("lobby reloadSlotCard"),
              (std::vector<std::string>{"lobby reloadSlotCard 3", "lobby reloadSlotCard 1"}));

    // Progress only for machine packages, rising to 100, machine 3 before machine 1.
    auto progress = report.starting("lobby progress");
    ASSERT_FALSE(progress.empty());
    bool seenOne = false;
    int last = -1;
    for (const auto& p : progress) {
        int slot = 0, percent = 0;
        ASSERT_EQ(std::sscanf(p.c_str(), "lobby progress %d %d", &slot, &percent), 2) << p;
        ASSERT_TRUE(slot == 3 || slot == 1) << p;
        if (slot == 1 && !seenOne) {
            seenOne = true;
            last = -1;
        }
        EXPECT_FALSE(seenOne && slot == 3) << "machine 3's progress after machine 1's";
        EXPECT_GE(percent, last);
        last = percent;
    }
    EXPECT_TRUE(report.has("lobby progress 3 100"));
    EXPECT_TRUE(report.has("lobby progress 1 100"));

    engine::Dictionary* registry = fx.readRegistry();
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        auto* entry = fx.registryEntry(registry, n);
        EXPECT_EQ(flagOf(entry, "isIconDownload"), "1");
        EXPECT_EQ(flagOf(entry, "isInstalled"), n == 3 || n == 1 ? "1" : "0");
    }
    fx.expectConsistent();
    EXPECT_EQ(report.value("queue"), "");
    EXPECT_EQ(report.value("profile-machines"), "5");
    EXPECT_FALSE(fs::exists(fx.writable().path() / "icon.zip"));
    EXPECT_FALSE(fs::exists(fx.writable().path() / "slot.zip"));
    EXPECT_TRUE(report.has("log SlotUpdate:downloadIcons will start download"));
    EXPECT_TRUE(report.has("log SlotUpdate::downloadSlots: slotlistcount 5, unlocklevel 1, max 2"));
}

TEST(SlotUpdateStart, OverHttpsTheServerIsTrustedOnlyThroughTheCaFileSetting) {
    ContentFixture fx(ContentFixture::Transport::Https);
    const std::vector<int> order{1, 2};
    fx.buildServerTree(2, order);
    fx.writePackagedRegistry(plainMachines(fx, 2, false), order);

    StartReport untrusted = runStart(optionsFor(fx));
    ASSERT_TRUE(untrusted.exitedNormally);
    EXPECT_EQ(untrusted.count("log Get service.plist failure"), 4);
    EXPECT_TRUE(fx.packageRequests().empty());

    StartOptions options = optionsFor(fx);
    options.caFile = fx.caFile();
    StartReport trusted = runStart(options);
    ASSERT_TRUE(trusted.exitedNormally);
    EXPECT_EQ(fx.packageRequests(), (Files{"Slot1Icon.zip", "Slot2Icon.zip", "Slot1.zip", "Slot2.zip"}));
    fx.expectConsistent();
}

// ---- Queue rules -----------------------------------------------------------------

TEST(SlotUpdateStart, OutdatedMachineIsQueuedOnceAndPreloadedDownloadedIsNeverFetched) {
    ContentFixture fx;
    const std::vector<int> order{1, 2, 3};
    fx.buildServerTree(3, order);
    auto machines = plainMachines(fx, 3, true);
    machines[0].downloaded = machines[0].installed = true;  // machine 1: installed, but outdated
    machines[0].registryMD5 = "0123456789abcdef0123456789abcdef";
    machines[1].preloaded = machines[1].downloaded = true;  // machine 2: preloaded and downloaded
    machines[1].registryMD5 = "fedcba9876543210fedcba9876543210";
    fx.writePackagedRegistry(machines, order);
    placeIcons(fx, 3);
    std::ofstream(fx.writable().path() / "Slot1" / ContentFixture::artFileName(1)) << "old reels";

    StartReport report = runStart(optionsFor(fx));
    ASSERT_TRUE(report.exitedNormally);
    EXPECT_EQ(fx.packageRequests(), (Files{"Slot1.zip"}));
    auto* entry = fx.registryEntry(fx.readRegistry(), 1);
    EXPECT_EQ(flagOf(entry, "MD5"), fx.packageMD5("Slot1.zip"));
    fx.expectConsistent();
}

TEST(SlotUpdateStart, FourFailedTransfersStopWithTheHeadKeptAndLaterRequestsWait) {
    ContentFixture fx;
    const std::vector<int> order{3, 1, 2, 5, 4};
    fx.buildServerTree(5, order);
    fx.writePackagedRegistry(plainMachines(fx, 5, true), order);
    placeIcons(fx, 5);
    fx.setPackageFault("Slot3.zip", PackageFault::Truncated);

    StartOptions options = optionsFor(fx);
    options.afterUpdate = {
        // Taps on queued cards change nothing.
        PlayerStep::tap(3),
        PlayerStep::tap(1),
        PlayerStep::recordQueueLength("queue-after-taps"),
        // A level-up that opens a third machine queues it, but starts nothing: the
        // queue was not empty.
        PlayerStep::levelUp(3),
    };
    StartReport report = runStart(options);
    ASSERT_TRUE(report.exitedNormally);

    EXPECT_EQ(fx.packageRequests(), (Files{"Slot3.zip", "Slot3.zip", "Slot3.zip", "Slot3.zip"}));
    EXPECT_TRUE(report.has("log SlotUpdate::onDownloadpFailed will retry, retry time 4"));
    EXPECT_EQ(report.value("queue-after-taps"), "2");
    EXPECT_EQ(report.value("queue"), "3,1,2,5");
    EXPECT_EQ(report.value("failures"), "4");
    fx.expectConsistent();
}

TEST(SlotUpdateStart, TappingAnUnqueuedMachineFetchesItAndPreloadedOrDownloadedOnesStartNothing) {
    ContentFixture fx;
    const std::vector<int> order{1, 2, 3, 4};
    fx.buildServerTree(4, order);
    auto machines = plainMachines(fx, 4, true);
    machines[2].preloaded = true;  // machine 3 ships in the application
    fx.writePackagedRegistry(machines, order);
    placeIcons(fx, 4);

    StartOptions options = optionsFor(fx);
    options.installPreloaded = false;  // preloaded but not installed: a tap still starts nothing
    options.afterUpdate = {
        PlayerStep::tap(3),
        PlayerStep::tap(1),  // downloaded by now
        PlayerStep::tap(4),
    };
    StartReport report = runStart(options);
    ASSERT_TRUE(report.exitedNormally);
    EXPECT_EQ(fx.packageRequests(), (Files{"Slot1.zip", "Slot2.zip", "Slot4.zip"}));
    EXPECT_TRUE(report.has("lobby reloadSlotCard 4"));
}

// ---- The slot list ---------------------------------------------------------------

TEST(SlotUpdateStart, NewMachineNumberIsAddedWithAllFlagsFalseBeforeAnyIcon) {
    ContentFixture fx;
    const std::vector<int> order{1, 2, 3, 4, 5};
    fx.buildServerTree(6, order);
    // A number that would leave a gap in the registry is not taken.
    auto* slots = fx.serviceList()->dictionaryForKey("Slotlist");
    slots->setObject(slots->dictionaryForKey("Slot6")->deepCopy(), "Slot8");
    fx.writePackagedRegistry(plainMachines(fx, 5, true), order);
    placeIcons(fx, 5);
    // Its icon keeps failing, so its entry stays as it was added.
    fx.setPackageFault("Slot6Icon.zip", PackageFault::Status500);

    StartReport report = runStart(optionsFor(fx));
    ASSERT_TRUE(report.exitedNormally);
    EXPECT_EQ(fx.packageRequests(), (Files{"Slot6Icon.zip", "Slot6Icon.zip", "Slot6Icon.zip", "Slot6Icon.zip"}));
    engine::Dictionary* registry = fx.readRegistry();
    auto* added = fx.registryEntry(registry, 6);
    ASSERT_NE(added, nullptr);
    for (const char* key : {"isSlotDownload", "isSlotPerloaded", "isInstalled", "isIconDownload", "isIconPerloaded"}) {
        EXPECT_EQ(flagOf(added, key), "0") << key;
    }
    EXPECT_EQ(flagOf(added, "MD5"), "");
    EXPECT_EQ(flagOf(added, "IconMD5"), "");
    EXPECT_EQ(fx.registryEntry(registry, 8), nullptr);
    EXPECT_EQ(report.value("registry-machines"), "6");
    EXPECT_EQ(report.value("profile-machines"), "6");
    EXPECT_EQ(report.value("profile-collections"), "6");
    fx.expectConsistent();
}

TEST(SlotUpdateStart, AMachineTheListNoLongerOffersHoldsNothingUp) {
    ContentFixture fx;
    const std::vector<int> order{4, 1, 2, 3};
    fx.buildServerTree(4, order);
    fx.serviceList()->dictionaryForKey("Slotlist")->removeObjectForKey("Slot4");
    fx.writePackagedRegistry(plainMachines(fx, 4, false), order);

    StartReport report = runStart(optionsFor(fx));
    ASSERT_TRUE(report.exitedNormally);
    EXPECT_EQ(fx.packageRequests(), (Files{"Slot1Icon.zip", "Slot2Icon.zip", "Slot3Icon.zip", "Slot1.zip"}));
    EXPECT_EQ(report.value("failures"), "0");
    fx.expectConsistent();
}

TEST(SlotUpdateStart, AnswerWithoutSlotlistChangesNothing) {
    ContentFixture fx;
    const std::vector<int> order{1, 2, 3};
    fx.buildServerTree(3, order);
    fx.serviceList()->removeObjectForKey("Slotlist");
    auto* reversed = engine::Array::create();
    for (int id : {3, 2, 1}) {
        auto* item = engine::Dictionary::create();
        item->setString(std::to_string(id), "slotID");
        reversed->addObject(item);
    }
    fx.serviceList()->setObject(reversed, "SlotBaseOrder");
    fx.writePackagedRegistry(plainMachines(fx, 3, false), order);

    StartReport report = runStart(optionsFor(fx));
    ASSERT_TRUE(report.exitedNormally);
    EXPECT_TRUE(report.has("log SlotUpdate: cannot find Slotlist key in dictionary"));
    EXPECT_TRUE(fx.packageRequests().empty());
    EXPECT_EQ(engine::plist::writeToText(fx.readRegistry()),
              engine::plist::writeToText(
                  engine::plist::readDictionaryFromFile(fx.resources().file("iPhone/GameData.plist"))));
}

TEST(SlotUpdateStart, UpperCaseChecksumNeverMatches) {
    ContentFixture fx;
    const std::vector<int> order{3, 1};
    fx.buildServerTree(3, order);
    auto* entry = fx.serviceEntry(3);
    std::string upper = entry->valueForKey("MD5")->getString();
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    entry->setString(upper, "MD5");
    fx.writePackagedRegistry(plainMachines(fx, 3, true), order);
    placeIcons(fx, 3);

    StartReport report = runStart(optionsFor(fx));
    ASSERT_TRUE(report.exitedNormally);
    EXPECT_EQ(fx.packageRequests(), (Files{"Slot3.zip", "Slot3.zip", "Slot3.zip", "Slot3.zip"}));
    EXPECT_EQ(report.count("log SlotUpdate::onDownloadSuccess MD5 different, will redownload"), 4);
    EXPECT_EQ(flagOf(fx.registryEntry(fx.readRegistry(), 3), "isInstalled"), "0");
    fx.expectConsistent();
}

// ---- Faults ----------------------------------------------------------------------

// Tables of whole starts run one case a test, so each runs (and is timed) on its own.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& tested) {
    return tested.param.name;
}

struct HeadFault {
    const char* name;
    PackageFault fault;
};

void PrintTo(const HeadFault& c, std::ostream* out) {
    *out << c.name;
}

class FailedHeadTransfer : public ::testing::TestWithParam<HeadFault> {};

TEST_P(FailedHeadTransfer, LeavesEverythingConsistent) {
    ContentFixture fx;
    const std::vector<int> order{3, 1};
    fx.buildServerTree(3, order);
    fx.writePackagedRegistry(plainMachines(fx, 3, true), order);
    placeIcons(fx, 3);
    fx.setPackageFault("Slot3.zip", GetParam().fault);

    StartReport report = runStart(optionsFor(fx));
    ASSERT_TRUE(report.exitedNormally);
    EXPECT_EQ(fx.packageRequests(), (Files{"Slot3.zip", "Slot3.zip", "Slot3.zip", "Slot3.zip"}));
    auto* entry = fx.registryEntry(fx.readRegistry(), 3);
    EXPECT_EQ(flagOf(entry, "isSlotDownload"), "0");
    EXPECT_EQ(flagOf(entry, "isInstalled"), "0");
    EXPECT_EQ(flagOf(entry, "MD5"), "");
    EXPECT_EQ(report.value("queue"), "3,1");
    EXPECT_EQ(report.value("profile-machines"), report.value("registry-machines"));
    fx.expectConsistent();
}

INSTANTIATE_TEST_SUITE_P(SlotUpdateFaults, FailedHeadTransfer,
                         ::testing::Values(HeadFault{"Http500", PackageFault::Status500},
                                           HeadFault{"WrongBody", PackageFault::WrongBody},
                                           HeadFault{"TruncatedTransfer", PackageFault::Truncated},
                                           HeadFault{"StalledTransfer", PackageFault::Stalled}),
                         caseName<HeadFault>);

TEST(SlotUpdateFaults, BadSlotListIsAskedFourTimesAndFetchesNothing) {
    struct Case {
        const char* what;
        std::string text;
        int status;
    } cases[] = {
        {"an unparsable list", "<?xml version=\"1.0\"?><plist><dict><key>Slotlist</key><dict>", 200},
        {"HTTP 500", "<html>busy</html>", 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ContentFixture fx;
        fx.buildServerTree(2, {1, 2});
        fx.writePackagedRegistry(plainMachines(fx, 2, false), {1, 2});
        fx.setServiceText(c.text);
        fx.setServiceStatus(c.status);

        StartReport report = runStart(optionsFor(fx));
        ASSERT_TRUE(report.exitedNormally);
        EXPECT_EQ(fx.slotListRequests(), 4);
        EXPECT_EQ(report.count("log Get service.plist failure"), 4);
        EXPECT_TRUE(fx.packageRequests().empty());
        EXPECT_EQ(report.value("registry-machines"), "2");
        fx.expectConsistent();
    }
}

std::string hostileSizedPackage(const std::string& scratchPath) {
    // Two entries that claim 300 MB each from a few packed bytes: refused on the
    // sizes alone, before anything is inflated.
    const std::string packed(2 * 1024 * 1024, 'p');
    return ZipBuilder()
        .add(ZipEntry{"a.bin", packed, false, 300ull * 1024 * 1024})
        .add(ZipEntry{"b.bin", packed, false, 300ull * 1024 * 1024})
        .bytes(scratchPath);
}

// A package that passes its checksum but must not be unpacked; no entries stands
// for the package that is too large unpacked (hostileSizedPackage).
struct HostilePackage {
    const char* name;
    std::vector<ZipEntry> entries;
};

void PrintTo(const HostilePackage& c, std::ostream* out) {
    *out << c.name;
}

class VerifiedHostilePackage : public ::testing::TestWithParam<HostilePackage> {};

TEST_P(VerifiedHostilePackage, IsRefusedAndQueuedAgainAtTheNextStart) {
    ContentFixture fx;
    const std::vector<int> order{3, 1};
    fx.buildServerTree(3, order);
    fx.writePackagedRegistry(plainMachines(fx, 3, true), order);
    placeIcons(fx, 3);
    const std::string good = fx.packageBytes("Slot3.zip");
    if (GetParam().entries.empty()) {
        fx.replacePackage("Slot3.zip", hostileSizedPackage(fx.scratch("sized.zip")));
    } else {
        ZipBuilder builder;
        for (const auto& e : GetParam().entries) builder.add(e);
        fx.replacePackage("Slot3.zip", builder.bytes(fx.scratch("hostile.zip")));
    }

    StartReport first = runStart(optionsFor(fx));
    ASSERT_TRUE(first.exitedNormally);
    EXPECT_EQ(fx.packageRequests(), (Files{"Slot3.zip"})) << "verified, so no repeat in this run";
    EXPECT_EQ(first.value("queue"), "3,1");
    auto* entry = fx.registryEntry(fx.readRegistry(), 3);
    EXPECT_EQ(flagOf(entry, "isSlotDownload"), "1");
    EXPECT_EQ(flagOf(entry, "isInstalled"), "0");
    EXPECT_FALSE(fs::exists("/tmp/quill-hostile.txt"));
    fx.expectConsistent();

    // The server is mended; the next start fetches the machine again.
    fx.replacePackage("Slot3.zip", good);
    StartReport second = runStart(optionsFor(fx));
    ASSERT_TRUE(second.exitedNormally);
    EXPECT_EQ(fx.packageRequests(), (Files{"Slot3.zip", "Slot3.zip", "Slot1.zip"}));
    EXPECT_EQ(flagOf(fx.registryEntry(fx.readRegistry(), 3), "isInstalled"), "1");
    fx.expectConsistent();
}

std::vector<ZipEntry> tooManyEntries() {
    std::vector<ZipEntry> many{{"reels3.png", "x"}};
    for (int i = 0; i < 10000; ++i) many.push_back({"f" + std::to_string(i), ""});
    return many;
}

INSTANTIATE_TEST_SUITE_P(
    SlotUpdateFaults, VerifiedHostilePackage,
    ::testing::Values(HostilePackage{"AbsoluteName", {{"reels3.png", "x"}, {"/tmp/quill-hostile.txt", "x"}}},
                      HostilePackage{"ParentStep", {{"reels3.png", "x"}, {"../escape.txt", "x"}}},
                      HostilePackage{"ParentStepWithBackslashes", {{"reels3.png", "x"}, {"..\\escape.txt", "x"}}},
                      HostilePackage{"SymbolicLink", {{"reels3.png", "x"}, {"sheet.plist", "/etc/passwd", true}}},
                      HostilePackage{"DuplicateName", {{"reels3.png", "one"}, {"reels3.png", "two"}}},
                      HostilePackage{"TooManyEntries", tooManyEntries()},
                      HostilePackage{"CompressionRatioAbove200",
                                     {{"reels3.png", "x"}, {"bomb.bin", std::string(1 << 20, '\0')}}},
                      HostilePackage{"MoreThan512MBUnpacked", {}}),
    caseName<HostilePackage>);

TEST(SlotUpdateFaults, AVerifiedPackageThatFailedToUnpackIsQueuedAgainAtTheNextStart) {
    ContentFixture fx;
    const std::vector<int> order{3, 1};
    fx.buildServerTree(3, order);
    fx.writePackagedRegistry(plainMachines(fx, 3, true), order);
    placeIcons(fx, 3);
    // The machine folder cannot be written this time (a file stands in its place).
    const fs::path folder = fx.writable().path() / "Slot3";
    fs::remove_all(folder);
    std::ofstream(folder) << "in the way";

    StartReport first = runStart(optionsFor(fx));
    ASSERT_TRUE(first.exitedNormally);
    EXPECT_EQ(fx.packageRequests(), (Files{"Slot3.zip"}));
    auto* entry = fx.registryEntry(fx.readRegistry(), 3);
    EXPECT_EQ(flagOf(entry, "isSlotDownload"), "1");
    EXPECT_EQ(flagOf(entry, "isInstalled"), "0");
    EXPECT_EQ(first.value("queue"), "3,1");

    // Same slot list, same package: only the missing install brings it back.
    fs::remove(folder);
    placeIcons(fx, 3);
    StartReport second = runStart(optionsFor(fx));
    ASSERT_TRUE(second.exitedNormally);
    EXPECT_EQ(fx.packageRequests(), (Files{"Slot3.zip", "Slot3.zip", "Slot1.zip"}));
    EXPECT_EQ(flagOf(fx.registryEntry(fx.readRegistry(), 3), "isInstalled"), "1");
    fx.expectConsistent();
}

TEST(SlotUpdateFaults, KilledInTheMiddleOfADownloadAndRestarted) {
    ContentFixture fx;
    const std::vector<int> order{3, 1};
    fx.buildServerTree(3, order);
    fx.writePackagedRegistry(plainMachines(fx, 3, true), order);
    placeIcons(fx, 3);
    fx.setPackageFault("Slot3.zip", PackageFault::Stalled);

    StartOptions options = optionsFor(fx);
    options.stallSeconds = 30;
    StartReport killed = runStart(options, [&](pid_t child) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (fx.packageRequests().empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // some bytes are in the file
        kill(child, SIGKILL);
    });
    EXPECT_FALSE(killed.exitedNormally);
    EXPECT_EQ(fx.packageRequests(), (Files{"Slot3.zip"}));
    fx.expectConsistent();
    EXPECT_EQ(flagOf(fx.registryEntry(fx.readRegistry(), 3), "isSlotDownload"), "0");

    fx.setPackageFault("Slot3.zip", PackageFault::None);
    StartReport restarted = runStart(optionsFor(fx));
    ASSERT_TRUE(restarted.exitedNormally);
    EXPECT_EQ(fx.packageRequests(), (Files{"Slot3.zip", "Slot3.zip", "Slot1.zip"}));
    EXPECT_EQ(flagOf(fx.registryEntry(fx.readRegistry(), 3), "isInstalled"), "1");
    EXPECT_EQ(restarted.value("queue"), "");
    fx.expectConsistent();
}

}  // namespace
