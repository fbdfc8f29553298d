// The package updater through whole game starts (each a child process) against a
// real server on loopback: what is fetched and in which order, the queue and retry
// rules, and faults that must leave the registry, the profile and every machine
// folder consistent.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "Classes/content/CommonUtility.h"
#include "Classes/core/MachineFolder.h"
#include "engine/core/Plist.h"
#include "tests/content/ContentFixture.h"
#include "tests/content/GameStartChild.h"
#include "tests/content/ZipBuilder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ContentFixture;
using testsupport::ListAnswer;
using testsupport::MachineSetup;
using testsupport::PackageFault;
using testsupport::PlayerStep;
using testsupport::runStart;
using testsupport::StartOptions;
using testsupport::StartReport;
using testsupport::ZipBuilder;
using testsupport::ZipEntry;

using Files = std::vector<std::string>;

// All options built from one fixture name the same writable folder, so successive starts in a test
// act as one player's device. The cast is there because fx is const here; only the server's
// address is read through it.
StartOptions optionsFor(const ContentFixture& fx) {
    StartOptions options;
    options.writableDir = fx.writable().str();
    options.resourceDir = fx.resources().path().string();
    options.contentUrl = const_cast<ContentFixture&>(fx).server().baseUrl();
    return options;
}

// A start that cannot reach the content server: it only opens what is on disk.
StartOptions offlineOptionsFor(const ContentFixture& fx) {
    // Keeps the folders of optionsFor and changes the address alone, so the start sees the same
    // installed machines but can download nothing to repair them.
    StartOptions options = optionsFor(fx);
    options.contentUrl = "http://127.0.0.1:" + std::to_string(testsupport::LoopbackServer::refusedPort());
    return options;
}

// Machines 1..count known to the registry, nothing downloaded; with `iconsInPlace`
// every icon is already installed at the served checksum, so a start goes straight
// to the machine packages.
std::vector<MachineSetup> plainMachines(const ContentFixture& fx, int count, bool iconsInPlace) {
    // With iconsInPlace the served checksum is read here, so the server tree must be built first.
    // The flag only fills in the registry entries; placeIcons has to create the matching files.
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
    // The text "icon" is not what the server's package holds. That does no harm, because an icon
    // counts as current by the checksum in the registry and not by the file's bytes.
    for (int n = 1; n <= count; ++n) {
        fs::create_directories(fx.writable().path() / ("Slot" + std::to_string(n)));
        std::ofstream(fx.writable().path() / ("Slot" + std::to_string(n)) / ContentFixture::iconFileName(n)) << "icon";
    }
}

// A machine without an entry yields text that equals no flag or checksum, so the comparison fails
// with a readable message instead of following a null pointer.
std::string flagOf(engine::Dictionary* entry, const char* key) {
    return entry ? entry->valueForKey(key)->getString() : "<missing>";
}

// The fixture's request list runs on over all starts of a test, so counts taken after a second
// start include those of the first.
int countOf(const Files& requests, const std::string& file) {
    return static_cast<int>(std::count(requests.begin(), requests.end(), file));
}

// Binary mode keeps the bytes as they are, which matters because the package files are noise and
// are compared whole.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// getFileMD5 takes a path, so the bytes go through a scratch file. The temporary stream is closed
// at the end of its statement, before the file is read back; truncating lets every call reuse the
// same name.
std::string md5Of(const ContentFixture& fx, const std::string& bytes) {
    const std::string path = fx.scratch("md5-of.zip");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return getFileMD5(path);
}

// Bytes deflate cannot shrink, the same on every run.
std::string noise(size_t n, unsigned seed) {
    // The standard fixes the sequence mt19937 gives for a seed. Taking the low byte directly
    // avoids the distributions, whose results may differ from one library to another.
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (auto& b : bytes) b = static_cast<char>(random() & 0xff);
    return bytes;
}

// Every file of a folder with its content, without the install record.
std::map<std::string, std::string> folderFiles(const fs::path& dir) {
    // A missing folder gives an empty map, which equals no version. Names are relative to the
    // folder, so files in subfolders count too, while directories themselves are not listed and an
    // empty one goes unnoticed.
    std::map<std::string, std::string> files;
    if (!fs::is_directory(dir)) return files;
    for (const auto& item : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(item.path(), dir).string();
        if (item.is_regular_file() && name != MachineFolder::kRecordName) files[name] = readFile(item.path());
    }
    return files;
}

// One version of a machine's art package: its reels, files only this version has and
// files both have (with this version's content), so a folder mixing two is caught.
struct ArtVersion {
    std::map<std::string, std::string> files;

    // make(1, "v1", 20) gives 42 files: the reels, slotinfo.plist, 20 shared and 20 of its own.
    // The seed of shared0.png is 1000 + 0 + '1' = 1049 for v1 and 1050 for v2, so the same name
    // holds different bytes. That relies on the second character of `version` telling the versions
    // apart.
    static ArtVersion make(int slotID, const std::string& version, int fileCount) {
        ArtVersion art;
        art.files[ContentFixture::artFileName(slotID)] = "reels of machine " + std::to_string(slotID) + " " + version;
        // The version sits in an XML comment: the property list means the same in both versions,
        // yet its bytes differ, so a file left from the other version shows up.
        art.files["slotinfo.plist"] = "<plist version=\"1.0\"><dict/></plist><!-- " + version + " -->";
        for (int k = 0; k < fileCount; ++k) {
            // Enough bytes that unpacking takes a while.
            art.files["shared" + std::to_string(k) + ".png"] =
                version + noise(4096, static_cast<unsigned>(slotID * 1000 + k * 10 + version[1]));
            // These names differ between versions, so a file left behind by an update that merely
            // writes over the folder makes the comparison fail.
            art.files[version + "-only" + std::to_string(k) + ".png"] = version;
        }
        return art;
    }
    // The map hands the entries over sorted by name, so the same files always go into the zip in
    // the same order.
    std::string bytes(const ContentFixture& fx) const {
        ZipBuilder builder;
        for (const auto& [name, content] : files) builder.add(name, content);
        return builder.bytes(fx.scratch("version.zip"));
    }
    // What the machine folder holds with this version in: its files and the icon.
    std::map<std::string, std::string> withIcon(int slotID) const {
        // The icon comes in a package of its own but lies in the same folder, so replacing the art
        // must carry it over. The text must match the icon in the served package.
        auto all = files;
        all[ContentFixture::iconFileName(slotID)] = "icon of machine " + std::to_string(slotID);
        return all;
    }
};

