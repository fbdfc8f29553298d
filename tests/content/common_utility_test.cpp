// Content helpers on real files and a real loopback server: checksums, unpacking
// (including every hostile package shape we refuse), package transfers and the
// copy-out of packaged zips.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "Classes/content/CommonUtility.h"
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

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file below `root` with its content, to show a refused package changed nothing.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        files[fs::relative(item.path(), root).string()] = item.is_regular_file() ? readFile(item.path()) : "<dir>";
    }
    return files;
}

std::string randomBytes(size_t n) {
    std::string bytes(n, '\0');
    for (auto& b : bytes) b = static_cast<char>(engine::Random::next32() & 0xff);
    return bytes;
}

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
    EXPECT_EQ(getFileMD5(dir.file("missing")), "");
}

TEST(FileMD5, MatchesMd5sumOnAFileLargerThanOneBlock) {
    TempDir dir;
    engine::Random::seed(7);
    writeFile(dir.file("big"), randomBytes(3 * 1024 * 1024 + 17));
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
    void SetUp() override {
        target_ = dir_.path() / "Slot3";
        fs::create_directories(target_);
        writeFile((target_ / "icon.png").string(), "icon from the icon package");
        writeFile((target_ / "reel.png").string(), "old reel");
    }
    std::string zipPath() const { return dir_.file("slot.zip"); }

    TempDir dir_;
    fs::path target_;
};

TEST_F(UnzipTest, UnpacksIntoTheDirectoryAndKeepsOtherFiles) {
    ASSERT_TRUE(ZipBuilder()
                    .add("reel.png", "new reel")
                    .add("sounds/", "")
                    .add("sounds/spin.wav", "RIFF")
                    .add("frames/sheet.plist", "<plist/>")  // no folder entry before it
                    .write(zipPath()));
    ASSERT_TRUE(unzip(zipPath(), target_.string()));
    EXPECT_EQ(readFile(target_ / "reel.png"), "new reel");
    EXPECT_EQ(readFile(target_ / "sounds/spin.wav"), "RIFF");
    EXPECT_EQ(readFile(target_ / "frames/sheet.plist"), "<plist/>");
    EXPECT_EQ(readFile(target_ / "icon.png"), "icon from the icon package");
    EXPECT_FALSE(fs::exists(dir_.path() / "Slot3.unpacking"));
}

TEST_F(UnzipTest, CreatesAMissingDirectory) {
    ASSERT_TRUE(ZipBuilder().add("a.png", "a").write(zipPath()));
    ASSERT_TRUE(unzip(zipPath(), (dir_.path() / "Slot9").string()));
    EXPECT_EQ(readFile(dir_.path() / "Slot9/a.png"), "a");
}

struct HostilePackage {
    const char* what;
    std::vector<ZipEntry> entries;
    UnzipLimits limits;
};

TEST_F(UnzipTest, RefusesHostilePackagesAndLeavesTheDirectoryAsItWas) {
    UnzipLimits small;
    small.maxEntries = 3;
    small.maxUnpackedBytes = 1000;
    const std::string zeros(1 << 20, '\0');
    const HostilePackage cases[] = {
        {"absolute name", {{"ok.png", "x"}, {"/tmp/quill-escape.txt", "x"}}, {}},
        {"backslash absolute name", {{"\\quill-escape.txt", "x"}}, {}},
        {"parent step", {{"ok.png", "x"}, {"../escape.txt", "x"}}, {}},
        {"parent step inside", {{"a/../../escape.txt", "x"}}, {}},
        {"parent step with backslashes", {{"a\\..\\..\\escape.txt", "x"}}, {}},
        {"parent step alone", {{"..", ""}}, {}},
        {"symbolic link", {{"ok.png", "x"}, {"link", "/etc/passwd", true}}, {}},
        {"duplicate name", {{"reel.png", "one"}, {"reel.png", "two"}}, {}},
        {"file and folder of one name", {{"sounds", "x"}, {"sounds/", ""}}, {}},
        {"name over 511 bytes", {{std::string(600, 'n'), "x"}}, {}},
        {"too many entries", {{"1", "x"}, {"2", "x"}, {"3", "x"}, {"4", "x"}}, small},
        {"too many unpacked bytes", {{"1", std::string(600, 'a')}, {"2", std::string(600, 'b')}}, small},
        {"compression ratio above 200", {{"ok.png", "x"}, {"bomb.bin", zeros}}, {}},
    };
    const auto before = snapshot(target_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZipBuilder builder;
        for (const auto& entry : c.entries) builder.add(entry);
        ASSERT_TRUE(builder.write(zipPath()));
        EXPECT_FALSE(unzip(zipPath(), target_.string(), c.limits));
        EXPECT_EQ(snapshot(target_), before);
        EXPECT_FALSE(fs::exists(dir_.path() / "escape.txt"));
        EXPECT_FALSE(fs::exists("/tmp/quill-escape.txt"));
        EXPECT_FALSE(fs::exists(dir_.path() / "Slot3.unpacking"));
        fs::remove(zipPath());
    }
}

TEST_F(UnzipTest, RefusesDamagedFiles) {
    engine::Random::seed(11);
    const std::string payload = randomBytes(20000);
    std::string good = ZipBuilder().add("first.png", "fine").add("reel.png", payload).bytes(zipPath());
    ASSERT_FALSE(good.empty());
    const size_t dataStart = good.size() / 2;  // inside the second entry's incompressible data

    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a zip", "<html>404 Not Found</html>"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"a damaged byte",
         [&] {
             std::string damaged = good;
             damaged[dataStart] = static_cast<char>(damaged[dataStart] ^ 0x5a);
             return damaged;
         }()},
    };
    const auto before = snapshot(target_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(zipPath(), c.bytes);
        EXPECT_FALSE(unzip(zipPath(), target_.string()));
        EXPECT_EQ(snapshot(target_), before);
    }
}

