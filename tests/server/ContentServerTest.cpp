// The content side against a real server on loopback: the slot list, package
// downloads, refused paths, HTTPS and the access log.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>

#include "server/QuillServer.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;

// Starts a QuillServer on a free loopback port over a small content tree in a temporary directory
// and checks its answers from the client side. The fixture writes this template as the tree's
// service.plist, together with two packages, a file outside the tree and a link to it. The server
// replaces @BASE_URL@ when it sends the list, so the cases parse the answer and follow the
// addresses in it. Most cases get their server from start, which also collects the access log; the
// HTTPS case sets up its own because it needs a certificate.
const char* kServiceListTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>Slotlist</key>
	<dict>
		<key>Slot1</key>
		<dict>
			<key>iPhone</key>
			<dict>
				<key>IconURL</key><string>@BASE_URL@/Slot1/icon.zip</string>
				<key>IconMD5</key><string>00000000000000000000000000000001</string>
				<key>URL</key><string>@BASE_URL@/Slot1/slot.zip</string>
				<key>MD5</key><string>00000000000000000000000000000002</string>
			</dict>
		</dict>
		<key>Slot2</key>
		<dict>
			<key>iPhone</key>
			<dict>
				<key>IconURL</key><string>@BASE_URL@/Slot2/icon.zip</string>
				<key>URL</key><string>@BASE_URL@/Slot2/slot.zip</string>
			</dict>
		</dict>
	</dict>
	<key>SlotBaseOrder</key>
	<array><string>1</string><string>2</string></array>
</dict>
</plist>
)";

// The path, version and app that the server answers with the list. A change to any of the three,
// even the case of one letter in the path, gives 404.
const std::string kSlotList = "/meridian/Service.php?zipv=1.2&AppID=com.velcaro.quillreels";

// The same seed gives the same bytes on each run. Each character keeps the low byte of one
// generated number, so zero bytes and line ends occur, as in a real package.
std::string randomBytes(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before the server can read it. Binary mode keeps the bytes as given.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every address under the four package keys of every machine.
std::vector<std::string> packageAddresses(const PlistNode& root) {
    std::vector<std::string> addresses;
    // The list must have a Slotlist; a root without one would be read through null here.
    for (const auto& [machine, entry] : root.find("Slotlist")->entries) {
        const PlistNode* device = entry.find("iPhone");
        // The icon comes before the package, which makes addresses[1] the slot.zip of Slot1 in the
        // first case. The MD5 keys hold no address and are left out.
        for (const char* key : {"IconURL", "URL"}) {
            if (device && device->find(key)) addresses.push_back(device->textOf(key));
        }
    }
    return addresses;
}

// Holds the tree, the expected package bytes and the collected log lines for one case. A case
// keeps its server in a local variable, so the server goes before the members that its log
// callback writes to.
class ContentServer : public ::testing::Test {
protected:
    void SetUp() override {
        tree_ = dir_.path() / "tree";
        writeFile(tree_ / "service.plist", kServiceListTemplate);
        // 3145745 bytes: large enough to go out in many pieces, and odd, so the last piece does
        // not fill a buffer of even size.
        slotPackage_ = randomBytes(3 * 1024 * 1024 + 17, 7);
        writeFile(tree_ / "Slot1" / "slot.zip", slotPackage_);
        writeFile(tree_ / "Slot1" / "icon.zip", randomBytes(2048, 8));
        writeFile(dir_.path() / "secret.txt", "the secret outside the tree");
        // The path of this link has nothing unusual in it; only following the link shows that it
        // leads out of the tree.
        fs::create_symlink(dir_.path() / "secret.txt", tree_ / "Slot1" / "outside.zip");
    }

    // Gives null when the server does not start, so each case asserts the pointer before it asks
    // for the port.
    std::unique_ptr<quillserver::QuillServer> start(const std::string& baseUrl = {}) {
        quillserver::ServerConfig config;
        // Port 0 lets the system choose a free one, which the cases read back with port().
        config.port = 0;
        config.threads = 8;
        config.baseUrl = baseUrl;
        config.content = quillserver::ContentTree::open(tree_.string());
        // Can be called from the server's threads, hence the lock. The line is only a view, so it
        // is copied into the vector.
        config.accessLog = [this](std::string_view line) {
            std::lock_guard lock(logMutex_);
            accessLines_.emplace_back(line);
        };
        // No tournament is passed, which makes this a content-only server: it answers the contest
        // addresses with 503.
        auto server = std::make_unique<quillserver::QuillServer>(std::move(config), nullptr);
        if (!server->start()) return nullptr;
        return server;
    }

    testsupport::TempDir dir_;
    fs::path tree_;
    std::string slotPackage_;
    std::mutex logMutex_;
    std::vector<std::string> accessLines_;
};

TEST_F(ContentServer, TheSlotListNamesEveryPackageUnderTheServersOwnAddress) {
    auto server = start();
    ASSERT_TRUE(server);
    const std::string base = "http://127.0.0.1:" + std::to_string(server->port());
    EXPECT_EQ(server->baseUrl(), base);

    RawAnswer answer = rawGet(server->port(), kSlotList);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body.find("@BASE_URL@"), std::string::npos);
    std::optional<PlistNode> root = parsePlist(answer.body);
    ASSERT_TRUE(root);
    std::vector<std::string> addresses = packageAddresses(*root);
    ASSERT_EQ(addresses.size(), 4u);
    // Searching backwards from position 0 can only match at the very start, so this checks a
    // prefix.
    for (const std::string& address : addresses) EXPECT_EQ(address.rfind(base + "/Slot", 0), 0u) << address;

    // The address the list names is the package itself.
    httplib::Client client("127.0.0.1", server->port());
    // Taking off the base leaves /Slot1/slot.zip, the path to ask this client for.
    auto package = client.Get(addresses[1].substr(base.size()).c_str());
    ASSERT_TRUE(package);
    EXPECT_EQ(package->status, 200);
    // Compared inside EXPECT_TRUE so that a failure does not print three megabytes of bytes.
    EXPECT_TRUE(package->body == slotPackage_) << "the package arrived changed";
}