// ---- Main path -------------------------------------------------------------------

TEST(SlotUpdateStart, FirstStartFetchesEveryIconThenTheOpenMachinesInBaseOrder) {
    ContentFixture fx;
    // The order differs from the numbering on purpose. Icons are fetched by number, 1 to 5, while
    // machines follow this list: level 1 gives a maximum of 2, so its first two entries, 3 and 1,
    // are fetched and 2, 5 and 4 are not.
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
    // Machine 3 ends at 100 and machine 1 starts low again, so `last` goes back to -1 at machine
    // 1's first report. Once seenOne is set, a further report for machine 3 is an error. Equal
    // percentages in a row are accepted.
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
    // All five icons are in, but only machines 3 and 1 are installed; an icon download must not
    // mark its machine as installed.
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        auto* entry = fx.registryEntry(registry, n);
        EXPECT_EQ(flagOf(entry, "isIconDownload"), "1");
        EXPECT_EQ(flagOf(entry, "isInstalled"), n == 3 || n == 1 ? "1" : "0");
    }
    fx.expectConsistent();
    EXPECT_EQ(report.value("queue"), "");
    EXPECT_EQ(report.value("failures"), "0");
    EXPECT_EQ(report.value("profile-machines"), "5");
    EXPECT_TRUE(report.has("log SlotUpdate:downloadIcons will start download"));
    EXPECT_TRUE(report.has("log SlotUpdate::downloadSlots: slotlistcount 5, unlocklevel 1, max 2"));
}

TEST(SlotUpdateStart, OverHttpsTheServerIsTrustedOnlyThroughTheCaFileSetting) {
    ContentFixture fx(ContentFixture::Transport::Https);
    const std::vector<int> order{1, 2};
    fx.buildServerTree(2, order);
    fx.writePackagedRegistry(plainMachines(fx, 2, false), order);

    // No CA file is given, so the certificate is refused and the list never arrives. It is asked
    // for once and retried three times, hence four failures, and no package is requested without
    // it.
    StartReport untrusted = runStart(optionsFor(fx));
    ASSERT_TRUE(untrusted.exitedNormally);
    EXPECT_EQ(untrusted.count("log Get service.plist failure"), 4);
    EXPECT_TRUE(fx.packageRequests().empty());

    StartOptions options = optionsFor(fx);
    options.caFile = fx.caFile();
    StartReport trusted = runStart(options);
    ASSERT_TRUE(trusted.exitedNormally);
    // The request list covers both starts, and since the first one requested nothing, these four
    // all belong to the start with the CA file.
    EXPECT_EQ(fx.packageRequests(), (Files{"Slot1Icon.zip", "Slot2Icon.zip", "Slot1.zip", "Slot2.zip"}));
    fx.expectConsistent();
}

TEST(SlotUpdateStart, OutdatedMachineIsQueuedOnceAndPreloadedDownloadedIsNeverFetched) {
    ContentFixture fx;
    const std::vector<int> order{1, 2, 3};
    fx.buildServerTree(3, order);
    auto machines = plainMachines(fx, 3, true);
    // Neither this checksum nor machine 2's is the served one, so both machines look outdated.
    // Only the preloaded and downloaded flags set them apart.
    machines[0].downloaded = machines[0].installed = true;  // machine 1: installed, but outdated
    machines[0].registryMD5 = "0123456789abcdef0123456789abcdef";
    machines[1].preloaded = machines[1].downloaded = true;  // machine 2: preloaded and downloaded
    machines[1].registryMD5 = "fedcba9876543210fedcba9876543210";
    fx.writePackagedRegistry(machines, order);
    placeIcons(fx, 3);
    // Follows placeIcons, which creates the folder. The registry calls machine 1 installed, so its
    // reels must be there as well.
    std::ofstream(fx.writable().path() / "Slot1" / ContentFixture::artFileName(1)) << "old reels";

    StartReport report = runStart(optionsFor(fx));
    ASSERT_TRUE(report.exitedNormally);
    // At level 1 the first two of the order, 1 and 2, are considered. Machine 2 is passed over,
    // machine 3 lies beyond the limit, and machine 1 appears once although it is both open and
    // outdated.
    EXPECT_EQ(fx.packageRequests(), (Files{"Slot1.zip"}));
    auto* entry = fx.registryEntry(fx.readRegistry(), 1);
    EXPECT_EQ(flagOf(entry, "MD5"), fx.packageMD5("Slot1.zip"));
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
    // The taps are played one after another once the first update is idle. By then machines 1 and
    // 2 have come through the level, so only the tap on 4 can add a request.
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

// ---- One bad package among good ones ---------------------------------------------

// Tables of whole starts run one case a test, so each runs (and is timed) on its own.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& tested) {
    // gtest builds the test's name from this, so each case's name must be unique within its table
    // and consist of letters, digits and underscores.
    return tested.param.name;
}

// A case uses either a transfer fault or refusedEntries. With a fault the package itself stays
// valid, and an empty entry list leaves it in place.
struct BadPackage {
    const char* name;
    PackageFault fault;
    // Served in place of the package, with its MD5 in the list: verified, then refused.
    std::vector<ZipEntry> refusedEntries;
    // What the failure's log line gives as its reason.
    const char* reason;
};