// ---- Transfers -----------------------------------------------------------------

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::TransferPolicy policy;
        policy.lowSpeedSeconds = 1;
        engine::TransferPolicy::setCurrent(policy);
        engine::Random::seed(5);
        package_ = randomBytes(300000);
        server_.routes().Get("/slot.zip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(package_, "application/zip");
        });
        server_.serveTruncated("/truncated.zip", package_, 1000);
        server_.serveStalled("/stalled.zip", package_.substr(0, 1000), package_.size());
        ASSERT_TRUE(server_.start());
    }
    void TearDown() override { engine::TransferPolicy::setCurrent({}); }

    struct Outcome {
        bool succeeded = false;
        int slotID = 0;
        double lastReceived = 0;
        double lastTotal = 0;
    };
    std::optional<Outcome> fetch(const std::string& url, const std::string& path) {
        std::optional<Outcome> outcome;
        auto received = std::make_shared<std::atomic<double>>(0.0);
        auto total = std::make_shared<std::atomic<double>>(0.0);
        DownloadListener listener;
        listener.onProgress = [received, total](double r, double t, int) {
            *received = r;
            *total = t;
        };
        listener.onFinished = [&](bool ok, int slotID) { outcome = Outcome{ok, slotID, *received, *total}; };
        download(url, path, 4, listener);
        if (!testsupport::pumpMainThreadUntil([&] { return outcome.has_value(); })) return std::nullopt;
        return outcome;
    }

    TempDir dir_;
    LoopbackServer server_;
    std::string package_;
};

TEST_F(DownloadTest, WritesTheWholeAnswerAndReportsProgress) {
    writeFile(dir_.file("slot.zip"), std::string(500000, 'x'));  // a longer leftover is truncated
    auto outcome = fetch(server_.baseUrl() + "/slot.zip", dir_.file("slot.zip"));
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->succeeded);
    EXPECT_EQ(outcome->slotID, 4);
    EXPECT_EQ(readFile(dir_.file("slot.zip")), package_);
    EXPECT_EQ(outcome->lastReceived, static_cast<double>(package_.size()));
    EXPECT_EQ(outcome->lastTotal, static_cast<double>(package_.size()));
}

TEST_F(DownloadTest, FailuresAreReported) {
    struct Case {
        const char* what;
        std::string url;
        std::string path;
    } cases[] = {
        {"connection refused", "http://127.0.0.1:" + std::to_string(LoopbackServer::refusedPort()) + "/slot.zip",
         dir_.file("slot.zip")},
        {"truncated transfer", server_.baseUrl() + "/truncated.zip", dir_.file("slot.zip")},
        {"stalled transfer", server_.baseUrl() + "/stalled.zip", dir_.file("slot.zip")},
        {"target cannot be created", server_.baseUrl() + "/slot.zip", dir_.file("no-such-dir/slot.zip")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto outcome = fetch(c.url, c.path);
        ASSERT_TRUE(outcome) << "no outcome was reported";
        EXPECT_FALSE(outcome->succeeded);
        EXPECT_EQ(outcome->slotID, 4);
    }
}

TEST_F(DownloadTest, AnErrorPageIsAFinishedTransfer) {
    // The checksum test of the updater rejects it; the transfer itself worked.
    auto outcome = fetch(server_.baseUrl() + "/missing.zip", dir_.file("slot.zip"));
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->succeeded);
    EXPECT_NE(getFileMD5(dir_.file("slot.zip")), getFileMD5(dir_.file("never-written")));
}

// ---- Paths and packaged zips ---------------------------------------------------

TEST(ContentPaths, SlotFilePathAndPackagedCopies) {
    TempDir writable;
    TempDir resources;
    auto& files = engine::FileUtils::shared();
    files.setWritablePath(writable.path().string());
    files.setResourceRoot(resources.path().string());
    EXPECT_EQ(slotFilePath("reel.png", 12), writable.str() + "Slot12/reel.png");

    fs::create_directories(resources.path() / "iPhone");
    ASSERT_TRUE(ZipBuilder().add("reel.png", "packaged reel").write(resources.file("iPhone/Slot1.zip")));
    ASSERT_TRUE(unzipInsideApk("iPhone/Slot1.zip", "Slot1.zip", writable.str() + "Slot1"));
    EXPECT_EQ(readFile(writable.path() / "Slot1/reel.png"), "packaged reel");
    EXPECT_FALSE(fs::exists(writable.path() / "Slot1.zip")) << "the copy is deleted after unpacking";

    EXPECT_FALSE(unzipInsideApk("iPhone/Slot2.zip", "Slot2.zip", writable.str() + "Slot2"));
    EXPECT_FALSE(fs::exists(writable.path() / "Slot2"));
}

TEST(ContentPaths, CreateDirectoryAndDeleteFile) {
    TempDir dir;
    EXPECT_TRUE(createDirectory(dir.file("Slot5")));
    EXPECT_TRUE(createDirectory(dir.file("Slot5"))) << "an existing directory is fine";
    EXPECT_EQ(fs::status(dir.file("Slot5")).permissions() & fs::perms::all, fs::perms::all);
    writeFile(dir.file("plain"), "x");
    EXPECT_FALSE(createDirectory(dir.file("plain")));
    EXPECT_FALSE(createDirectory(dir.file("missing/Slot5")));
    EXPECT_TRUE(deleteFile(dir.file("plain")));
    EXPECT_FALSE(fs::exists(dir.file("plain")));
    EXPECT_TRUE(deleteFile(dir.file("plain")));
}

}  // namespace
