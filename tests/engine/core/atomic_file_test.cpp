/*
 * Checks that replacing a file either puts the whole new content in place or leaves the old
 * content alone, with no temporary left in the directory. Two scoped helpers force failures at
 * different stages: one stops files from being created, the other cuts a write short. Both undo
 * their change on destruction, so the tests hold them in an inner block and look at the result
 * after it closes. Failures are also checked through the captured log.
 */
#include "engine/core/AtomicFile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/engine/core/LogCapture.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A missing file and an empty one both give "", so tests that care about the difference also list
// the directory.
std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order; sorting lets the result be compared with a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// A directory nobody may create files in. Permissions do not stop root, so as root
// the directory is made immutable instead, where the file system allows it.
class UnwritableDirectory {
public:
    explicit UnwritableDirectory(const fs::path& dir) : dir_(dir) {
        if (::geteuid() != 0) {
            ready_ = ::chmod(dir.c_str(), 0555) == 0;
            return;
        }
        // The flags are set through an open descriptor of the directory itself; O_DIRECTORY makes
        // the open fail for anything else.
        int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            // Setting flags replaces the whole set, so the current ones are read first and one bit
            // is added.
            flags |= FS_IMMUTABLE_FL;
            ready_ = immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0) ::close(fd);
    }
    ~UnwritableDirectory() {
        // Also taken when locking failed, which does no harm: the directory just gets mode 0755.
        // The mode it had before is not remembered.
        if (!immutable_) {
            ::chmod(dir_.c_str(), 0755);
            return;
        }
        int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            // The bit has to go before the TempDir is destroyed, since even root cannot delete
            // entries from an immutable directory.
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) ::close(fd);
    }
    // False when neither way of locking worked; a test should then skip, because its writes would
    // succeed.
    bool ready() const { return ready_; }

private:
    fs::path dir_;
    bool ready_ = false;
    bool immutable_ = false;
};

// Lets this process write files of at most `bytes` bytes for a while, so a write
// fails half-way as it would on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process. Ignored, it lets the oversized write return an
        // error that the code under test can handle.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

}  // namespace

TEST(AtomicFile, ReplacesTheContentAndLeavesNothingElse) {
    testsupport::TempDir dir;
    const std::string path = dir.file("data.plist");
    ASSERT_TRUE(engine::replaceFileAtomically(path, "first"));
    ASSERT_TRUE(engine::replaceFileAtomically(path, "second, longer"));
    EXPECT_EQ(readWholeFile(path), "second, longer");
    // Empty content is a valid replacement and must not be taken for a failure.
    ASSERT_TRUE(engine::replaceFileAtomically(path, ""));
    EXPECT_EQ(readWholeFile(path), "");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"data.plist"});
}

TEST(AtomicFile, KeepsThePermissionsOfTheFileItReplaces) {
    testsupport::TempDir dir;
    const std::string path = dir.file("private.plist");
    ASSERT_TRUE(engine::replaceFileAtomically(path, "one"));
    // 0600 differs from the mode a new file gets under a usual umask, so a replacement that
    // ignored the old mode would show.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(engine::replaceFileAtomically(path, "two"));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AtomicFile, AnUnwritableDirectoryKeepsTheOldContent) {
    testsupport::TempDir dir;
    const std::string path = dir.file("data.plist");
    ASSERT_TRUE(engine::replaceFileAtomically(path, "old content"));
    {
        // Declared after dir, so it is unlocked before the directory is removed, even when the
        // skip below returns early.
        UnwritableDirectory locked(dir.path());
        if (!locked.ready()) GTEST_SKIP() << "this file system cannot lock the directory";
        testsupport::LogCapture log;
        EXPECT_FALSE(engine::replaceFileAtomically(path, "new content"));
        EXPECT_TRUE(log.contains("data.plist"));
    }
    EXPECT_EQ(readWholeFile(path), "old content");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"data.plist"});
}

TEST(AtomicFile, AWriteThatFailsHalfWayKeepsTheOldContentAndRemovesTheTemporary) {
    testsupport::TempDir dir;
    const std::string path = dir.file("data.plist");
    ASSERT_TRUE(engine::replaceFileAtomically(path, "old content"));
    {
        FileSizeLimit limit(4096);
        testsupport::LogCapture log;
        // 100000 bytes against a limit of 4096: the write can begin but not finish, so a partly
        // written temporary has to be cleaned up.
        EXPECT_FALSE(engine::replaceFileAtomically(path, std::string(100000, 'x')));
        EXPECT_TRUE(log.contains("write failed"));
    }
    EXPECT_EQ(readWholeFile(path), "old content");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"data.plist"});
}

TEST(AtomicFile, ARenameThatFailsRemovesTheTemporary) {
    testsupport::TempDir dir;
    // A file cannot be renamed over a directory, so the temporary is written in full and only the
    // last step fails.
    fs::create_directories(dir.path() / "taken" / "inside");
    testsupport::LogCapture log;
    EXPECT_FALSE(engine::replaceFileAtomically(dir.file("taken"), "content"));
    EXPECT_TRUE(log.contains("rename failed"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "taken" / "inside"));
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"taken"});
}

TEST(AtomicFile, AMissingDirectoryFails) {
    testsupport::TempDir dir;
    testsupport::LogCapture log;
    EXPECT_FALSE(engine::replaceFileAtomically(dir.file("no/such/dir/data.plist"), "content"));
    // One failure gives exactly one log line, with no further lines from cleaning up.
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(AtomicFile, LeftoverTemporariesOfGoneWritersAreRemoved) {
    testsupport::TempDir dir;
    pid_t gone = ::fork();
    // _exit ends the child at once, without running the test program's exit handlers a second
    // time.
    if (gone == 0) ::_exit(0);
    // Fork returns -1 on failure. After the wait below the child is fully gone; an unreaped child
    // would still count as an existing process.
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);

    const std::string base = "Settings.plist.tmp-";
    // Four files: a temporary of the dead process, one of this running process, one of the dead
    // process for another target, and the target itself. Only the first may be removed, hence the
    // count of 1.
    for (const std::string& name : {base + std::to_string(gone) + "-0", base + std::to_string(::getpid()) + "-7",
                                    "Other.plist.tmp-" + std::to_string(gone) + "-0", std::string("Settings.plist")})
        std::ofstream(dir.file(name)) << "x";

    EXPECT_EQ(engine::removeLeftoverTemporaries(dir.file("Settings.plist")), 1);
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"Other.plist.tmp-" + std::to_string(gone) + "-0", "Settings.plist",
                                        base + std::to_string(::getpid()) + "-7"}));
}