// gtest finds this through the argument's namespace, so it must stay beside the struct. Without it
// a failing case would be printed as raw bytes.
void PrintTo(const BadPackage& c, std::ostream* out) {
    *out << c.name;
}

class BadPackageAmongGoodOnes : public ::testing::TestWithParam<BadPackage> {};

TEST_P(BadPackageAmongGoodOnes, HoldsUpOnlyItsOwnMachineAndIsTriedAgainLaterAndNextStart) {
    ContentFixture fx;
    const std::vector<int> order{3, 4, 5, 6, 1, 2};
    // The bad machine stands first, so a queue that waited for it would hold up 4, 5 and 6. Level
    // 3 opens three machines and the next one comes too, which makes exactly these four; 1 and 2
    // stay out.
    fx.buildServerTree(6, order);
    fx.writePackagedRegistry(plainMachines(fx, 6, true), order);
    placeIcons(fx, 6);
    // Saved before any replacement, so that the second start can be served the original package
    // again.
    const std::string good = fx.packageBytes("Slot3.zip");
    fx.setPackageFault("Slot3.zip", GetParam().fault);
    if (!GetParam().refusedEntries.empty()) {
        ZipBuilder builder;
        for (const auto& e : GetParam().refusedEntries) builder.add(e);
        fx.replacePackage("Slot3.zip", builder.bytes(fx.scratch("refused.zip")));
    }
    // A trickle needs a package that takes longer than the average rule's first second.
    if (GetParam().fault == PackageFault::Trickle)
        fx.replacePackage("Slot3.zip", ArtVersion::make(3, "v1", 8).bytes(fx));

    StartOptions options = optionsFor(fx);
    options.unlockLevel = 3;          // machines 3, 4, 5 and 6 are open
    options.averageAfterSeconds = 1;  // a trickle ends after a second, not thirty
    StartReport report = runStart(options);
    ASSERT_TRUE(report.exitedNormally);

    const Files requests = fx.packageRequests();
    for (const char* file : {"Slot4.zip", "Slot5.zip", "Slot6.zip"}) EXPECT_EQ(countOf(requests, file), 1) << file;
    EXPECT_EQ(countOf(requests, "Slot3.zip"), 1 + 3) << "first try, then three retries after a rest";
    engine::Dictionary* registry = fx.readRegistry();
    for (int n : {4, 5, 6}) EXPECT_EQ(flagOf(fx.registryEntry(registry, n), "isInstalled"), "1") << n;
    auto* bad = fx.registryEntry(registry, 3);
    // No trace of the attempts may stay in the entry. A stored MD5 or a set download flag could
    // keep the next start from fetching the machine again.
    EXPECT_EQ(flagOf(bad, "isSlotDownload"), "0");
    EXPECT_EQ(flagOf(bad, "isInstalled"), "0");
    EXPECT_EQ(flagOf(bad, "MD5"), "");

    // Each failure is logged once, with its reason.
    const auto failures = report.starting("log SlotUpdate::onDownloadpFailed the machine package of slot 3 failed");
    // An ASSERT, because the lines below index up to failures[3]. The first three entries carry
    // retries 1 to 3, and the fourth is the one that gives up until the next start.
    ASSERT_EQ(failures.size(), 4u);
    for (const auto& line : failures) EXPECT_NE(line.find(GetParam().reason), std::string::npos) << line;
    for (int retry = 1; retry <= 3; ++retry)
        EXPECT_NE(failures[retry - 1].find("(retry " + std::to_string(retry) + " of 3)"), std::string::npos);
    EXPECT_NE(failures[3].find("not tried again before the next start"), std::string::npos);
    // The same four lines counted without naming a slot or a kind of package: no other machine and
    // no icon failed.
    EXPECT_EQ(report.count("log SlotUpdate::onDownloadpFailed"), 4);
    EXPECT_EQ(report.count("lobby reloadSlotCard 3"), 0) << "its card is rebuilt only once it is installed";
    EXPECT_EQ(report.count("lobby downloadFailed 3"), 4) << "every failure reaches its card";
    EXPECT_EQ(report.count("lobby downloadFailed"), 4) << "and no other card";
    EXPECT_EQ(report.value("queue"), "");
    EXPECT_EQ(report.value("failures"), "4");
    // The AbsoluteName case names this very path. Its absence shows that the entry was not
    // unpacked outside the machine folder.
    EXPECT_FALSE(fs::exists("/tmp/quill-hostile.txt"));
    fx.expectConsistent();

    // The server is mended; the next start fetches the machine again.
    fx.setPackageFault("Slot3.zip", PackageFault::None);
    // Both must be undone, as a case may have changed the served bytes, the transfer, or both.
    fx.replacePackage("Slot3.zip", good);
    StartReport next = runStart(options);
    ASSERT_TRUE(next.exitedNormally);
    // Four requests from the first start and one from this one. The failure count below is back at
    // 0 because each start is a new process.
    EXPECT_EQ(countOf(fx.packageRequests(), "Slot3.zip"), 5);
    EXPECT_EQ(flagOf(fx.registryEntry(fx.readRegistry(), 3), "isInstalled"), "1");
    EXPECT_EQ(next.value("failures"), "0");
    fx.expectConsistent();
}

// The reels and 10000 small files make 10001 entries, one above the limit named in the expected
// reason. The first entry is an ordinary one, so the count alone is at fault.
std::vector<ZipEntry> tooManyEntries() {
    std::vector<ZipEntry> many{{"reels3.png", "x"}};
    for (int i = 0; i < 10000; ++i) many.push_back({"f" + std::to_string(i), ""});
    return many;
}

