// A file with a last-good copy: which copy a load takes in every state the two can be
// in, what is set aside, and that saves write both and refuse what would not read back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/core/Clock.h"
#include "engine/core/LastGoodFile.h"
#include "engine/core/SettingsStore.h"
#include "tests/engine/core/LogCapture.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using engine::LastGoodFile;

namespace {

// Returns "" for a missing file as well as an empty one.
std::string readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The folder must already exist; unlike the fixture's path(), nothing here creates or picks one.
void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Good content for these tests is any text that starts with "good".
bool startsWithGood(std::string_view text) {
    // Searching backwards from position 0 can only match at the very start, so "good main" passes
    // while "torn" and the empty string do not.
    return text.rfind("good", 0) == 0;
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // Sorted because directory iteration has no fixed order and the results are compared with
    // literal lists.
    std::sort(names.begin(), names.end());
    return names;
}

class LastGoodFileTest : public ::testing::Test {
protected:
    // A fixed clock makes the names of files set aside predictable: they end in
    // ".damaged-1700000000". The destructor clears the source again so later tests do not see the
    // fixed time.
    LastGoodFileTest() { engine::Clock::setFixed(1700000000); }
    ~LastGoodFileTest() override { engine::Clock::setSource({}); }
    std::string path() const { return dir_.file("data.plist"); }

    testsupport::TempDir dir_;
};

}  // namespace

