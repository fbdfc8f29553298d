/*
 * Exercises the settings store through its public calls: defaults, typed reads of stored text,
 * round trips through the file, recovery from damage, and values set before a directory is known.
 * The fixture fixes the clock and opens a store on a file in a temporary directory. Tests set
 * values, flush, and then read back through a second store on the same path or from the raw bytes,
 * so the flush must come before the reopening. Two tests also change the writable path of the
 * shared FileUtils and put it back at their end.
 */
#include "engine/core/SettingsStore.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Plist.h"
#include "tests/engine/core/LogCapture.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using engine::SettingsStore;

namespace {

// Binary mode keeps the bytes as they are, so contents can be compared exactly. A file that cannot
// be opened gives an empty string.
std::string readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the content is in the file before
// the next line opens a store on it.
void writeFile(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

class SettingsStoreTest : public ::testing::Test {
protected:
    // The fixed second becomes part of the name given to a damaged file, which lets the tests
    // spell that name out.
    SettingsStoreTest() {
        engine::Clock::setFixed(1700000000);
        store_.open(path());
    }
    // The clock is set through static calls, so a fixed time left in place would carry over to
    // later tests in the same process.
    ~SettingsStoreTest() override { engine::Clock::setSource({}); }

    std::string path() const { return dir_.file("Settings.plist"); }
    // A second store knows nothing of what store_ holds in memory, so it shows what really reached
    // the file.
    SettingsStore reopened() const {
        SettingsStore again;
        again.open(path());
        return again;
    }

    // Declared before store_, so the directory exists when the store opens and outlives it on
    // destruction.
    testsupport::TempDir dir_;
    SettingsStore store_;
};

}  // namespace

TEST_F(SettingsStoreTest, MissingKeysReadAsTheirDefaults) {
    EXPECT_EQ(store_.getStringForKey("username"), "");
    EXPECT_EQ(store_.getStringForKey("username", "guest"), "guest");
    EXPECT_EQ(store_.getIntegerForKey("launchCount"), 0);
    EXPECT_EQ(store_.getIntegerForKey("launchCount", -3), -3);
    EXPECT_EQ(store_.getDoubleForKey("lastBonusTime"), 0.0);
    EXPECT_EQ(store_.getDoubleForKey("lastBonusTime", 2.5), 2.5);
    EXPECT_FALSE(store_.getBoolForKey("musicOff"));
    EXPECT_TRUE(store_.getBoolForKey("musicOff", true));
    EXPECT_FALSE(store_.hasKey("musicOff"));
    // Neither opening the store nor reading missing keys creates the file.
    EXPECT_FALSE(fs::exists(path()));
}

TEST_F(SettingsStoreTest, StoredTextIsReadByEveryTypedReader) {
    struct Case { const char* text; int asInt; double asDouble; bool asBool; };
    // Integers drop the fraction (12.7 gives 12) and stop at the int limits (3000000000 gives
    // INT_MAX, while the double keeps 3e9). The word "true" is a set flag but the number 0, and
    // "abc" is 0 and false.
    const Case cases[] = {
        {"12.7", 12, 12.7, true},        {"-4", -4, -4.0, true},
        {"0", 0, 0.0, false},            {"1", 1, 1.0, true},
        {"5", 5, 5.0, true},             {"true", 0, 0.0, true},
        {"false", 0, 0.0, false},        {"abc", 0, 0.0, false},
        {"", 0, 0.0, false},             {"3000000000", INT_MAX, 3e9, true},
        {"-3000000000", INT_MIN, -3e9, true},
    };
    for (const auto& c : cases) {
        store_.setStringForKey("k", c.text);
        // Each default differs from the expected result, so falling back to it fails the test:
        // "abc" must give 0, not 99, because the key exists.
        EXPECT_EQ(store_.getIntegerForKey("k", 99), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ(store_.getDoubleForKey("k", 99.0), c.asDouble) << c.text;
        EXPECT_EQ(store_.getBoolForKey("k", !c.asBool), c.asBool) << c.text;
        EXPECT_EQ(store_.getStringForKey("k", "default"), c.text);
    }
}

TEST_F(SettingsStoreTest, TypedValuesSurviveAFlushAndAReopenExactly) {
    // Fractions with no exact binary form, a tiny negative and both ends of the normal range: the
    // saved text needs enough digits to give back the same double.
    const double doubles[] = {0.1, 1.0 / 3.0, 1700000000.0, -2.5e-300, DBL_MAX, DBL_MIN, 123456789.123456789};
    for (size_t i = 0; i < std::size(doubles); ++i) store_.setDoubleForKey("d" + std::to_string(i), doubles[i]);
    store_.setIntegerForKey("int", INT_MIN);
    store_.setBoolForKey("on", true);
    store_.setBoolForKey("off", false);
    // Outer spaces must not be trimmed, and the markup characters must be escaped on writing and
    // restored on reading.
    store_.setStringForKey("name", "  Ann & <Bob>  ");
    store_.setStringForKey("blank", " ");
    ASSERT_TRUE(store_.flush());

    SettingsStore again = reopened();
    // Compared with EXPECT_EQ, since EXPECT_DOUBLE_EQ would forgive an error in the last digits.
    for (size_t i = 0; i < std::size(doubles); ++i)
        EXPECT_EQ(again.getDoubleForKey("d" + std::to_string(i)), doubles[i]) << doubles[i];
    EXPECT_EQ(again.getIntegerForKey("int"), INT_MIN);
    EXPECT_TRUE(again.getBoolForKey("on"));
    // The default is true, so a lost key would not pass for a stored false.
    EXPECT_FALSE(again.getBoolForKey("off", true));
    EXPECT_EQ(again.getStringForKey("name"), "  Ann & <Bob>  ");
    EXPECT_EQ(again.getStringForKey("blank"), " ");

    // Booleans are the words, numbers decimal text, all in string elements.
    const std::string text = readWholeFile(path());
    EXPECT_NE(text.find("<key>on</key>\n        <string>true</string>"), std::string::npos) << text;
    // A writer that printed seventeen digits for each double would save 0.10000000000000001 and
    // fail here.
    EXPECT_NE(text.find("<string>0.1</string>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<true"), std::string::npos);
}

TEST_F(SettingsStoreTest, RemovedKeysStayRemovedAfterAFlush) {
    store_.setIntegerForKey("a", 1);
    store_.setIntegerForKey("b", 2);
    // This flush puts "a" into the file, so the second one has to take it out again.
    ASSERT_TRUE(store_.flush());
    store_.removeKey("a");
    ASSERT_TRUE(store_.flush());
    SettingsStore again = reopened();
    EXPECT_FALSE(again.hasKey("a"));
    EXPECT_EQ(again.getIntegerForKey("b"), 2);
}

TEST_F(SettingsStoreTest, AnUnchangedStoreDoesNotRewriteItsFile) {
    store_.setIntegerForKey("a", 1);
    ASSERT_TRUE(store_.flush());
    const auto written = fs::last_write_time(path());
    // Moving the file's time back an hour makes a rewrite visible even where file times are
    // coarse. Setting the same value again must not count as a change.
    fs::last_write_time(path(), written - std::chrono::hours(1));
    store_.setIntegerForKey("a", 1);
    ASSERT_TRUE(store_.flush());
    EXPECT_EQ(fs::last_write_time(path()), written - std::chrono::hours(1));
}

TEST_F(SettingsStoreTest, ADamagedFileIsSetAsideAndTheStoreStartsEmpty) {
    struct Case { const char* name; std::string content; };
    // Text that is no plist, no bytes at all, a valid plist cut after 60 characters, and a sound
    // plist whose root is not a dictionary.
    const Case cases[] = {
        {"garbage", "not a property list at all"},
        {"empty", ""},
        {"torn", engine::plist::writeToText(engine::Dictionary::create()).substr(0, 60)},
        {"array root", "<plist version=\"1.0\"><array/></plist>"},
    };
    for (const auto& c : cases) {
        // The clock stands still, so the cases would compete for one set-aside name if they shared
        // a directory.
        testsupport::TempDir dir;
        const fs::path file = dir.file("Settings.plist");
        writeFile(file, c.content);
        testsupport::LogCapture log;
        SettingsStore store;
        store.open(file.string());

        EXPECT_FALSE(store.hasKey("anything")) << c.name;
        const fs::path aside = file.string() + ".damaged-1700000000";
        EXPECT_EQ(readWholeFile(aside), c.content) << c.name;
        // The damaged file is moved, not copied, which leaves its old path free for the next save.
        EXPECT_FALSE(fs::exists(file)) << c.name;
        EXPECT_TRUE(log.contains("damaged")) << c.name;

        store.setIntegerForKey("fresh", 1);
        ASSERT_TRUE(store.flush()) << c.name;
        EXPECT_EQ(readWholeFile(aside), c.content) << c.name;
    }
}

// With the clock fixed, both openings want the same name; the second gets "-1" added and the first
// copy survives.
TEST_F(SettingsStoreTest, ASecondDamageInTheSameSecondDoesNotReplaceTheFirst) {
    writeFile(path(), "first damage");
    store_.open(path());
    writeFile(path(), "second damage");
    store_.open(path());
    EXPECT_EQ(readWholeFile(path() + ".damaged-1700000000"), "first damage");
    EXPECT_EQ(readWholeFile(path() + ".damaged-1700000000-1"), "second damage");
}

// Integer, real and boolean elements must read like the strings the store itself writes: 5 is also
// a set flag.
TEST_F(SettingsStoreTest, ASettingsFileFromAnotherToolIsReadAsText) {
    writeFile(path(), "<plist version=\"1.0\"><dict><key>launchCount</key><integer>5</integer>"
                      "<key>musicOff</key><true/><key>lastBonusTime</key><real>1699999999</real></dict></plist>");
    store_.open(path());
    EXPECT_EQ(store_.getIntegerForKey("launchCount"), 5);
    EXPECT_TRUE(store_.getBoolForKey("launchCount"));
    EXPECT_TRUE(store_.getBoolForKey("musicOff"));
    EXPECT_EQ(static_cast<long long>(store_.getDoubleForKey("lastBonusTime")), 1699999999LL);
}

TEST_F(SettingsStoreTest, WithoutADirectoryValuesWaitInMemoryThenJoinTheFile) {
    engine::FileUtils& files = engine::FileUtils::shared();
    const std::string savedWritable = files.getWritablePath();
    {
        SettingsStore onDisk = reopened();
        onDisk.setStringForKey("username", "from disk");
        onDisk.setIntegerForKey("both", 1);
        ASSERT_TRUE(onDisk.flush());
    }
    // With no writable directory a flush reports failure but keeps the value in memory.
    files.setWritablePath("");
    SettingsStore early;
    testsupport::LogCapture log;
    early.setIntegerForKey("both", 2);
    EXPECT_FALSE(early.flush());
    EXPECT_EQ(early.getIntegerForKey("both"), 2);

    // Once a directory is known, the next read brings in the file. Keys found just there appear
    // ("username"), while a value set earlier in memory beats the one on disk: "both" is 2, not 1,
    // and the flush saves that.
    files.setWritablePath(dir_.path().string());
    EXPECT_EQ(early.getStringForKey("username"), "from disk");
    EXPECT_EQ(early.getIntegerForKey("both"), 2);
    EXPECT_EQ(early.filePath(), path());
    ASSERT_TRUE(early.flush());
    EXPECT_EQ(reopened().getIntegerForKey("both"), 2);
    files.setWritablePath(savedWritable);
}

TEST(SettingsStoreShared, OpensTheSettingsFileInTheWritableDirectory) {
    testsupport::TempDir dir;
    engine::FileUtils& files = engine::FileUtils::shared();
    const std::string savedWritable = files.getWritablePath();
    files.setWritablePath(dir.path().string());
    SettingsStore& shared = SettingsStore::shared();
    // The path is a plain joining of strings, so dir.str() must end in a separator.
    EXPECT_EQ(shared.filePath(), dir.str() + "Settings.plist");
    shared.setBoolForKey("launchedBefore", true);
    EXPECT_TRUE(shared.flush());
    EXPECT_TRUE(fs::exists(dir.file("Settings.plist")));
    EXPECT_EQ(&SettingsStore::shared(), &shared);
    files.setWritablePath(savedWritable);
}