std::vector<ZipEntry> moreThan512MBUnpacked() {
    // Two entries that claim 300 MB each from a few packed bytes: refused on the
    // sizes alone, before anything is inflated.
    const std::string packed(2 * 1024 * 1024, 'p');
    // One entry's 300 MB would fit into 512 MB; the two together claim 600 MB. Against the 2 MB in
    // `packed` each is a ratio of 150, below the 200 of the compression case, so the refusal comes
    // from the total and not from the ratio.
    return {ZipEntry{"a.bin", packed, false, 300ull * 1024 * 1024},
            ZipEntry{"b.bin", packed, false, 300ull * 1024 * 1024}};
}

// Most refused packages pair a harmless reels3.png with one entry that breaks a single rule, and
// the reason shows which rule caught it. The name with a NUL needs its length spelled out, 10 + 1
// + 16 = 27, since a string built from the literal alone would end at the NUL. 268435456 is 256 *
// 1024 * 1024.
INSTANTIATE_TEST_SUITE_P(
    SlotUpdateFaults, BadPackageAmongGoodOnes,
    ::testing::Values(
        BadPackage{"Http500", PackageFault::Status500, {}, "HTTP 500"},
        BadPackage{"WrongBody", PackageFault::WrongBody, {}, "is not the listed"},
        BadPackage{"TruncatedTransfer", PackageFault::Truncated, {}, "failed: "},
        BadPackage{"StalledTransfer", PackageFault::Stalled, {}, "slow"},
        BadPackage{"TrickleAboveTheStallLimit", PackageFault::Trickle, {}, "on average"},
        BadPackage{"DeclaresMoreThan256MB", PackageFault::DeclaredHuge, {}, "declares more than the 268435456 bytes"},
        BadPackage{"AbsoluteName",
                   PackageFault::None,
                   {{"reels3.png", "x"}, {"/tmp/quill-hostile.txt", "x"}},
                   "an absolute name"},
        BadPackage{"ParentStep", PackageFault::None, {{"reels3.png", "x"}, {"../escape.txt", "x"}}, "a parent step"},
        BadPackage{"ParentStepWithBackslashes",
                   PackageFault::None,
                   {{"reels3.png", "x"}, {"..\\escape.txt", "x"}},
                   "a parent step"},
        BadPackage{"NulInAName",
                   PackageFault::None,
                   {{"reels3.png", "x"}, {std::string("reels3.png\0../../escape.txt", 27), "x"}},
                   "a NUL character"},
        BadPackage{"ControlCharacter",
                   PackageFault::None,
                   {{"reels3.png", "x"}, {"sheet\x1b[2J.png", "x"}},
                   "a control character"},
        BadPackage{"EmptyStep", PackageFault::None, {{"reels3.png", "x"}, {"frames//a.png", "x"}}, "an empty step"},
        BadPackage{"SymbolicLink",
                   PackageFault::None,
                   {{"reels3.png", "x"}, {"sheet.plist", "/etc/passwd", true}},
                   "a symbolic link"},
        BadPackage{
            "DuplicateName", PackageFault::None, {{"reels3.png", "one"}, {"reels3.png", "two"}}, "a duplicate name"},
        BadPackage{"TooManyEntries", PackageFault::None, tooManyEntries(), "entries, more than 10000"},
        BadPackage{"CompressionRatioAbove200",
                   PackageFault::None,
                   {{"reels3.png", "x"}, {"bomb.bin", std::string(1 << 20, '\0')}},
                   "a compression ratio too high"},
        BadPackage{"MoreThan512MBUnpacked", PackageFault::None, moreThan512MBUnpacked(),
                   "more unpacked bytes than allowed"}),
    caseName<BadPackage>);

TEST(SlotUpdateStart, ATapTriesAFailedMachineOnceMore) {
    ContentFixture fx;
    // Machine 3 has to be among the first two of the order, because level 1 reaches no further.
    const std::vector<int> order{3, 1};
    fx.buildServerTree(3, order);
    fx.writePackagedRegistry(plainMachines(fx, 3, true), order);
    placeIcons(fx, 3);
    fx.setPackageFault("Slot3.zip", PackageFault::Status500);

    StartOptions options = optionsFor(fx);
    options.afterUpdate = {PlayerStep::tap(3), PlayerStep::tap(1)};  // 1 is installed by then
    StartReport report = runStart(options);
    ASSERT_TRUE(report.exitedNormally);
    const Files requests = fx.packageRequests();
    // The update makes four attempts and gives up. The tap adds a single one, and its failure
    // starts no new round of retries, so the total is 5 and not 8.
    EXPECT_EQ(countOf(requests, "Slot3.zip"), 4 + 1) << "the tap asks once more, after the retries";
    EXPECT_EQ(countOf(requests, "Slot1.zip"), 1);
    EXPECT_EQ(report.count("log SlotUpdate::onDownloadpFailed the machine package of slot 3 failed"), 5);
    EXPECT_EQ(report.value("queue"), "");
    fx.expectConsistent();
}

// ---- The slot list ---------------------------------------------------------------