TEST_F(ContentServer, AGivenBaseAddressIsEscapedIntoTheList) {
    // The & would break the XML if it went in as it is; written escaped, it comes back as & from
    // the parser. The slash at the end must not be doubled before /Slot1.
    auto server = start("https://cdn.example.test/quill?a=1&b=2/");
    ASSERT_TRUE(server);
    RawAnswer answer = rawGet(server->port(), kSlotList);
    ASSERT_EQ(answer.status, 200);
    std::optional<PlistNode> root = parsePlist(answer.body);
    ASSERT_TRUE(root) << "the rendered list must stay well-formed XML";
    for (const std::string& address : packageAddresses(*root)) {
        EXPECT_EQ(address.rfind("https://cdn.example.test/quill?a=1&b=2/Slot", 0), 0u) << address;
    }
}

TEST_F(ContentServer, AnUnknownAppOrVersionAnswers404) {
    auto server = start();
    ASSERT_TRUE(server);
    // In turn: another version, another app, no version, no query at all, the path in lower case,
    // and a package that does not exist.
    for (const char* target : {"/meridian/Service.php?zipv=1.3&AppID=com.velcaro.quillreels",
                               "/meridian/Service.php?zipv=1.2&AppID=com.example.other",
                               "/meridian/Service.php?AppID=com.velcaro.quillreels", "/meridian/Service.php",
                               "/meridian/service.php?zipv=1.2&AppID=com.velcaro.quillreels", "/Slot9/slot.zip"}) {
        EXPECT_EQ(rawGet(server->port(), target).status, 404) << target;
    }
}

TEST_F(ContentServer, PathsOutOfTheTreeAreRefused) {
    auto server = start();
    ASSERT_TRUE(server);
    // The way up is spelled plainly, in percent escapes of either case, half escaped and with
    // backslashes; then come absolute paths and the link. The last one stays inside the tree and
    // is refused all the same for its dot segment.
    for (const char* target : {"/../secret.txt", "/Slot1/../../secret.txt", "/%2e%2e/secret.txt",
                               "/Slot1/%2E%2E%2F%2E%2E%2Fsecret.txt", "/Slot1/..%2f..%2fsecret.txt",
                               "/..%5csecret.txt", "/Slot1/..\\..\\secret.txt", "//secret.txt",
                               "/%2fetc%2fpasswd", "/Slot1/outside.zip", "/.%2e/secret.txt", "/Slot1/./icon.zip"}) {
        RawAnswer answer = rawGet(server->port(), target);
        EXPECT_NE(answer.status, 200) << target;
        // rawGet reports status 0 when no answer came, so a dropped connection does not pass for a
        // refusal.
        EXPECT_NE(answer.status, 0) << target << " got no answer";
        EXPECT_EQ(answer.body.find("secret outside"), std::string::npos) << target;
    }
    // The same icon without the dot is served, so the refusals above come from the paths and not
    // from a server that refuses everything.
    EXPECT_EQ(rawGet(server->port(), "/Slot1/icon.zip").status, 200);
}

