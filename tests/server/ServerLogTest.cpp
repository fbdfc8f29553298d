// The server's logs: access lines that no request can split or forge, in text and JSON;
// the server's own lines through the same files; and reopening after a rotation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "server/ServerLog.h"
#include "tests/support/TempDir.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;
using quillserver::AccessRecord;
using quillserver::LogFormat;
using quillserver::ServerLog;

// Each element is one physical line without its line break, so a message that broke out of its
// line would show up as an extra element. A missing file gives an empty list, not an error.
std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(AccessLog, AHostileRequestStaysOneLineInBothFormats) {
    // The path holds a quote, a backslash, a line feed, a carriage return and byte 0x01. The space
    // before "end" also ends the hex escape, which would otherwise take in the letter e.
    const std::string path = "/a\"b\\c\n{\"status\":200}\r\x01 end";
    AccessRecord record{1798113600, "10.0.0.7", "GET", path, 404, 10, 0.3};

    const std::string text = record.line(LogFormat::Text);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // The quote, the backslash and the control bytes become \x and two hex digits, so the quote
    // turns into \x22. With the backslash itself written as \x5c, a path that spells out \x22
    // cannot pass for an escaped quote.
    EXPECT_EQ(text,
              "2026-12-24T12:00:00Z 10.0.0.7 \"GET /a\\x22b\\x5cc\\x0a{\\x22status\\x22:200}\\x0d\\x01 end\" "
              "404 10 0.3ms");

    const std::string json = record.line(LogFormat::Json);
    EXPECT_EQ(json.find('\n'), std::string::npos);
    nlohmann::json parsed = nlohmann::json::parse(json);
    EXPECT_EQ(parsed["path"], path) << "the exact bytes come back out of the JSON string";
    EXPECT_EQ(parsed["status"], 404);
    EXPECT_EQ(parsed["bytes"], 10);
    EXPECT_EQ(parsed["log"], "access");
    EXPECT_EQ(parsed["time"], "2026-12-24T12:00:00Z");
    EXPECT_EQ(parsed.size(), 8u) << "no field injected: " << json;

    // Bytes that are no UTF-8 still give a line every JSON reader accepts.
    record.path = "/\xff\xfe\xc3";
    // 0xff and 0xfe occur nowhere in UTF-8, and 0xc3 opens a two-byte sequence that the end of the
    // path cuts short. The parser throws on raw invalid bytes, so this fails if they are copied
    // through.
    EXPECT_NO_THROW(nlohmann::json::parse(record.line(LogFormat::Json))) << record.line(LogFormat::Json);
}

class ServerLogFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed time lets the tests compare the stamp of the server's own lines exactly.
        engine::Clock::setFixed(1798113600);
        fs::create_directories(dir_.path() / "logs");
    }
    // Runs even after a failed ASSERT, so the fixed time does not leak into later tests of the
    // same process.
    void TearDown() override { engine::Clock::setSource({}); }

    fs::path file(const std::string& name) const { return dir_.path() / "logs" / name; }

    testsupport::TempDir dir_;
};

TEST_F(ServerLogFiles, JsonLinesGoToTheirFilesAndFollowARotation) {
    std::string error;
    std::unique_ptr<ServerLog> log =
        ServerLog::open(file("access.log").string(), file("server.log").string(), LogFormat::Json, error);
    ASSERT_TRUE(log) << error;
    log->access("first request");
    engine::log("a line of the server's own, \"quoted\"\nand broken");

    // A rename moves the name and leaves the open file alone, which is how a rotation looks to a
    // running server.
    fs::rename(file("access.log"), file("access.log.1"));
    fs::rename(file("server.log"), file("server.log.1"));
    log->access("second request");  // still the moved file, until reopened
    ASSERT_TRUE(log->reopen());
    log->access("third request");
    engine::log("after the rotation");

    EXPECT_EQ(linesOf(file("access.log.1")), (std::vector<std::string>{"first request", "second request"}));
    EXPECT_EQ(linesOf(file("access.log")), (std::vector<std::string>{"third request"}));
    std::vector<std::string> before = linesOf(file("server.log.1"));
    // The message contained a line break; a single line here shows that it was escaped, and
    // parsing it below gives the break back.
    ASSERT_EQ(before.size(), 1u);
    nlohmann::json own = nlohmann::json::parse(before[0]);
    EXPECT_EQ(own["message"], "a line of the server's own, \"quoted\"\nand broken");
    EXPECT_EQ(own["log"], "server");
    EXPECT_EQ(own["time"], "2026-12-24T12:00:00Z");
    std::vector<std::string> after = linesOf(file("server.log"));
    ASSERT_EQ(after.size(), 2u) << "the reopening is logged, then the next line";
    // Index 0 is the line about the reopening, so the message logged after it is at index 1.
    EXPECT_EQ(nlohmann::json::parse(after[1])["message"], "after the rotation");

    log.reset();
    engine::log("after the log closed");  // back to standard error, not into a closed file
    EXPECT_EQ(linesOf(file("server.log")).size(), 2u);
}

TEST_F(ServerLogFiles, AFileThatCannotBeReopenedKeepsTheOldOne) {
    std::string error;
    std::unique_ptr<ServerLog> log =
        ServerLog::open(file("access.log").string(), file("server.log").string(), LogFormat::Text, error);
    ASSERT_TRUE(log) << error;
    log->access("before");
    // With the folder moved, the old path can be neither opened nor created. Renaming just the
    // files would let reopen succeed with new ones.
    fs::rename(dir_.path() / "logs", dir_.path() / "moved");  // the folder itself is gone
    EXPECT_FALSE(log->reopen());
    log->access("after");
    EXPECT_EQ(linesOf(dir_.path() / "moved" / "access.log"), (std::vector<std::string>{"before", "after"}));
    std::vector<std::string> own = linesOf(dir_.path() / "moved" / "server.log");
    ASSERT_FALSE(own.empty());
    // rfind with position 0 matches at the start of the line or not at all, so this is a prefix
    // test that leaves the rest of the message free.
    EXPECT_EQ(own[0].rfind("2026-12-24T12:00:00Z ServerLog::reopen keeps writing the old file", 0), 0u) << own[0];
}

TEST_F(ServerLogFiles, AnUnopenableFileIsAClearError) {
    std::string error;
    EXPECT_FALSE(ServerLog::open((dir_.path() / "no-such-folder" / "access.log").string(), "", LogFormat::Text, error));
    EXPECT_NE(error.find("no-such-folder/access.log"), std::string::npos) << error;
}

}  // namespace
}  // namespace servertest