TEST(SlotUpdateStart, NewMachineNumberIsAddedWithAllFlagsFalseBeforeAnyIcon) {
    ContentFixture fx;
    const std::vector<int> order{1, 2, 3, 4, 5};
    fx.buildServerTree(6, order);
    // A number that would leave a gap in the registry is not taken.
    auto* slots = fx.serviceList()->dictionaryForKey("Slotlist");
    // Slot8 gets its own copy of a complete entry, so nothing but its number speaks against it:
    // with six machines known, the next number would have to be 7.
    slots->setObject(slots->dictionaryForKey("Slot6")->deepCopy(), "Slot8");
    fx.writePackagedRegistry(plainMachines(fx, 5, true), order);
    placeIcons(fx, 5);
    // Its icon keeps failing, so its entry stays as it was added; the open machines
    // come all the same.
    fx.setPackageFault("Slot6Icon.zip", PackageFault::Status500);

    StartReport report = runStart(optionsFor(fx));
    ASSERT_TRUE(report.exitedNormally);
    const Files requests = fx.packageRequests();
    EXPECT_EQ(countOf(requests, "Slot6Icon.zip"), 4);
    // Icons go ahead of machine packages. Even so, four failed attempts at this one must not keep
    // machines 1 and 2 from coming.
    EXPECT_EQ(requests.front(), "Slot6Icon.zip");
    EXPECT_EQ(countOf(requests, "Slot1.zip"), 1);
    EXPECT_EQ(countOf(requests, "Slot2.zip"), 1);
    EXPECT_EQ(report.count("log SlotUpdate::onDownloadpFailed the icon package of slot 6 failed"), 4);
    engine::Dictionary* registry = fx.readRegistry();
    auto* added = fx.registryEntry(registry, 6);
    ASSERT_NE(added, nullptr);
    for (const char* key : {"isSlotDownload", "isSlotPerloaded", "isInstalled", "isIconDownload", "isIconPerloaded"}) {
        EXPECT_EQ(flagOf(added, key), "0") << key;
    }
    EXPECT_EQ(flagOf(added, "MD5"), "");
    EXPECT_EQ(flagOf(added, "IconMD5"), "");
    EXPECT_EQ(fx.registryEntry(registry, 8), nullptr);
    // The known machines grow from 5 to 6, and the profile's two arrays have to grow with them,
    // one place for each machine.
    EXPECT_EQ(report.value("registry-machines"), "6");
    EXPECT_EQ(report.value("profile-machines"), "6");
    EXPECT_EQ(report.value("profile-collections"), "6");
    fx.expectConsistent();
}

TEST(SlotUpdateStart, AMachineTheListNoLongerOffersHoldsNothingUp) {
    ContentFixture fx;
    // Level 1 reaches the first two of the order, 4 and 1. Machine 4 is missing from the list, so
    // only Slot1.zip follows the icons: its place is not passed on to machine 2, and skipping it
    // does not count as a failure.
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
    // The answer still carries a valid base order, turned round to 3, 2, 1. If it were applied
    // without the slot list, the comparison of the registries below would show it.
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
    // Comparing the whole registry as text catches any changed flag, added entry or new order, not
    // just the keys a test would think to look at.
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
    // The cast to unsigned char is needed because toupper is undefined for negative values. The
    // digits stay as they are; the letters a to f alone make the difference.
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    entry->setString(upper, "MD5");
    fx.writePackagedRegistry(plainMachines(fx, 3, true), order);
    placeIcons(fx, 3);

    StartReport report = runStart(optionsFor(fx));
    ASSERT_TRUE(report.exitedNormally);
    // The package arrives intact each time, but its checksum is computed in lower case and
    // compared exactly. Every attempt therefore counts as a failure: one try and three retries.
    EXPECT_EQ(countOf(fx.packageRequests(), "Slot3.zip"), 4);
    EXPECT_EQ(report.count("log SlotUpdate::onDownloadpFailed the machine package of slot 3 failed: its MD5"), 4);
    EXPECT_EQ(flagOf(fx.registryEntry(fx.readRegistry(), 3), "isInstalled"), "0");
    fx.expectConsistent();
}

