/*
 * Checks how names are turned into paths, and how files and directories are tested, read, created
 * and removed. All tests work on the one shared FileUtils object, so the fixture saves its root,
 * search paths and writable path, points it at a temporary tree, and restores them afterwards.
 * Tests write files under that tree and then ask for them by relative name or by full path.
 * Failures are judged by the return value and by the number of captured log lines.
 */
#include "engine/core/FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/core/LogCapture.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using engine::FileUtils;

namespace {

void writeFile(const fs::path& path, const std::string& content) {
    // Creates the parent folders too, so tests can name nested files directly. The stream is a
    // temporary that closes at the end of the next statement, so the content is on disk before
    // anything reads it.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Points the shared file utilities at a fresh resource tree and puts back what
// was there before.
class FileUtilsTest : public ::testing::Test {
protected:
    FileUtilsTest()
        : files_(FileUtils::shared()),
          savedRoot_(files_.getResourceRoot()),
          savedSearch_(files_.getSearchPaths()),
          savedWritable_(files_.getWritablePath()) {
        // The root is one level below the temporary directory, which leaves room for files that
        // exist but lie outside the resources.
        root_ = dir_.path() / "resources";
        fs::create_directories(root_);
        files_.setResourceRoot(root_.string());
        files_.setSearchPaths({"iPhone"});
    }
    ~FileUtilsTest() override {
        files_.setResourceRoot(savedRoot_);
        files_.setSearchPaths(savedSearch_);
        files_.setWritablePath(savedWritable_);
    }

    // Member order matters: files_ is bound before the saved values are read from it, and dir_ is
    // destroyed last, after the old settings are back.
    testsupport::TempDir dir_;
    fs::path root_;
    FileUtils& files_;

private:
    std::string savedRoot_;
    std::vector<std::string> savedSearch_;
    std::string savedWritable_;
};

}  // namespace

TEST_F(FileUtilsTest, ResolvesThroughTheSearchPathsInOrderThenTheRoot) {
    // The same name in two search directories, so the answer depends on their order alone.
    writeFile(root_ / "hd" / "both.png", "hd");
    writeFile(root_ / "iPhone" / "both.png", "iphone");
    writeFile(root_ / "iPhone" / "sheet" / "nested.plist", "nested");
    writeFile(root_ / "rootonly.txt", "root");
    files_.setSearchPaths({"hd", "iPhone"});

    struct Case { std::string name; std::string expected; };
    // In turn: first search path wins, second path is used when the first has no match, the root
    // comes last, an unknown name comes back unchanged, and so does an absolute path.
    const Case cases[] = {
        {"both.png", (root_ / "hd" / "both.png").string()},
        {"sheet/nested.plist", (root_ / "iPhone" / "sheet" / "nested.plist").string()},
        {"rootonly.txt", (root_ / "rootonly.txt").string()},
        {"missing.png", "missing.png"},
        {"/an/absolute/path.png", "/an/absolute/path.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(files_.fullPathForFilename(c.name), c.expected) << c.name;

    // With the order swapped the same name must give the other file, so an earlier answer may not
    // be reused after the paths change.
    files_.setSearchPaths({"iPhone", "hd"});
    EXPECT_EQ(files_.fullPathForFilename("both.png"), (root_ / "iPhone" / "both.png").string());
}

TEST_F(FileUtilsTest, ANameThatClimbsOutOfTheResourcesIsNeverResolved) {
    // This file really exists outside the root, so a failed lookup below cannot be explained by a
    // missing file.
    writeFile(dir_.path() / "secret.txt", "outside");
    writeFile(root_ / "iPhone" / "inside.txt", "inside");
    // From the root, "../secret.txt" reaches the outside file; from the iPhone search path it
    // takes "../../secret.txt". The third name goes down one level and up two, so it also ends
    // above the root.
    for (const std::string name : {"../secret.txt", "../../secret.txt", "iPhone/../../secret.txt", ".."}) {
        testsupport::LogCapture log;
        EXPECT_EQ(files_.fullPathForFilename(name), name);
        // Counted before the two calls below, so that any lines they log are not included.
        EXPECT_EQ(log.lines().size(), 1u) << name;
        EXPECT_FALSE(files_.isFileExist(name)) << name;
        EXPECT_FALSE(files_.readFile(name).has_value()) << name;
    }
    // Dots that are part of a name are fine.
    writeFile(root_ / "iPhone" / "..hidden..png", "dots");
    // Only a whole path component of ".." climbs; two dots inside a longer name must not be
    // refused.
    EXPECT_EQ(files_.fullPathForFilename("..hidden..png"), (root_ / "iPhone" / "..hidden..png").string());
}

TEST_F(FileUtilsTest, ExistenceChecksTellFilesFromDirectories) {
    writeFile(root_ / "iPhone" / "Slot1" / "slotinfo.plist", "x");
    // Each check must be true for its own kind only, for relative names as well as absolute paths.
    EXPECT_TRUE(files_.isFileExist("Slot1/slotinfo.plist"));
    EXPECT_FALSE(files_.isDirectoryExist("Slot1/slotinfo.plist"));
    EXPECT_TRUE(files_.isDirectoryExist("Slot1"));
    EXPECT_FALSE(files_.isFileExist("Slot1"));
    EXPECT_TRUE(files_.isFileExist((root_ / "iPhone" / "Slot1" / "slotinfo.plist").string()));
    EXPECT_TRUE(files_.isDirectoryExist(root_.string()));
    EXPECT_FALSE(files_.isFileExist(""));
    EXPECT_FALSE(files_.isFileExist((root_ / "nothing").string()));
}

TEST_F(FileUtilsTest, ReadsWholeFilesByNameOrPath) {
    std::string binary(200000, '\0');
    // 7 and 256 have no common factor, so each run of 256 bytes holds every byte value once,
    // including zero and line ends. Text-mode reading or stopping at a zero byte would show.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7 % 256);
    writeFile(root_ / "iPhone" / "blob.bin", binary);
    writeFile(root_ / "iPhone" / "empty.txt", "");

    EXPECT_EQ(files_.readFile("blob.bin"), binary);
    EXPECT_EQ(files_.readFile((root_ / "iPhone" / "blob.bin").string()), binary);
    // An empty file gives an empty string, not the missing value that marks a failed read.
    EXPECT_EQ(files_.readFile("empty.txt"), std::string());

    // Starts after the successful reads, so only the three failures below are counted: a missing
    // name, a missing path and a directory.
    testsupport::LogCapture log;
    EXPECT_FALSE(files_.readFile("absent.txt").has_value());
    EXPECT_FALSE(files_.readFile((dir_.path() / "absent.txt").string()).has_value());
    EXPECT_FALSE(files_.readFile(root_.string()).has_value());
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(FileUtilsTest, TheWritablePathEndsInASlashIsAbsoluteAndIsCreated) {
    const fs::path target = dir_.path() / "data" / "nested";
    files_.setWritablePath(target.string());
    EXPECT_EQ(files_.getWritablePath(), target.string() + "/");
    EXPECT_TRUE(fs::is_directory(target));
    // A slash that is already there must not be doubled.
    files_.setWritablePath(target.string() + "/");
    EXPECT_EQ(files_.getWritablePath(), target.string() + "/");

    const fs::path previous = fs::current_path();
    // A relative path is resolved against the current directory when it is set. That directory
    // belongs to the whole process, so it is put back before the checks.
    fs::current_path(dir_.path());
    files_.setWritablePath("relative/dir");
    fs::current_path(previous);
    EXPECT_EQ(files_.getWritablePath(), (dir_.path() / "relative" / "dir").string() + "/");
    EXPECT_TRUE(fs::is_directory(dir_.path() / "relative" / "dir"));

    // Empty stays empty; adding the slash here would turn it into the file system root.
    files_.setWritablePath("");
    EXPECT_EQ(files_.getWritablePath(), "");
}

TEST_F(FileUtilsTest, CreatesDirectoriesWithTheirParentsAndRemovesFiles) {
    const std::string deep = (dir_.path() / "a" / "b" / "c").string();
    EXPECT_TRUE(files_.createDirectory(deep));
    // A directory that already exists counts as success.
    EXPECT_TRUE(files_.createDirectory(deep));
    EXPECT_TRUE(fs::is_directory(deep));

    writeFile(dir_.path() / "file", "x");
    testsupport::LogCapture log;
    EXPECT_FALSE(files_.createDirectory((dir_.path() / "file").string()));
    // Here a plain file stands where a parent directory is needed, so creating the missing part
    // fails as well.
    EXPECT_FALSE(files_.createDirectory((dir_.path() / "file" / "below").string()));
    EXPECT_TRUE(files_.removeFile((dir_.path() / "file").string()));
    EXPECT_FALSE(fs::exists(dir_.path() / "file"));
    EXPECT_FALSE(files_.removeFile((dir_.path() / "file").string()));
    // One line for each failed call: the two directories and the second removal.
    EXPECT_EQ(log.lines().size(), 3u);
}
