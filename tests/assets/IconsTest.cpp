// The desktop icon list: each picture lies under the folder of its own size, square, and
// the scalable one is an SVG; a mislabelled line stops the build instead of shipping an
// icon that desktops would stretch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/TempDir.h"
#include "tools/assetgen/Pipeline.h"

namespace {

namespace fs = std::filesystem;

// The repository's sources with icons.txt replaced by `iconLines`.
bool loadsWithIcons(const testsupport::TempDir& dir, const std::string& iconLines, std::string& log) {
    const fs::path source = QUILL_SOURCE_DIR;
    // A copy onto files that already exist would fail, and one TempDir serves several calls in a
    // row, so the previous src goes first. This also keeps the last call's icons.txt out of the
    // new tree.
    fs::remove_all(dir.path() / "src");
    fs::create_directories(dir.path() / "src");
    fs::copy(source / "assets", dir.path() / "src" / "assets", fs::copy_options::recursive);
    fs::copy(source / "iPhone", dir.path() / "src" / "iPhone", fs::copy_options::recursive);
    // The stream is a temporary that closes at the end of this statement, so the list is fully on
    // disk before load() reads it. The define line supplies the set that `use=icon` refers to,
    // which leaves iconLines free to hold only the lines under test.
    std::ofstream(dir.path() / "src" / "assets" / "app" / "icons.txt", std::ios::trunc)
        << "define icon BG1=#3a1470 BG2=#1c0b4a BG3=#0b0622 GLOW=#9a5aff RIM1=#ffc93c RIM2=#c0700a LINE=#ff3a5a "
           "MOTIF=cherry MOTIF2=seven MOTIF3=diamond REELS=1 SINGLE=0\n"
        << iconLines;
    log.clear();
    // The sink appends to the caller's string by reference, so it must be taken down before this
    // function returns. Clearing the log first means a search in it finds only messages of this
    // call.
    engine::setLogSink([&log](std::string_view line) { log.append(line).push_back('\n'); });
    assetgen::Pipeline pipeline(
        {dir.path() / "src", dir.path() / "resources", dir.path() / "content", 1, dir.path() / "icons"});
    const bool loaded = pipeline.load();
    engine::setLogSink(nullptr);
    return loaded;
}

TEST(DesktopIcons, EachLiesUnderTheFolderOfItsOwnSize) {
    testsupport::TempDir dir;
    std::string log;
    ASSERT_TRUE(loadsWithIcons(dir,
                               "48x48/apps/a.png appicon use=icon W=48 H=48\n"
                               "scalable/apps/a.svg appicon use=icon W=512 H=512\n",
                               log))
        << log;

    // Each row breaks a rule that the accepted lines above keep. In the 48x32 row W and H agree
    // with the folder, so only the shape is at fault. The second text is printed when a check
    // fails and is not compared with the log.
    const struct {
        const char* line;
        const char* fault;
    } refused[] = {
        {"48x48/apps/a.png appicon use=icon W=32 H=32\n", "drawn at another size than its folder says"},
        {"48x32/apps/a.png appicon use=icon W=48 H=32\n", "not square"},
        {"48x48/apps/a.jpg appicon use=icon W=48 H=48\n", "not a PNG"},
        {"scalable/apps/a.png appicon use=icon W=512 H=512\n", "a scalable icon that is no SVG"},
        {"a.png appicon use=icon W=48 H=48\n", "no size folder at all"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(loadsWithIcons(dir, c.line, log)) << c.fault;
        // A refusal alone could come from some other part of the tree; the message ties it to the
        // icon list.
        EXPECT_NE(log.find("Pipeline::load icon"), std::string::npos) << c.fault << ": " << log;
    }
}

}  // namespace