TEST(SlotUpdateFaults, ABadOrOversizeSlotListIsAskedFourTimesFetchesNothingAndLeavesNothing) {
    // Each case sets the body, the status and the way it is sent, and `logged` must appear once
    // for each of the four attempts. The list of 2 << 20 = 2097152 blanks is twice the limit of
    // 1048576 bytes.
    struct Case {
        const char* what;
        std::string text;
        int status;
        ListAnswer answer;
        const char* logged;
    } cases[] = {
        {"an unparsable list", "<?xml version=\"1.0\"?><plist><dict><key>Slotlist</key><dict>", 200, ListAnswer::Whole,
         "log Cannot parse dictionary"},
        {"HTTP 500", "<html>busy</html>", 500, ListAnswer::Whole, "log GameNetworking response code 500"},
        {"a list that declares 2 MB", std::string(2 << 20, ' '), 200, ListAnswer::Whole,
         "log GameNetworking response code 0: the answer is larger than 1048576 bytes"},
        {"a list without end", "", 200, ListAnswer::Endless,
         "log GameNetworking response code 0: the answer is larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture for each case, so that the request counts start at zero and no file from
        // the case before is on disk.
        ContentFixture fx;
        fx.buildServerTree(2, {1, 2});
        fx.writePackagedRegistry(plainMachines(fx, 2, false), {1, 2});
        fx.setServiceText(c.text);
        fx.setServiceStatus(c.status);
        fx.setServiceAnswer(c.answer);

        StartReport report = runStart(optionsFor(fx));
        ASSERT_TRUE(report.exitedNormally);
        EXPECT_EQ(fx.slotListRequests(), 4);
        EXPECT_EQ(report.count("log Get service.plist failure"), 4);
        EXPECT_EQ(report.count(c.logged), 4);
        EXPECT_TRUE(fx.packageRequests().empty());
        EXPECT_EQ(report.value("registry-machines"), "2");
        // The unparsable list is short and comes with status 200, so it was a complete download
        // and its file is not checked. The other three are refused for their status, their size or
        // their missing end, and must leave no file.
        const bool refused = c.status != 200 || c.text.size() > (1u << 20) || c.answer == ListAnswer::Endless;
        if (refused) {
            EXPECT_FALSE(fs::exists(fx.writable().path() / "service.plist")) << "a refused list is not kept";
        }
        // Read with a cap: each answer ended soon after its first megabyte.
        EXPECT_LT(fx.bulkBytesSent(), 64u << 20);
        fx.expectConsistent();
    }
}

// ---- Updates of installed machines -----------------------------------------------

struct FailedUpdate {
    const char* name;
    // Stays None when the unpacker is to refuse the package, so that the damaged zip arrives
    // complete.
    PackageFault fault;
    // Makes the test serve a zip whose MD5 is right but whose last entry is corrupt, which takes
    // the failure past the download and the checksum.
    bool refusedByTheUnpacker;
    const char* reason;
};

void PrintTo(const FailedUpdate& c, std::ostream* out) {
    *out << c.name;
}

class FailedUpdate_ : public ::testing::TestWithParam<FailedUpdate> {};

TEST_P(FailedUpdate_, KeepsTheOldVersionWithItsMD5AndQueuesItAgain) {
    ContentFixture fx;
    const std::vector<int> order{1, 2};
    fx.buildServerTree(2, order);
    fx.writePackagedRegistry(plainMachines(fx, 2, false), order);
    const ArtVersion v1 = ArtVersion::make(1, "v1", 20);
    const ArtVersion v2 = ArtVersion::make(1, "v2", 20);
    fx.replacePackage("Slot1.zip", v1.bytes(fx));
    ASSERT_TRUE(runStart(optionsFor(fx)).exitedNormally);
    const fs::path folder = fx.writable().path() / "Slot1";
    ASSERT_EQ(folderFiles(folder), v1.withIcon(1));
    // Taken while v1 is still being served; after the next replacePackage the same call would give
    // the checksum of the new package.
    const std::string v1MD5 = fx.packageMD5("Slot1.zip");

    // The next version fails on its way in.
    std::string v2Bytes = v2.bytes(fx);
    if (GetParam().refusedByTheUnpacker) {
        // The last entry's data is damaged before the MD5 is listed: its CRC fails
        // when everything else is unpacked.
        ZipBuilder builder;
        for (const auto& [name, content] : v2.files) builder.add(name, content);
        // "zz-last.png" sorts after all the other names and is added last, so every good file has
        // been unpacked by the time the damage is met.
        builder.add("zz-last.png", noise(5000, 99));
        v2Bytes = builder.bytes(fx.scratch("damaged.zip"));
        // The first match is the name in the entry's own header, with the data right behind it;
        // the directory at the end of the zip repeats the name later. Noise does not shrink, so an
        // offset of 2500 lies about half way through the 5000 bytes. The XOR always changes the
        // byte.
        const size_t lastData = v2Bytes.find("zz-last.png") + std::string("zz-last.png").size();
        v2Bytes[lastData + 2500] = static_cast<char>(v2Bytes[lastData + 2500] ^ 0x55);
    }
    fx.replacePackage("Slot1.zip", v2Bytes);
    fx.setPackageFault("Slot1.zip", GetParam().fault);
    StartReport failed = runStart(optionsFor(fx));
    ASSERT_TRUE(failed.exitedNormally);
    // One request from the start that installed v1, then a first try and three retries for v2.
    EXPECT_EQ(countOf(fx.packageRequests(), "Slot1.zip"), 1 + 4);
    const auto failures = failed.starting("log SlotUpdate::onDownloadpFailed the machine package of slot 1 failed");
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_NE(failures[0].find(GetParam().reason), std::string::npos) << failures[0];
    EXPECT_EQ(folderFiles(folder), v1.withIcon(1)) << "not one file of the new version";
    auto* entry = fx.registryEntry(fx.readRegistry(), 1);
    // The registry must keep naming what is in the folder. With the checksum of v2 stored here,
    // the next start would take the old files for current and never fetch the update.
    EXPECT_EQ(flagOf(entry, "MD5"), v1MD5);
    EXPECT_EQ(flagOf(entry, "isInstalled"), "1");
    fx.expectConsistent();

    // Mended: the next start queues it again and the new version replaces the old whole.
    fx.setPackageFault("Slot1.zip", PackageFault::None);
    fx.replacePackage("Slot1.zip", v2.bytes(fx));
    StartReport mended = runStart(optionsFor(fx));
    ASSERT_TRUE(mended.exitedNormally);
    EXPECT_EQ(countOf(fx.packageRequests(), "Slot1.zip"), 1 + 4 + 1);
    // An exact match also proves that the files only v1 had are gone and that the icon survived
    // the replacement.
    EXPECT_EQ(folderFiles(folder), v2.withIcon(1));
    EXPECT_EQ(flagOf(fx.registryEntry(fx.readRegistry(), 1), "MD5"), fx.packageMD5("Slot1.zip"));
    fx.expectConsistent();
}

INSTANTIATE_TEST_SUITE_P(SlotUpdateFaults, FailedUpdate_,
                         ::testing::Values(FailedUpdate{"CutShort", PackageFault::Truncated, false, "remaining"},
                                           FailedUpdate{"DamagedHalfWayThroughUnpacking", PackageFault::None, true,
                                                        "can not read zip file zz-last.png"}),
                         caseName<FailedUpdate>);

// Kills during an update at random moments; after each, a start finds every machine
// folder whole at the old or the new version, the registry naming that version, and
// nothing left of the install. QUILL_KILL_ROUNDS runs more rounds than the default.
TEST(SlotUpdateFaults, KillsDuringAnUpdateLeaveTheOldOrTheNewVersionNeverAMix) {
    ContentFixture fx;
    const std::vector<int> order{1, 2, 3};
    const std::vector<int> machines{1, 2, 3};
    fx.buildServerTree(3, order);
    fx.writePackagedRegistry(plainMachines(fx, 3, false), order);
    // Index 0 is v1 and 1 is v2, both here and in versionBytes, so `1 - v` picks the other one.
    std::map<int, std::array<ArtVersion, 2>> versions;
    std::map<int, std::array<std::string, 2>> versionBytes;
    for (int n : machines) {
        versions[n] = {ArtVersion::make(n, "v1", 40), ArtVersion::make(n, "v2", 40)};
        for (int v : {0, 1}) versionBytes[n][v] = versions[n][v].bytes(fx);
        fx.replacePackage("Slot" + std::to_string(n) + ".zip", versionBytes[n][0]);
    }
    StartOptions options = optionsFor(fx);
    options.unlockLevel = 3;
    // The first start installs v1 everywhere; how long its packages take sets the window.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(runStart(options).exitedNormally);
    const auto fullStart = std::chrono::steady_clock::now() - started;

    // Gives 0 or 1 only if every file matches that version together with the icon. A missing
    // folder, an absent or extra file, or files of both versions give -1.
    auto versionIn = [&](int n) {
        const auto files = folderFiles(fx.writable().path() / ("Slot" + std::to_string(n)));
        for (int v : {0, 1})
            if (files == versions[n][v].withIcon(n)) return v;
        return -1;
    };

    int rounds = 30;
    // Text that is not a number turns into 0 through atoi and is raised to 1, so at least one
    // round runs.
    if (const char* asked = std::getenv("QUILL_KILL_ROUNDS")) rounds = std::max(1, std::atoi(asked));
    // Adding gtest's own seed lets a run with another seed try other moments, while the same seed
    // gives the same delays again.
    std::mt19937 random(20261224u + ::testing::UnitTest::GetInstance()->random_seed());
    const auto window = std::chrono::duration_cast<std::chrono::microseconds>(fullStart).count();
    int kills = 0, mixed = 0, registryDisagrees = 0, leftovers = 0, inStaging = 0, inSwap = 0, updated = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Every machine is offered the version it does not have.
        std::map<int, int> before;
        for (int n : machines) {
            before[n] = versionIn(n);
            ASSERT_GE(before[n], 0);
            // The updates go both ways: a machine at v2 is offered v1 next. This works because a
            // differing checksum is what makes a package an update, so there is something to
            // install in every round.
            fx.replacePackage("Slot" + std::to_string(n) + ".zip", versionBytes[n][1 - before[n]]);
        }
        // Spread evenly over the length of a full start, from before the first request to about
        // the end of the last install, so the kills fall into different stages.
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<long long>(0, window)(random));
        StartReport killed = runStart(options, [&](pid_t child) {
            std::this_thread::sleep_for(delay);
            kill(child, SIGKILL);
        });
        // Such a round counts as no kill. It needs no tidying up, since the next round reads the
        // versions from the folders again.
        if (killed.exitedNormally) continue;  // the update ran to its end first
        ++kills;
        for (int n : machines) {
            const std::string base = fx.writable().str() + "Slot" + std::to_string(n);
            // Looked at before the next start has a chance to clean up. These two numbers only
            // show in the printed summary how many kills fell into an install; nothing is asserted
            // about them.
            inStaging += fs::exists(base + ".staging");
            inSwap += fs::exists(base + ".previous");
        }
        // A start that cannot reach the server: only what is on disk.
        StartReport after = runStart(offlineOptionsFor(fx));
        ASSERT_TRUE(after.exitedNormally);
        engine::Dictionary* registry = fx.readRegistry();
        for (int n : machines) {
            const int now = versionIn(n);
            if (now < 0) {
                ++mixed;
                ADD_FAILURE() << "machine " << n << " holds a mix of versions";
                // Has to skip the rest, as -1 is no index into versionBytes.
                continue;
            }
            updated += now != before[n];
            const std::string md5 = flagOf(fx.registryEntry(registry, n), "MD5");
            // Worked out from the version found in the folder and not from the served package,
            // because a machine whose update was cut off still holds the other one.
            const std::string expected = md5Of(fx, versionBytes[n][now]);
            if (md5 != expected) {
                ++registryDisagrees;
                ADD_FAILURE() << "the registry names another version of machine " << n;
            }
        }
        for (const auto& item : fs::directory_iterator(fx.writable().path())) {
            const std::string name = item.path().filename().string();
            // Folders being filled, versions set aside and a half-loaded zip belong to an
            // unfinished install. The offline start must have removed them or put them back in
            // place.
            if (name.ends_with(".staging") || name.ends_with(".previous") || name == "slot.zip") ++leftovers;
        }
    }
    std::printf(
        "kill-during-update: %d rounds, %d kills (%d with a staging folder, %d with a version aside), "
        "%d machines updated by killed starts, mixed folders found: %d, registry disagreeing: %d, "
        "leftovers: %d\n",
        rounds, kills, inStaging, inSwap, updated, mixed, registryDisagrees, leftovers);
    // If every start finished before its kill, the zeros below would prove nothing.
    EXPECT_GT(kills, 0);
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(registryDisagrees, 0);
    EXPECT_EQ(leftovers, 0);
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
    // Longer than the 20 seconds the callback may wait, so the transfer cannot be given up as
    // stalled and tried again before the kill.
    options.stallSeconds = 30;
    StartReport killed = runStart(options, [&](pid_t child) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The icons are in place, so the first package request is the one for Slot3.zip. The
        // deadline makes sure the child is killed even if no request ever comes.
        while (fx.packageRequests().empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // some bytes are in the file
        kill(child, SIGKILL);
    });
    EXPECT_FALSE(killed.exitedNormally);
    EXPECT_EQ(fx.packageRequests(), (Files{"Slot3.zip"}));
    // The flag may only be set once the package is complete. Set earlier, it would make the next
    // start skip a machine that was never installed.
    EXPECT_EQ(flagOf(fx.registryEntry(fx.readRegistry(), 3), "isSlotDownload"), "0");

    fx.setPackageFault("Slot3.zip", PackageFault::None);
    StartReport restarted = runStart(optionsFor(fx));
    ASSERT_TRUE(restarted.exitedNormally);
    // The first entry is the request that was cut off. After it machine 3 is asked for anew and
    // keeps its place ahead of machine 1.
    EXPECT_EQ(fx.packageRequests(), (Files{"Slot3.zip", "Slot3.zip", "Slot1.zip"}));
    EXPECT_EQ(flagOf(fx.registryEntry(fx.readRegistry(), 3), "isInstalled"), "1");
    EXPECT_EQ(restarted.value("queue"), "");
    fx.expectConsistent();
}

