// Content helpers on real files and a real loopback server: checksums, unpacking
// (including every hostile package shape we refuse), versioned installs into a
// machine folder, package transfers and their bounds, and the copy-out of packaged
// zips.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include "Classes/content/CommonUtility.h"
#include "Classes/core/GameDataManager.h"
#include "Classes/core/MachineFolder.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Random.h"
#include "engine/net/TransferPolicy.h"
#include "tests/content/ZipBuilder.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::LoopbackServer;
using testsupport::TempDir;
using testsupport::ZipBuilder;
using testsupport::ZipEntry;

// The stream is a temporary, so it is flushed and closed when the statement ends and the next line
// can already read the file.
void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// A file that can not be opened reads as an empty string. Callers that expect "" therefore accept
// a missing file as well as an empty one.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file below `root` with its content, to show a refused package changed nothing.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    // The recursive iterator throws on a missing root, so a folder that is not there counts as an
    // empty snapshot.
    if (!fs::exists(root)) return files;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        // Folders get an entry of their own, so an empty folder left behind or lost shows up in a
        // comparison too.
        files[fs::relative(item.path(), root).string()] = item.is_regular_file() ? readFile(item.path()) : "<dir>";
    }
    return files;
}

// Takes the low byte of each draw from the shared generator. Callers seed it first, so a run gets
// the same bytes every time; such bytes hardly compress, which keeps a package about as large as
// its payload.
std::string randomBytes(size_t n) {
    std::string bytes(n, '\0');
    for (auto& b : bytes) b = static_cast<char>(engine::Random::next32() & 0xff);
    return bytes;
}

// lstat looks at a symbolic link itself and not at its target. The mask drops the file type bits,
// so the result compares directly with modes such as 0644.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// The writable directory is asked of the platform once per process and kept, as in
// the game: every test of this program shares one and leaves it empty.
const TempDir& writable() {
    // The initializer runs once, on the first call. The path must be set before
    // getWriteableResourcePath asks for it, because that answer is kept for the rest of the
    // process. The object is not deleted, so its destructor does not run at exit while something
    // may still use the path.
    static TempDir* dir = [] {
        auto* made = new TempDir();
        engine::FileUtils::shared().setWritablePath(made->path().string());
        GameDataManager::getWriteableResourcePath();
        return made;
    }();
    return *dir;
}

// Removes what is in the directory but not the directory itself, since its path stays in use for
// the whole process.
void emptyWritable() {
    for (const auto& item : fs::directory_iterator(writable().path())) fs::remove_all(item.path());
}

// Sets the file-creation mask for one test.
class UmaskFor {
public:
    // umask sets the new mask and returns the old one, which the destructor puts back even when an
    // ASSERT leaves the test early. The mask belongs to the whole process, so it also governs
    // files created on other threads meanwhile.
    explicit UmaskFor(mode_t mask) : saved_(::umask(mask)) {}
    ~UmaskFor() { ::umask(saved_); }

private:
    mode_t saved_;
};

// ---- Checksums -----------------------------------------------------------------

TEST(FileMD5, KnownDigestsInLowerCaseHex) {
    TempDir dir;
    struct Case {
        std::string content;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
    };
    for (const auto& c : cases) {
        writeFile(dir.file("f"), c.content);
        EXPECT_EQ(getFileMD5(dir.file("f")), c.digest) << c.content;
    }
    // A missing file gives an empty string, which can be told apart from the digest of an empty
    // file in the first case.
    EXPECT_EQ(getFileMD5(dir.file("missing")), "");
}