TEST_F(ContentServer, RangesAreCutAtTheEndAndOneStartingPastItAnswers416) {
    auto server = start();
    ASSERT_TRUE(server);
    const size_t size = slotPackage_.size();
    struct Case {
        std::string range;
        int status;
        size_t first, length;  // the part of the package sent
    };
    // The package has 3145745 bytes, the last at 3145744. A range from 3145740 to far past the end
    // is cut to 5 bytes, a suffix longer than the file gives all of it as 206, and a start at
    // 3145745 is already outside. 99999999999 does not fit in 32 bits, so the parsing of large
    // numbers is tried too.
    const Case cases[] = {
        {"bytes=0-9", 206, 0, 10},
        {"bytes=100-", 206, 100, size - 100},
        {"bytes=" + std::to_string(size - 5) + "-99999999999", 206, size - 5, 5},
        {"bytes=-20", 206, size - 20, 20},
        {"bytes=-99999999999", 206, 0, size},
        {"bytes=" + std::to_string(size - 1) + "-" + std::to_string(size - 1), 206, size - 1, 1},
        {"bytes=99999999999-", 416, 0, 0},
        {"bytes=" + std::to_string(size) + "-", 416, 0, 0},
        {"bytes=0-0,5-9", 200, 0, size},  // several ranges: the whole file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        RawAnswer answer = rawGet(server->port(), "/Slot1/slot.zip", "Range: " + c.range + "\r\n");
        ASSERT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.header("Content-Length"), std::to_string(answer.body.size()))
            << "the length must match the bytes sent";
        if (c.status == 416) {
            EXPECT_EQ(answer.header("Content-Range"), "bytes */" + std::to_string(size));
            // A 416 carries no part of the package, so there is nothing to compare.
            continue;
        }
        EXPECT_TRUE(answer.body == slotPackage_.substr(c.first, c.length)) << "wrong bytes";
        if (c.status == 206) {
            // The last position is inclusive: a first of 0 and a length of 10 give 0-9.
            EXPECT_EQ(answer.header("Content-Range"), "bytes " + std::to_string(c.first) + "-" +
                                                          std::to_string(c.first + c.length - 1) + "/" +
                                                          std::to_string(size));
        }
    }
    // A range on anything but a package gets the whole answer.
    RawAnswer list = rawGet(server->port(), kSlotList, "Range: bytes=99999999999-\r\n");
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(list.header("Content-Length"), std::to_string(list.body.size()));
}

TEST_F(ContentServer, ServesHttpsWithTheGivenCertificate) {
    auto certificates = testsupport::TestCertificates::make(dir_.str());
    // An empty path means that no certificates were made; stopping here keeps that apart from a
    // fault in the server.
    ASSERT_FALSE(certificates.caFile.empty()) << "openssl could not make test certificates";
    quillserver::ServerConfig config;
    config.port = 0;
    config.threads = 4;
    config.certFile = certificates.certFile;
    config.keyFile = certificates.keyFile;
    config.content = quillserver::ContentTree::open(tree_.string());
    config.accessLog = [](std::string_view) {};
    quillserver::QuillServer server(std::move(config), nullptr);
    ASSERT_TRUE(server.start());
    EXPECT_EQ(server.baseUrl(), "https://127.0.0.1:" + std::to_string(server.port()));

    httplib::SSLClient client("127.0.0.1", server.port());
    // The client trusts only the test authority and checks the server against it, so a server that
    // sent another certificate would fail the request.
    client.set_ca_cert_path(certificates.caFile.c_str());
    client.enable_server_certificate_verification(true);
    auto answer = client.Get(kSlotList.c_str());
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    EXPECT_NE(answer->body.find("https://127.0.0.1:" + std::to_string(server.port()) + "/Slot1/slot.zip"),
              std::string::npos);

    // The key exists and the certificate file does not. The refusal has to come from bind already,
    // before any connection could be taken.
    quillserver::ServerConfig broken;
    broken.port = 0;
    broken.certFile = dir_.file("missing.pem");
    broken.keyFile = certificates.keyFile;
    quillserver::QuillServer refused(std::move(broken), nullptr);
    EXPECT_FALSE(refused.bind()) << "a server without its certificate must not start";
}

// The requests go out one after another, so the lines can be checked by position: four requests,
// four lines, each with the path but not the query.
TEST_F(ContentServer, LogsOneLinePerRequestAndNeverABody) {
    auto server = start();
    ASSERT_TRUE(server);
    rawGet(server->port(), kSlotList);
    rawGet(server->port(), "/Slot1/icon.zip");
    httplib::Client client("127.0.0.1", server->port());
    auto answer = client.Post("/androidslot/contest/getrank.php",
                              "key=71c09f5e2b3d&uniqid=a&openid=a&appid=100001", "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 503) << "a content-only server has no tournament";
    // An escape character in the target could drive the terminal that shows the log, so the
    // request must be logged without it.
    rawGet(server->port(), "/Slot1/\x1b[2Jicon.zip");
    // Stopped before the lines are read, so no request is still waiting to be logged.
    server->stop();

    std::lock_guard lock(logMutex_);
    ASSERT_EQ(accessLines_.size(), 4u);
    EXPECT_NE(accessLines_[0].find("\"GET /meridian/Service.php\" 200"), std::string::npos) << accessLines_[0];
    EXPECT_NE(accessLines_[1].find("\"GET /Slot1/icon.zip\" 200 2048"), std::string::npos) << accessLines_[1];
    EXPECT_NE(accessLines_[2].find("\"POST /androidslot/contest/getrank.php\" 503"), std::string::npos);
    // The key was sent only in the body of the POST, so finding it in a line would mean that a
    // body was logged.
    for (const std::string& line : accessLines_) {
        EXPECT_EQ(line.find("71c09f5e2b3d"), std::string::npos) << "the service key reached the log";
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << "a control character reached the log";
    }
}

}  // namespace
}  // namespace servertest