TEST(SlotUpdateFaults, MachineFoldersAndFilesAreNeverWritableByOthers) {
    ContentFixture fx;
    const std::vector<int> order{1, 2};
    fx.buildServerTree(2, order);
    fx.writePackagedRegistry(plainMachines(fx, 2, false), order);
    StartOptions options = optionsFor(fx);
    // 0 is a real mask here, as the child leaves its mask alone only for a negative value. With
    // nothing masked out, the modes on disk are those the game itself asks for.
    options.umask = 0;  // no help from the mask
    ASSERT_TRUE(runStart(options).exitedNormally);
    int checked = 0;
    for (const auto& item : fs::recursive_directory_iterator(fx.writable().path())) {
        struct stat info {};
        // lstat looks at the item itself, so a symbolic link would be judged as a link and not by
        // its target. The mask 07777 also brings in the set-user, set-group and sticky bits, none
        // of which may be set.
        ASSERT_EQ(::lstat(item.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, S_ISDIR(info.st_mode) ? 0755u : 0644u) << item.path();
        ++checked;
    }
    // Two folders with at least an icon and the reels each make 6 items, and the two files beside
    // them make 8. The minimum keeps the loop from passing on an almost empty folder.
    EXPECT_GE(checked, 8) << "two machine folders with their files, the registry and the settings";
}

// ---- A damaged registry ----------------------------------------------------------

struct DamagedRegistry {
    const char* name;
    // Written over GameData.plist between the two starts.
    std::string content;
    // Decides which way back is tested: loading the last good copy, or rebuilding from the
    // packaged registry and the machine folders.
    bool lastGoodDamagedToo;
};

void PrintTo(const DamagedRegistry& c, std::ostream* out) {
    *out << c.name;
}

class DamagedRegistry_ : public ::testing::TestWithParam<DamagedRegistry> {};

TEST_P(DamagedRegistry_, NeverForgetsAnInstalledMachine) {
    ContentFixture fx;
    const std::vector<int> order{1, 2, 3};
    fx.buildServerTree(3, order);
    // The application knows machines 1 and 2; the list adds machine 3.
    fx.writePackagedRegistry(plainMachines(fx, 2, false), order);
    StartOptions options = optionsFor(fx);
    // Level 3 reaches up to four machines, so all three are installed, machine 3 included. The
    // packaged registry does not know that one, so a rebuild has to find it through its folder.
    options.unlockLevel = 3;
    ASSERT_TRUE(runStart(options).exitedNormally);
    std::map<int, std::string> installedMD5;
    for (int n : {1, 2, 3}) installedMD5[n] = flagOf(fx.registryEntry(fx.readRegistry(), n), "MD5");
    ASSERT_EQ(installedMD5[3], fx.packageMD5("Slot3.zip"));

    const std::string registryFile = fx.writable().file("GameData.plist");
    std::ofstream(registryFile, std::ios::trunc) << GetParam().content;
    if (GetParam().lastGoodDamagedToo) std::ofstream(registryFile + ".last-good", std::ios::trunc) << "<plist>";

    // Offline, so the machines and checksums can only be recovered from the disk and not from a
    // new list or download.
    StartReport report = runStart(offlineOptionsFor(fx));
    ASSERT_TRUE(report.exitedNormally);
    EXPECT_EQ(report.value("registry-machines"), "3");
    EXPECT_EQ(report.value("profile-machines"), "3");
    EXPECT_EQ(report.count("log Assert error"), 0);
    EXPECT_EQ(report.count(GetParam().lastGoodDamagedToo
                               ? "log GameDataManager::open " + registryFile +
                                     " and its last good copy are damaged; rebuilt from the packaged registry and 3 "
                                     "installed machines"
                               : "log GameDataManager::open " + registryFile +
                                     " is missing or damaged; the last good copy is loaded"),
              1);
    engine::Dictionary* registry = fx.readRegistry();
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        auto* entry = fx.registryEntry(registry, n);
        EXPECT_EQ(flagOf(entry, "isInstalled"), "1");
        EXPECT_EQ(flagOf(entry, "MD5"), installedMD5[n]);
    }
    int setAside = 0;
    for (const auto& item : fs::directory_iterator(fx.writable().path()))
        setAside += item.path().filename().string().find(".damaged-") != std::string::npos;
    // Each damaged file is renamed and kept: the registry alone gives 1, the registry and its last
    // good copy give 2.
    EXPECT_EQ(setAside, GetParam().lastGoodDamagedToo ? 2 : 1) << "nothing damaged is thrown away";
    fx.expectConsistent();
}

// The contents range from text that breaks off to lists that parse but cannot be a registry: no
// Slotlist, a string in its place, or a first entry with SlotID 2 where machine 1 belongs. Being
// readable is therefore not enough to be accepted.
INSTANTIATE_TEST_SUITE_P(
    SlotUpdateFaults, DamagedRegistry_,
    ::testing::Values(
        DamagedRegistry{"EmptyDictionary", "<plist version=\"1.0\"><dict/></plist>", false},
        DamagedRegistry{"EmptyDictionaryAndItsLastGoodCopy", "<plist version=\"1.0\"><dict/></plist>", true},
        DamagedRegistry{"SlotlistNotAnArray",
                        "<plist version=\"1.0\"><dict><key>Slotlist</key><string>1</string></dict></plist>", true},
        DamagedRegistry{"MachinesOutOfOrder",
                        "<plist version=\"1.0\"><dict><key>Slotlist</key><array><dict><key>SlotID</key>"
                        "<string>2</string></dict></array></dict></plist>",
                        true},
        DamagedRegistry{"CutShort", "<?xml version=\"1.0\"?><plist><dict><key>Slotlist</key><array><dict>", true}),
    caseName<DamagedRegistry>);

}  // namespace