TEST(FileMD5, MatchesMd5sumOnAFileLargerThanOneBlock) {
    TempDir dir;
    engine::Random::seed(7);
    // The 17 extra bytes make 3145745 in all, so the last read is a short one whatever power of
    // two above 1 the block size is.
    writeFile(dir.file("big"), randomBytes(3 * 1024 * 1024 + 17));
    // The quotes keep a path with spaces in one piece. md5sum prints the 32 hex digits first and
    // the file name after them, so only the first 32 characters of the line are compared.
    FILE* pipe = popen(("md5sum '" + dir.file("big") + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128] = {};
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    pclose(pipe);
    EXPECT_EQ(getFileMD5(dir.file("big")), std::string(line, 32));
}

// ---- Unpacking -----------------------------------------------------------------

class UnzipTest : public ::testing::Test {
protected:
    std::string zipPath() const { return dir_.file("slot.zip"); }
    // The target is only named here and not created, as unzip refuses a folder that exists. It
    // sits directly below dir_, so an entry "../escape.txt" that got through would land in dir_,
    // where the tests look for it.
    fs::path target() const { return dir_.path() / "Slot3.staging"; }

    TempDir dir_;
};

TEST_F(UnzipTest, UnpacksEveryEntryIntoANewFolderNeverWritableByOthers) {
    // A mask of 0 clears no permission bits, so the modes checked below are the ones unzip itself
    // chose and not the result of a strict mask inherited from the shell.
    UmaskFor open(0);
    ASSERT_TRUE(ZipBuilder()
                    .add("reel.png", "new reel")
                    .add("sounds/", "")
                    .add("sounds/spin.wav", "RIFF")
                    .add("frames/sheet.plist", "<plist/>")  // no folder entry before it
                    .write(zipPath()));
    std::map<std::string, uint64_t> files;
    // The empty limits stand for the defaults of UnzipLimits. The map receives each unpacked
    // file's path inside the folder and its size in bytes: "new reel" gives 8 and "RIFF" gives 4.
    // The entry "sounds/" is a folder and is not listed.
    ASSERT_TRUE(unzip(zipPath(), target().string(), {}, &files));
    EXPECT_EQ(readFile(target() / "reel.png"), "new reel");
    EXPECT_EQ(readFile(target() / "sounds/spin.wav"), "RIFF");
    EXPECT_EQ(readFile(target() / "frames/sheet.plist"), "<plist/>");
    EXPECT_EQ(files,
              (std::map<std::string, uint64_t>{{"frames/sheet.plist", 8}, {"reel.png", 8}, {"sounds/spin.wav", 4}}));
    // Even with no mask at all: folders 0755, files 0644.
    for (const char* folder : {"", "sounds", "frames"}) EXPECT_EQ(modeOf(target() / folder), 0755u) << folder;
    for (const char* file : {"reel.png", "sounds/spin.wav", "frames/sheet.plist"})
        EXPECT_EQ(modeOf(target() / file), 0644u) << file;
}

TEST_F(UnzipTest, AFolderThatExistsIsNotUnpackedInto) {
    ASSERT_TRUE(ZipBuilder().add("a.png", "a").write(zipPath()));
    fs::create_directories(target());
    writeFile((target() / "kept.png").string(), "kept");
    std::string reason;
    EXPECT_FALSE(unzip(zipPath(), target().string(), {}, nullptr, &reason));
    EXPECT_NE(reason.find("exists already"), std::string::npos) << reason;
    // The refusal must not add a.png, and it must not clear the folder either, as the clean-up
    // after a failed unpacking does with a folder of its own making.
    EXPECT_EQ(snapshot(target()), (std::map<std::string, std::string>{{"kept.png", "kept"}}));
}

// One row of the table below. The entries go into the package in the order given, and empty limits
// mean the defaults. `reason` is looked for as a part of the reported reason, so it need not be
// the whole text.
struct HostilePackage {
    const char* what;
    std::vector<ZipEntry> entries;
    UnzipLimits limits;
    // What the refusal gives as its reason, so a package refused for another one fails.
    const char* reason;
};

// `bytes` deflated as a zip entry stores them, with no zlib header.
std::string rawDeflate(const std::string& bytes) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the most the output can take, so a single call with Z_FINISH has room to
    // reach the end of the stream. The string is cut to the bytes really produced afterwards.
    std::string packed(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

TEST_F(UnzipTest, RefusesHostilePackagesAndLeavesNothingBehind) {
    // Limits low enough to cross with tiny packages: four entries against three, and two files of
    // 600 bytes, 1200 together, against 1000. Each of those files alone would fit, so it is the
    // sum that has to be checked.
    UnzipLimits small;
    small.maxEntries = 3;
    small.maxUnpackedBytes = 1000;
    // One MiB of zeros deflates to roughly a thousandth of its size, far beyond the ratio of 200
    // that the bomb row is about.
    const std::string zeros(1 << 20, '\0');
    engine::Random::seed(5);
    // Headers that lie about the unpacked size (and give no CRC of it).
    const std::string fewerThanDeclared = rawDeflate(randomBytes(200));
    // The two lies go in opposite directions. The first stream inflates to 200 bytes under a
    // header that says 400, so it ends early; this one holds 400 bytes under a header that says
    // 200.
    const std::string moreThanDeclared = rawDeflate(randomBytes(400));
    // Many rows start with a harmless entry, so a package refused halfway would have left
    // something to clean up. Names with a NUL are built with an explicit length, because a plain
    // literal would end at the NUL: "reel.png" is 8 characters, the NUL one and "../../escape.txt"
    // 16, which makes 25.
    const HostilePackage cases[] = {
        {"absolute name", {{"ok.png", "x"}, {"/tmp/quill-escape.txt", "x"}}, {}, "an absolute name"},
        {"backslash absolute name", {{"\\quill-escape.txt", "x"}}, {}, "an absolute name"},
        {"parent step", {{"ok.png", "x"}, {"../escape.txt", "x"}}, {}, "a parent step"},
        {"parent step inside", {{"a/../../escape.txt", "x"}}, {}, "a parent step"},
        {"parent step with backslashes", {{"a\\..\\..\\escape.txt", "x"}}, {}, "a parent step"},
        {"parent step alone", {{"..", ""}}, {}, "a parent step"},
        {"NUL inside a name",
         {{"ok.png", "x"}, {std::string("reel.png\0../../escape.txt", 25), "x"}},
         {},
         "a NUL character"},
        {"NUL ending a name", {{std::string("reel.png\0", 9), "x"}}, {}, "a NUL character"},
        {"control character", {{"reel\x07.png", "x"}}, {}, "a control character"},
        {"line break", {{"reel.png\nfake log line", "x"}}, {}, "a control character"},
        {"delete character", {{"reel\x7f.png", "x"}}, {}, "a control character"},
        {"empty step", {{"frames//sheet.png", "x"}}, {}, "an empty step"},
        {"empty step with backslashes", {{"frames\\\\sheet.png", "x"}}, {}, "an empty step"},
        {"empty folder name", {{"/", ""}}, {}, "an absolute name"},
        {"symbolic link", {{"ok.png", "x"}, {"link", "/etc/passwd", true}}, {}, "a symbolic link"},
        {"duplicate name", {{"reel.png", "one"}, {"reel.png", "two"}}, {}, "a duplicate name"},
        {"file and folder of one name", {{"sounds", "x"}, {"sounds/", ""}}, {}, "a duplicate name"},
        {"file in the way of a folder",
         {{"sounds", "x"}, {"sounds/spin.wav", "x"}},
         {},
         "can not create the folders of sounds/spin.wav"},
        {"name over 511 bytes", {{std::string(600, 'n'), "x"}}, {}, "a name too long"},
        {"too many entries", {{"1", "x"}, {"2", "x"}, {"3", "x"}, {"4", "x"}}, small, "4 entries, more than 3"},
        {"too many unpacked bytes",
         {{"1", std::string(600, 'a')}, {"2", std::string(600, 'b')}},
         small,
         "more unpacked bytes than allowed"},
        {"compression ratio above 200", {{"ok.png", "x"}, {"bomb.bin", zeros}}, {}, "a compression ratio too high"},
        {"fewer bytes than its header declares",
         {{"ok.png", "x"}, ZipEntry{"short.bin", fewerThanDeclared, false, 400}},
         {},
         "is shorter than it declared"},
        // Inflating stops at the declared size; the bytes held back fail the CRC check.
        {"more bytes than its header declares",
         {{"ok.png", "x"}, ZipEntry{"long.bin", moreThanDeclared, false, 200}},
         {},
         "can not read zip file long.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZipBuilder builder;
        for (const auto& entry : c.entries) builder.add(entry);
        // The builder must succeed here, otherwise unzip would fail for lack of a package and the
        // row would prove nothing.
        ASSERT_TRUE(builder.write(zipPath()));
        std::string reason;
        EXPECT_FALSE(unzip(zipPath(), target().string(), c.limits, nullptr, &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(reason.find('\n'), std::string::npos) << "a name must not break the log line";
        // The whole target has to be gone, not just the offending entry, because an existing
        // folder would make the next row fail with "exists already".
        EXPECT_FALSE(fs::exists(target()));
        // This is where the parent steps lead: the target joined with "a/../../escape.txt" goes
        // into a, back out, and then up to dir_. The absolute name is looked for in /tmp instead.
        EXPECT_FALSE(fs::exists(dir_.path() / "escape.txt"));
        EXPECT_FALSE(fs::exists("/tmp/quill-escape.txt"));
        fs::remove(zipPath());
    }
}

TEST_F(UnzipTest, RefusesDamagedFiles) {
    engine::Random::seed(11);
    const std::string payload = randomBytes(20000);
    // bytes() uses zipPath() as its scratch file. The intact archive left there is overwritten by
    // each damaged variant in the loop.
    std::string good = ZipBuilder().add("first.png", "fine").add("reel.png", payload).bytes(zipPath());
    ASSERT_FALSE(good.empty());
    const size_t dataStart = good.size() / 2;  // inside the second entry's incompressible data

    // The three kinds fail at different places. The page has no zip structure at all, the half
    // archive lacks the central directory that a zip keeps at its end, and the last one is
    // complete but for one byte of packed data, so its damage shows only when the entry is read.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a zip", "<html>404 Not Found</html>"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"a damaged byte",
         [&] {
             std::string damaged = good;
             // XOR with a value other than zero changes the byte whatever it was, so the damage is
             // certain for any payload.
             damaged[dataStart] = static_cast<char>(damaged[dataStart] ^ 0x5a);
             return damaged;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(zipPath(), c.bytes);
        EXPECT_FALSE(unzip(zipPath(), target().string()));
        EXPECT_FALSE(fs::exists(target()));
    }
}

// ---- Installs ------------------------------------------------------------------

class InstallTest : public ::testing::Test {
protected:
    // The directory is shared by the whole program, so it is emptied before a test, in case
    // another one left something, and again afterwards.
    void SetUp() override { emptyWritable(); }
    void TearDown() override { emptyWritable(); }

    // Installs a package of the given files as machine 3's `package`.
    bool install(MachineFolder::Package package, const std::vector<ZipEntry>& entries, const std::string& md5,
                 std::function<bool()> recordInRegistry = {}, std::string* reason = nullptr) {
        // Returns false both when the package can not be built and when the install is refused, so
        // a test that expects a refusal also looks at the reason. The md5 is only stored in the
        // install record here: labels such as "art-v1" are no digests of the zip, and these
        // installs succeed all the same.
        ZipBuilder builder;
        for (const auto& entry : entries) builder.add(entry);
        const std::string zip = scratch_.file("package.zip");
        if (!builder.write(zip)) return false;
        PackageInstall what;
        what.slotID = 3;
        what.package = package;
        what.md5 = md5;
        what.recordInRegistry = std::move(recordInRegistry);
        return installPackage(zip, what, reason);
    }
    // The 3 must match the slotID that install() sets.
    fs::path folder() const { return writable().path() / "Slot3"; }
    // Only the machine folder: no staging, no previous version, no stray package.
    void expectOnlyTheFolder() const {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(writable().path())) names.push_back(item.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"Slot3"});
    }

    // Packages are built outside the writable directory, so they do not count as strays in
    // expectOnlyTheFolder.
    TempDir scratch_;
};

TEST_F(InstallTest, AnUpdateReplacesExactlyTheFilesOfItsOwnPackage) {
    ASSERT_TRUE(install(MachineFolder::Package::Icon, {{"SlotCard.png", "card"}, {"icons/", ""}, {"icons/a.png", "a"}},
                        "icon-md5"));
    ASSERT_TRUE(install(MachineFolder::Package::Art,
                        {{"reels.png", "reels v1"}, {"old-only.png", "v1"}, {"sounds/spin.wav", "v1"}}, "art-v1"));
    // The registry hears of the new version while the previous one is still aside.
    bool recorded = false;
    // The callback runs in the middle of the swap, with the new version already in Slot3 and the
    // old one still in Slot3.previous. Returning true reports the registry as saved, after which
    // the previous version is removed, as expectOnlyTheFolder shows at the end.
    ASSERT_TRUE(
        install(MachineFolder::Package::Art, {{"reels.png", "reels v2"}, {"new-only.png", "v2"}}, "art-v2", [&] {
            // The flag proves that the callback ran. Without it the expectations inside would be
            // skipped unnoticed if the install never called it.
            recorded = true;
            EXPECT_EQ(readFile(folder() / "reels.png"), "reels v2");
            EXPECT_EQ(readFile(writable().path() / "Slot3.previous/reels.png"), "reels v1");
            return true;
        }));
    EXPECT_TRUE(recorded);
    auto files = snapshot(folder());
    // The record lies in the machine folder among the package's files. It is taken out of the
    // comparison here and checked through verifiedRecord below.
    files.erase(MachineFolder::kRecordName);
    // Art v2 replaces reels.png, adds new-only.png and drops what only v1 had: old-only.png,
    // sounds/spin.wav and the sounds folder with it. The icon package's files stay, although v2
    // does not contain them, because they belong to another package.
    EXPECT_EQ(files, (std::map<std::string, std::string>{{"SlotCard.png", "card"},
                                                         {"icons", "<dir>"},
                                                         {"icons/a.png", "a"},
                                                         {"new-only.png", "v2"},
                                                         {"reels.png", "reels v2"}}));
    std::optional<InstallRecord> record = MachineFolder(3).verifiedRecord();
    ASSERT_TRUE(record && record->art && record->icon);
    EXPECT_EQ(record->art->md5, "art-v2");
    EXPECT_EQ(record->icon->md5, "icon-md5");
    // The sizes are those of the contents, 4 for "card" and 1 for "a". The folder entry "icons/"
    // is not recorded.
    EXPECT_EQ(record->icon->files, (std::map<std::string, uint64_t>{{"SlotCard.png", 4}, {"icons/a.png", 1}}));
    expectOnlyTheFolder();
}

TEST_F(InstallTest, AFolderFromBeforeInstallRecordsKeepsWhatThePackageDoesNotReplace) {
    // The folder is made by hand and so has no install record. Nothing then tells which files
    // belong to the art package, so only files of the same name may be replaced and none may be
    // dropped.
    fs::create_directories(folder() / "frames");
    writeFile((folder() / "SlotCard.png").string(), "card");
    writeFile((folder() / "reels.png").string(), "old reels");
    writeFile((folder() / "frames/a.png").string(), "frame");
    ASSERT_TRUE(install(MachineFolder::Package::Art, {{"reels.png", "new reels"}}, "art"));
    auto files = snapshot(folder());
    files.erase(MachineFolder::kRecordName);
    EXPECT_EQ(
        files,
        (std::map<std::string, std::string>{
            {"SlotCard.png", "card"}, {"frames", "<dir>"}, {"frames/a.png", "frame"}, {"reels.png", "new reels"}}));
    // The install leaves a record behind, so the next update of this folder can tell the packages'
    // files apart.
    ASSERT_TRUE(MachineFolder(3).verifiedRecord());
    expectOnlyTheFolder();
}

TEST_F(InstallTest, ARefusedPackageLeavesThePreviousVersionAsItWas) {
    ASSERT_TRUE(install(MachineFolder::Package::Art, {{"reels.png", "v1"}}, "art-v1"));
    // The snapshot includes the install record, so the comparisons below also show that a refusal
    // does not touch the stored md5 or file list.
    const auto before = snapshot(folder());
    // Each package begins with a valid new reels.png. If any part of a refused package reached the
    // folder, its "v2" would show in the snapshot.
    const std::vector<ZipEntry> refused[] = {
        {{"reels.png", "v2"}, {"../escape.txt", "x"}},
        {{"reels.png", "v2"}, {std::string("a.png\0b", 7), "x"}},
        {{"reels.png", "v2"}, {"link", "/etc/passwd", true}},
        // The install record is the folder's own.
        {{"reels.png", "v2"}, {MachineFolder::kRecordName, "<plist version=\"1.0\"><dict/></plist>"}},
    };
    for (const auto& entries : refused) {
        // The flag is new for every package and must stay false, since the callback is only to be
        // called once a new version is in place.
        bool recorded = false;
        std::string reason;
        EXPECT_FALSE(install(
            MachineFolder::Package::Art, entries, "art-v2",
            [&] {
                recorded = true;
                return true;
            },
            &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_FALSE(recorded) << "the registry hears only of versions that are in place";
        EXPECT_EQ(snapshot(folder()), before);
        expectOnlyTheFolder();
    }
    // This overwrites the package that install() built last. installPackage is then called
    // directly, as install() can only produce real zips.
    writeFile(scratch_.file("package.zip"), "<html>not a zip</html>");
    PackageInstall notAZip;
    notAZip.slotID = 3;
    EXPECT_FALSE(installPackage(scratch_.file("package.zip"), notAZip));
    EXPECT_EQ(snapshot(folder()), before);
}

// An install record is read back from the phone's storage: one that names a file
// outside the folder, or gives a size that is no size, loses that package's entry, and
// an update never reaches out of the folder through it.
TEST_F(InstallTest, AnEditedRecordNeverLeadsAnInstallOutOfTheFolder) {
    ASSERT_TRUE(install(MachineFolder::Package::Icon, {{"SlotCard.png", "card"}}, "icon-md5"));
    ASSERT_TRUE(install(MachineFolder::Package::Art, {{"reels.png", "v1"}}, "art-v1"));
    const std::string recordPath = (folder() / MachineFolder::kRecordName).string();
    // The file lies one level above Slot3, exactly where "../outside.png" leads from the machine
    // folder.
    const std::string outside = (writable().path() / "outside.png").string();
    // Builds a record whose art entry is correct, so only the icon entry can be at fault. The size
    // 2 fits reels.png in every round: it holds "v1" in the first and "v2" from then on, both two
    // bytes long.
    auto recordWithIconFiles = [](const std::string& files) {
        return "<plist version=\"1.0\"><dict>"
               "<key>Art</key><dict><key>MD5</key><string>art-v1</string>"
               "<key>Files</key><dict><key>reels.png</key><string>2</string></dict></dict>"
               "<key>Icon</key><dict><key>MD5</key><string>icon-md5</string><key>Files</key><dict>" +
               files + "</dict></dict></dict></plist>";
    };
    const struct {
        const char* what;
        std::string iconFiles;
    } cases[] = {
        {"a parent step", "<key>SlotCard.png</key><string>4</string><key>../outside.png</key><string>3</string>"},
        {"an absolute name", "<key>" + outside + "</key><string>3</string>"},
        {"a negative size", "<key>SlotCard.png</key><string>-4</string>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file has 3 bytes, the size the edited records give for it. A comparison of sizes
        // alone would find nothing wrong, so the name itself has to be refused.
        writeFile(outside, "out");
        writeFile(recordPath, recordWithIconFiles(c.iconFiles));
        std::optional<InstallRecord> edited = MachineFolder(3).record();
        ASSERT_TRUE(edited && edited->art);
        // The entry is dropped as a whole, even in the first case, where its SlotCard.png line is
        // correct. The art entry beside it survives.
        EXPECT_FALSE(edited->icon) << "the edited package's entry is dropped";

        std::string reason;
        ASSERT_TRUE(install(MachineFolder::Package::Art, {{"reels.png", "v2"}}, "art-v2", {}, &reason)) << reason;
        EXPECT_EQ(readFile(outside), "out");
        EXPECT_EQ(readFile(folder() / "reels.png"), "v2");
        // A record entry must not pull the outer file into the folder either, as would happen if
        // the files of other packages were carried over by their recorded names.
        EXPECT_FALSE(fs::exists(folder() / "outside.png"));
        std::optional<InstallRecord> after = MachineFolder(3).verifiedRecord();
        ASSERT_TRUE(after && after->art);
        EXPECT_EQ(after->art->files, (std::map<std::string, uint64_t>{{"reels.png", 2}}));
        // The dropped entry does not come back: the record written by this install lists the art
        // package alone.
        EXPECT_FALSE(after->icon);
        fs::remove(outside);
    }
}

TEST_F(InstallTest, UntilTheRegistryIsSavedThePreviousVersionWaitsForTheNextStart) {
    ASSERT_TRUE(install(MachineFolder::Package::Art, {{"reels.png", "v1"}}, "art-v1"));
    // A callback that returns false means the registry was not saved. The install still succeeds
    // and the new version stays in place, but Slot3.previous is kept.
    ASSERT_TRUE(install(MachineFolder::Package::Art, {{"reels.png", "v2"}}, "art-v2", [] { return false; }));
    EXPECT_TRUE(fs::exists(writable().path() / "Slot3.previous"));
    // The next start removes it and names the machine, whose registry entry must follow.
    EXPECT_EQ(MachineFolder::recoverInterruptedInstalls(), std::vector<int>{3});
    EXPECT_EQ(readFile(folder() / "reels.png"), "v2");
    expectOnlyTheFolder();
}

TEST_F(InstallTest, AStartAfterAKillAtEveryStepOfASwapFindsOneWholeVersion) {
    // What a kill leaves at each step, and which version the start must end with.
    struct Case {
        const char* step;
        // Which of Slot3, Slot3.staging and Slot3.previous exist when the start begins. Their
        // combination is all that recovery has to go by, since nothing else is written here.
        bool folder, staging, previous;
        const char* expected;  // content of reels.png afterwards, "" for no folder
        bool swapped;
    } cases[] = {
        {"while unpacking", true, true, false, "old", false},
        {"with the old version aside", false, true, true, "old", false},
        {"with the new version in", true, false, true, "new", true},
        {"during the first install", false, true, false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // Every row starts from an empty directory, so the folder that an earlier row ended with
        // can not pass for a result of this one.
        emptyWritable();
        auto make = [](const fs::path& dir, const char* version) {
            fs::create_directories(dir);
            writeFile((dir / "reels.png").string(), version);
        };
        // When Slot3 and Slot3.previous both exist the swap has already happened, so Slot3 holds
        // the new version. Without a previous version beside it, it is still the old one.
        if (c.folder) make(folder(), c.previous ? "new" : "old");
        if (c.staging) make(writable().path() / "Slot3.staging", "half new");
        if (c.previous) make(writable().path() / "Slot3.previous", "old");
        // Only the third row names machine 3, because only there did the installed version change.
        // In the second row the old version goes back to Slot3, and in the last one the staging
        // folder is removed with nothing to put in its place.
        EXPECT_EQ(MachineFolder::recoverInterruptedInstalls(), c.swapped ? std::vector<int>{3} : std::vector<int>{});
        // In the last row there is no folder, and readFile gives "" for the missing file, which is
        // what the table expects.
        EXPECT_EQ(readFile(folder() / "reels.png"), c.expected);
        EXPECT_FALSE(fs::exists(writable().path() / "Slot3.staging"));
        EXPECT_FALSE(fs::exists(writable().path() / "Slot3.previous"));
    }
}

// ---- Transfers -----------------------------------------------------------------

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::TransferPolicy policy;
        // One second lets the stalled transfer fail quickly. The policy is set for the whole
        // process, so TearDown puts the defaults back.
        policy.lowSpeedSeconds = 1;
        engine::TransferPolicy::setCurrent(policy);
        engine::Random::seed(5);
        // The handlers read package_ on the server's threads, so it is filled before the server
        // starts and not changed afterwards.
        package_ = randomBytes(300000);
        server_.routes().Get("/slot.zip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(package_, "application/zip");
        });
        server_.routes().Get("/error.zip", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("<html>busy</html>", "text/html");
        });
        server_.serveTruncated("/truncated.zip", package_, 1000);
        server_.serveStalled("/stalled.zip", package_.substr(0, 1000), package_.size());
        // Declares more than a package may have, and would send it.
        server_.routes().Get("/declared-huge.zip", [this](const httplib::Request&, httplib::Response& res) {
            // The answer declares 8 MiB, twice kLimit. A content provider produces it block by
            // block, so sent_ can tell how much of it was really handed on.
            res.set_content_provider(2 * kLimit, "application/zip",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         const std::string block(std::min<size_t>(length, 65536), 'x');
                                         sent_ += block.size();
                                         return sink.write(block.data(), block.size());
                                     });
        });
        // Declares nothing and never ends.
        server_.routes().Get("/endless.zip", [this](const httplib::Request&, httplib::Response& res) {
            // A chunked answer carries no Content-Length, so the client can not refuse it on its
            // headers and has to count what arrives. The provider never reports an end; the
            // transfer stops when the client hangs up.
            res.set_chunked_content_provider("application/zip", [this](size_t, httplib::DataSink& sink) {
                const std::string block(65536, 'x');
                sent_ += block.size();
                return sink.write(block.data(), block.size());
            });
        });
        ASSERT_TRUE(server_.start());
    }
    void TearDown() override {
        engine::TransferPolicy::setCurrent({});
        server_.stop();
    }

    // What the listener was told, with the last progress values seen before the end. Both values
    // stay 0 when no progress was reported.
    struct Outcome {
        bool succeeded = false;
        int slotID = 0;
        std::string reason;
        double lastReceived = 0;
        double lastTotal = 0;
    };
    // Starts a download and runs the main thread until onFinished has been called. No value comes
    // back when nothing was reported within a minute, which callers treat as an error of its own
    // and not as a failed transfer.
    std::optional<Outcome> fetch(const std::string& url, const std::string& path, uint64_t maxBytes = kLimit) {
        std::optional<Outcome> outcome;
        // The progress callback owns a share of the counters instead of referring to locals, so a
        // call that comes after fetch has returned still finds them. They are atomic so that
        // progress may be reported from another thread.
        auto received = std::make_shared<std::atomic<double>>(0.0);
        auto total = std::make_shared<std::atomic<double>>(0.0);
        DownloadListener listener;
        listener.onProgress = [received, total](double r, double t, int) {
            *received = r;
            *total = t;
        };
        listener.onFinished = [&](bool ok, int slotID, const std::string& reason) {
            outcome = Outcome{ok, slotID, reason, *received, *total};
        };
        // The 4 is the slotID, which the tests expect to come back unchanged in the outcome.
        download(url, path, 4, listener, maxBytes);
        if (!testsupport::pumpMainThreadUntil([&] { return outcome.has_value(); }, std::chrono::seconds(60)))
            return std::nullopt;
        return outcome;
    }

    // 4 MiB, that is 4194304 bytes, the number the reason for the endless answer has to name. The
    // 300000 bytes of package_ are well below it.
    static constexpr uint64_t kLimit = 4 * 1024 * 1024;
    TempDir dir_;
    LoopbackServer server_;
    std::string package_;
    // Counted on the server's threads and read by the test, hence atomic.
    std::atomic<size_t> sent_{0};
};

TEST_F(DownloadTest, WritesTheWholeAnswerAndReportsProgress) {
    UmaskFor open(0);
    // The leftover has 500000 bytes and the answer 300000, so a download that wrote over the file
    // without cutting it would leave 200000 old bytes at the end.
    writeFile(dir_.file("leftover.zip"), std::string(500000, 'x'));
    for (const char* name : {"slot.zip", "leftover.zip"}) {
        SCOPED_TRACE(name);
        auto outcome = fetch(server_.baseUrl() + "/slot.zip", dir_.file(name));
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(outcome->succeeded) << outcome->reason;
        EXPECT_EQ(outcome->slotID, 4);
        EXPECT_EQ(readFile(dir_.file(name)), package_) << "a longer leftover is cut to the answer";
        // The last progress call must report the full size in both values, 300000 of 300000.
        EXPECT_EQ(outcome->lastReceived, static_cast<double>(package_.size()));
        EXPECT_EQ(outcome->lastTotal, static_cast<double>(package_.size()));
    }
    // Only the file that the download created is checked. leftover.zip was first made by
    // writeFile, under a mask of 0.
    EXPECT_EQ(modeOf(dir_.file("slot.zip")), 0644u) << "even with no mask, never writable by others";
}

TEST_F(DownloadTest, FailuresAreReportedWithTheirReasonAndLeaveNoFile) {
    struct Case {
        const char* what;
        std::string url;
        std::string path;
        uint64_t maxBytes;
        // A part of the expected reason. "onnect" matches with a capital or a small c. An empty
        // string is found in any text, so for the truncated and stalled rows the check that the
        // reason is not empty is the one that counts.
        const char* reason;
    } cases[] = {
        {"connection refused", "http://127.0.0.1:" + std::to_string(LoopbackServer::refusedPort()) + "/slot.zip",
         dir_.file("slot.zip"), kLimit, "onnect"},
        {"truncated transfer", server_.baseUrl() + "/truncated.zip", dir_.file("slot.zip"), kLimit, ""},
        {"stalled transfer", server_.baseUrl() + "/stalled.zip", dir_.file("slot.zip"), kLimit, ""},
        {"error page", server_.baseUrl() + "/error.zip", dir_.file("slot.zip"), kLimit, "HTTP 500"},
        {"missing package", server_.baseUrl() + "/missing.zip", dir_.file("slot.zip"), kLimit, "HTTP 404"},
        {"larger than the limit", server_.baseUrl() + "/slot.zip", dir_.file("slot.zip"), 1000, "declares more"},
        {"target cannot be created", server_.baseUrl() + "/slot.zip", dir_.file("no-such-dir/slot.zip"), kLimit,
         "can not create"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The row with a bound of 1000 asks for the same 300000 bytes that download well
        // elsewhere, so the bound alone makes it fail.
        auto outcome = fetch(c.url, c.path, c.maxBytes);
        ASSERT_TRUE(outcome) << "no outcome was reported";
        EXPECT_FALSE(outcome->succeeded);
        EXPECT_EQ(outcome->slotID, 4);
        EXPECT_FALSE(outcome->reason.empty());
        EXPECT_NE(outcome->reason.find(c.reason), std::string::npos) << outcome->reason;
        EXPECT_FALSE(fs::exists(c.path)) << "nothing refused stays behind";
    }
}

TEST_F(DownloadTest, AnAnswerBeyondItsBoundIsRefusedBeforeOrAsItIsWritten) {
    struct Case {
        const char* what;
        const char* path;
        const char* reason;
    } cases[] = {
        // Refused on its headers, before a byte is written.
        {"declares more than a package may have", "/declared-huge.zip", "declares more"},
        // Refused as soon as it passes the bound.
        {"sends without end", "/endless.zip", "larger than 4194304 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both handlers add to the same counter, so it starts again at 0 for each row. The check
        // at the end of the loop allows 16 times kLimit, 64 MiB, which leaves plenty of room for
        // what sits in socket buffers when the client gives up.
        sent_ = 0;
        auto outcome = fetch(server_.baseUrl() + c.path, dir_.file("slot.zip"));
        ASSERT_TRUE(outcome);
        EXPECT_FALSE(outcome->succeeded);
        EXPECT_NE(outcome->reason.find(c.reason), std::string::npos) << outcome->reason;
        EXPECT_FALSE(fs::exists(dir_.file("slot.zip")));
        // Progress must not go past the bound either, so the block that crosses it is not reported
        // as received.
        EXPECT_LE(outcome->lastReceived, static_cast<double>(kLimit));
        // The server got no further than socket buffers allow past the bound.
        EXPECT_LT(sent_.load(), 16 * kLimit) << "the client kept reading";
    }
}

TEST_F(DownloadTest, ATrickleAboveTheStallLimitEndsByTheAverageRule) {
    engine::TransferPolicy policy;
    // This replaces the policy from SetUp, whose one second for the stall rule is raised so that
    // the average rule is the one to end the transfer. It has to be in force before fetch starts.
    policy.lowSpeedSeconds = 30;  // the stall rule alone would let it run
    policy.averageAfterSeconds = 1;
    engine::TransferPolicy::setCurrent(policy);
    LoopbackServer trickle;
    trickle.routes().Get("/trickle.zip", [](const httplib::Request&, httplib::Response& res) {
        // At 384 bytes every quarter of a second, the declared 1 MiB would take over eleven
        // minutes (1048576 / 1536 is about 683 seconds). The transfer can not finish within
        // fetch's limit of a minute, so an outcome in time means a rule ended it.
        res.set_content_provider(1 << 20, "application/zip", [](size_t, size_t, httplib::DataSink& sink) {
            // 1.5 KB a second: above the 1 KB/s stall limit, far below 8 KB/s on average.
            const std::string block(384, 't');
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            return sink.write(block.data(), block.size());
        });
    });
    ASSERT_TRUE(trickle.start());
    auto outcome = fetch(trickle.baseUrl() + "/trickle.zip", dir_.file("slot.zip"));
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_NE(outcome->reason.find("on average"), std::string::npos) << outcome->reason;
    EXPECT_FALSE(fs::exists(dir_.file("slot.zip")));
    trickle.stop();
}

TEST(DownloadRedirects, APackageIsNeverFollowedFromHttpsToPlainHttp) {
    TempDir dir;
    auto certificates = testsupport::TestCertificates::make(dir.path().string());
    ASSERT_FALSE(certificates.caFile.empty());
    LoopbackServer plain;
    // If the client followed the redirect, this answer would be a complete download, so the first
    // case would report success and fail the test.
    plain.routes().Get("/slot.zip", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("a forged package", "application/zip");
    });
    ASSERT_TRUE(plain.start());
    LoopbackServer secure(certificates);
    secure.routes().Get("/slot.zip", [&](const httplib::Request&, httplib::Response& res) {
        // The target is asked for when the request arrives, so it holds the port the plain server
        // really got.
        res.set_redirect(plain.baseUrl() + "/slot.zip");
    });
    secure.routes().Get("/moved.zip", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(secure.baseUrl() + "/real.zip");
    });
    secure.routes().Get("/real.zip", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("the real package", "application/zip");
    });
    ASSERT_TRUE(secure.start());
    engine::TransferPolicy policy;
    // The client has to accept the test's own certificate authority. Otherwise the first case
    // would fail on the certificate and seem to pass; the second case, which must succeed over the
    // same server, rules that out.
    policy.caFile = certificates.caFile;
    engine::TransferPolicy::setCurrent(policy);

    struct Case {
        const char* path;
        bool succeeds;
    } cases[] = {{"/slot.zip", false}, {"/moved.zip", true}};
    // The order of the cases matters, as both write to the same path. The refused one comes first
    // and must leave no file; the allowed one then leaves the file whose content is read after the
    // loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::optional<std::pair<bool, std::string>> outcome;
        DownloadListener listener;
        listener.onFinished = [&](bool ok, int, const std::string& reason) { outcome.emplace(ok, reason); };
        downloadSync(secure.baseUrl() + c.path, dir.file("slot.zip"), 1, listener);
        // The outcome is waited for by running the main thread even after downloadSync, so the
        // test does not depend on the listener being called before that function returns.
        ASSERT_TRUE(testsupport::pumpMainThreadUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(outcome->first, c.succeeds) << outcome->second;
        EXPECT_EQ(fs::exists(dir.file("slot.zip")), c.succeeds);
    }
    EXPECT_EQ(readFile(dir.file("slot.zip")), "the real package");
    EXPECT_TRUE(plain.requests().empty()) << "the plain server was asked for the package";
    // This test has no fixture to do it, and the policy would otherwise keep the path of a
    // certificate file that is deleted with the temporary directory.
    engine::TransferPolicy::setCurrent({});
}

// ---- Paths and packaged zips ---------------------------------------------------

TEST(ContentPaths, SlotFilePathAndPackagedCopies) {
    emptyWritable();
    TempDir resources;
    auto& files = engine::FileUtils::shared();
    files.setResourceRoot(resources.path().string());
    // The expected path is joined without a separator, so it relies on writable().str() ending in
    // a slash.
    EXPECT_EQ(slotFilePath("reel.png", 12), writable().str() + "Slot12/reel.png");

    fs::create_directories(resources.path() / "iPhone");
    // The zip lies below the resource root set above, and the calls below name it relative to that
    // root.
    ASSERT_TRUE(ZipBuilder().add("reel.png", "packaged reel").write(resources.file("iPhone/Slot1.zip")));
    PackageInstall first;
    first.slotID = 1;
    // The first argument is the packaged zip, the second the name of its copy in the writable
    // directory, and the third says which machine it is installed for.
    ASSERT_TRUE(unzipInsideApk("iPhone/Slot1.zip", "Slot1.zip", first));
    EXPECT_EQ(readFile(writable().path() / "Slot1/reel.png"), "packaged reel");
    EXPECT_FALSE(fs::exists(writable().path() / "Slot1.zip")) << "the copy is deleted after unpacking";

    PackageInstall second;
    second.slotID = 2;
    // No zip is packaged for machine 2, so the call must fail and must not leave an empty Slot2
    // folder that could pass for an install.
    EXPECT_FALSE(unzipInsideApk("iPhone/Slot2.zip", "Slot2.zip", second));
    EXPECT_FALSE(fs::exists(writable().path() / "Slot2"));
    // There is no fixture here to clean up, and the other tests expect the shared directory empty.
    emptyWritable();
}

TEST(ContentPaths, CreateDirectoryAndDeleteFile) {
    TempDir dir;
    UmaskFor open(0);
    EXPECT_TRUE(createDirectory(dir.file("Slot5")));
    EXPECT_TRUE(createDirectory(dir.file("Slot5"))) << "an existing directory is fine";
    EXPECT_EQ(modeOf(dir.file("Slot5")), 0755u) << "never writable by others";
    writeFile(dir.file("plain"), "x");
    // Something that exists under the name is only accepted when it is a directory; a plain file
    // in its place is a failure.
    EXPECT_FALSE(createDirectory(dir.file("plain")));
    // Only the last step of the path is created, so a missing parent makes the call fail.
    EXPECT_FALSE(createDirectory(dir.file("missing/Slot5")));
    EXPECT_TRUE(deleteFile(dir.file("plain")));
    EXPECT_FALSE(fs::exists(dir.file("plain")));
    // Deleting a file that is already gone counts as success, so callers may delete without
    // checking first.
    EXPECT_TRUE(deleteFile(dir.file("plain")));
}

}  // namespace