TEST_F(LastGoodFileTest, ALoadTakesTheFirstGoodCopyAndSetsAsideTheDamagedOnes) {
    // nullopt: the file does not exist.
    struct Case {
        const char* what;
        // An empty string is different from nullopt: the file exists with no content, which counts
        // as damaged. In "both damaged" the empty copy is therefore set aside too.
        std::optional<std::string> main, lastGood;
        LastGoodFile::Source source;
        const char* text;
        // Sorted names expected in the directory after the load. Damaged files are renamed, never
        // deleted, and a load does not recreate the main file. A damaged copy beside a good main
        // file stays where it is.
        std::vector<std::string> filesAfter;
    } cases[] = {
        {"nothing yet", std::nullopt, std::nullopt, LastGoodFile::Source::Nothing, "", {}},
        {"a good main file",
         "good main",
         "good copy",
         LastGoodFile::Source::Main,
         "good main",
         {"data.plist", "data.plist.last-good"}},
        {"a damaged main file",
         "torn",
         "good copy",
         LastGoodFile::Source::LastGood,
         "good copy",
         {"data.plist.damaged-1700000000", "data.plist.last-good"}},
        {"a missing main file",
         std::nullopt,
         "good copy",
         LastGoodFile::Source::LastGood,
         "good copy",
         {"data.plist.last-good"}},
        {"both damaged",
         "torn",
         "",
         LastGoodFile::Source::Nothing,
         "",
         {"data.plist.damaged-1700000000", "data.plist.last-good.damaged-1700000000"}},
        {"a good main file and a damaged copy",
         "good main",
         "torn",
         LastGoodFile::Source::Main,
         "good main",
         {"data.plist", "data.plist.last-good"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case, as files left by an earlier case would appear in the
        // listing.
        testsupport::TempDir dir;
        const std::string file = dir.file("data.plist");
        if (c.main) writeFile(file, *c.main);
        if (c.lastGood) writeFile(file + ".last-good", *c.lastGood);
        // The second argument decides what counts as good; the same check is applied to loaded
        // text and to text about to be saved.
        LastGoodFile kept(file, startsWithGood);
        LastGoodFile::Loaded loaded = kept.load();
        EXPECT_EQ(loaded.source, c.source);
        EXPECT_EQ(loaded.text, c.text);
        EXPECT_EQ(namesIn(dir.path()), c.filesAfter);
        // Writing stays allowed even with both copies damaged, because both were moved aside and a
        // save can no longer destroy them.
        EXPECT_FALSE(kept.isWriteBlocked());
    }
}

TEST_F(LastGoodFileTest, ASaveWritesBothCopiesAndRefusesWhatWouldNotReadBack) {
    LastGoodFile kept(path(), startsWithGood);
    // Neither file exists yet, so this load finds nothing and leaves saving allowed.
    kept.load();
    ASSERT_TRUE(kept.save("good one"));
    EXPECT_EQ(readWholeFile(path()), "good one");
    EXPECT_EQ(readWholeFile(path() + ".last-good"), "good one");

    testsupport::LogCapture log;
    // The text is refused before either file is touched, so both still hold "good one" below.
    EXPECT_FALSE(kept.save("torn"));
    EXPECT_TRUE(log.contains("would not read back"));
    EXPECT_EQ(readWholeFile(path()), "good one");
    EXPECT_EQ(readWholeFile(path() + ".last-good"), "good one");
}

TEST_F(LastGoodFileTest, AMainFileThatCannotBeReadIsNeverReplaced) {
    // A folder where the file should be: it exists and cannot be read as a file.
    fs::create_directories(path());
    writeFile(path() + ".last-good", "good copy");
    LastGoodFile kept(path(), startsWithGood);
    LastGoodFile::Loaded loaded = kept.load();
    EXPECT_EQ(loaded.source, LastGoodFile::Source::LastGood);
    EXPECT_EQ(loaded.text, "good copy");
    // The load still delivers the copy, but what the main path holds could not be read or judged,
    // so saves are blocked rather than risk losing it.
    EXPECT_TRUE(kept.isWriteBlocked());
    // The text itself is good; the block alone refuses it, and the last good copy is not updated
    // either.
    EXPECT_FALSE(kept.save("good new"));
    EXPECT_TRUE(fs::is_directory(path()));
    EXPECT_EQ(readWholeFile(path() + ".last-good"), "good copy");
}

// The same recovery seen through a real user of the class, with its own file format instead of the
// "good" prefix.
TEST_F(LastGoodFileTest, TheSettingsStoreComesBackFromItsLastGoodCopy) {
    {
        // This store is destroyed before its file is damaged, so it cannot write over the damage
        // later.
        engine::SettingsStore store;
        store.open(path());
        store.setIntegerForKey("User_UserCoins", 5000000);
        ASSERT_TRUE(store.flush());
    }
    const std::string whole = readWholeFile(path());
    // Keeps the first half of the bytes, as a write that was cut off would. The last good copy
    // next to it stays whole.
    writeFile(path(), whole.substr(0, whole.size() / 2));
    testsupport::LogCapture log;
    engine::SettingsStore store;
    store.open(path());
    EXPECT_EQ(store.getIntegerForKey("User_UserCoins"), 5000000);
    EXPECT_TRUE(log.contains("loaded the last good copy"));
    // Nothing changed, and still the main file is written whole at the next flush.
    ASSERT_TRUE(store.flush());
    // Byte for byte the same as before the damage, so the recovered settings lost nothing.
    EXPECT_EQ(readWholeFile(path()), whole);
    // The cut text survives under its new name.
    EXPECT_EQ(readWholeFile(path() + ".damaged-1700000000"), whole.substr(0, whole.size() / 2));
}

TEST_F(LastGoodFileTest, ADamagedMainFileThatCannotBeMovedAsideIsNeverReplaced) {
    // A name so long that "<name>.damaged-<time>" is beyond what a folder entry may be,
    // while "<name>.last-good" still fits: the rename aside fails.
    const std::string file = dir_.file(std::string(240, 'd'));
    writeFile(file, "torn");
    writeFile(file + ".last-good", "good copy");
    testsupport::LogCapture log;
    LastGoodFile kept(file, startsWithGood);
    LastGoodFile::Loaded loaded = kept.load();
    EXPECT_EQ(loaded.source, LastGoodFile::Source::LastGood);
    EXPECT_EQ(loaded.text, "good copy");
    EXPECT_TRUE(log.contains("cannot be moved aside"));
    // The damaged text is still in the main file, and a save would overwrite the only trace of it,
    // so writing is blocked.
    EXPECT_TRUE(kept.isWriteBlocked());
    EXPECT_FALSE(kept.save("good new"));
    // Both files are unchanged after the refused save.
    EXPECT_EQ(readWholeFile(file), "torn");
    EXPECT_EQ(readWholeFile(file + ".last-good"), "good copy");
}
