// The HTTP request parser on the requests a connection can hold: what it takes, what it
// waits for and what it refuses, with which status.
#include <gtest/gtest.h>

#include <string>

#include "server/HttpRequest.h"

namespace servertest {
namespace {

using quillserver::HttpRequest;
using quillserver::HttpRequestParser;
using Outcome = HttpRequestParser::Outcome;

// Feeds whole and partial requests to the parser as strings, without a socket. A buffer gives one
// of three outcomes: Refused with the status to answer, NeedMore while the request is unfinished,
// or Complete with the number of bytes used, so that the connection can go on with what follows.
// The limit on the body is deliberately small here, so a length one above it is easy to write
// down.
constexpr size_t kMaxBody = 8192;

// Each call reads the buffer from its start, so a caller has to drop the consumed bytes before it
// asks for the next request.
HttpRequestParser::Result parse(const std::string& buffer, HttpRequest& request) {
    return HttpRequestParser::parse(buffer, kMaxBody, request);
}

TEST(HttpRequestParser, RefusesWhatItCannotServeWithItsStatus) {
    // Carriage returns without a line feed never end the header line, so only the size limit can
    // stop this request.
    const std::string flood(HttpRequestParser::kMaxHeaderBytes + 2, '\r');
    // Blank lines before a request are skipped, so without a limit a client could send them for
    // ever and the parser would go on waiting.
    std::string blankLines;
    while (blankLines.size() <= HttpRequestParser::kMaxHeaderBytes) blankLines += "\r\n";
    // Each request has one fault, and the status tells which rule caught it. The length of 8193 is
    // one above kMaxBody and comes without any body, so it must be refused from the header alone.
    struct Case {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"no version", "GET /\r\n\r\n", 400},
        {"a path not from the root", "GET slot.zip HTTP/1.1\r\n\r\n", 400},
        {"a broken escape in the path", "GET /a%4 HTTP/1.1\r\n\r\n", 400},
        {"a bare line feed in the target", "GET /a\nb HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"a tab in the target", "GET /a\tb HTTP/1.1\r\n\r\n", 400},
        {"two spaces in the request line", "GET  / HTTP/1.1\r\n\r\n", 400},
        {"a header without a colon", "GET / HTTP/1.1\r\nHost x\r\n\r\n", 400},
        {"a folded header", "GET / HTTP/1.1\r\nHost: x\r\n  y\r\n\r\n", 400},
        {"a space before the colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", 400},
        {"a bare line feed in a value", "GET / HTTP/1.1\r\nHost: x\ny: z\r\n\r\n", 400},
        {"two different lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
        {"a length that is no number", "POST / HTTP/1.1\r\nContent-Length: 1, 1\r\n\r\na", 400},
        {"a chunked body", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 411},
        {"a body over the limit, before it is read", "POST / HTTP/1.1\r\nContent-Length: 8193\r\n\r\n", 413},
        {"headers that never end", "GET / HTTP/1.1\r\nX: " + flood, 431},
        {"blank lines without end", blankLines, 431},
        {"an unknown method", "DELETE / HTTP/1.1\r\n\r\n", 501},
        {"another HTTP version", "GET / HTTP/2.0\r\n\r\n", 505},
    };
    for (const Case& c : cases) {
        HttpRequest request;
        const HttpRequestParser::Result result = parse(c.request, request);
        EXPECT_EQ(result.outcome, Outcome::Refused) << c.what;
        EXPECT_EQ(result.status, c.status) << c.what;
    }
}

TEST(HttpRequestParser, ReadsARequestAndLeavesTheNextInTheBuffer) {
    // Begins with a blank line, which is skipped but still counts as consumed; otherwise the
    // second request would be read from the wrong place.
    const std::string first =
        "\r\nPOST /androidslot/contest/getrank.php?x=%41+b&empty HTTP/1.1\r\n"
        "Host: 127.0.0.1\r\nX-Forwarded-For: 203.0.113.9\r\nx-forwarded-for:  10.0.0.1 \r\n"
        "Content-Length: 5\r\n\r\nhello";
    const std::string second = "GET /a%2e%2e/b HTTP/1.0\r\n\r\n";
    HttpRequest request;
    HttpRequestParser::Result result = parse(first + second, request);
    ASSERT_EQ(result.outcome, Outcome::Complete);
    EXPECT_EQ(result.consumed, first.size());
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/androidslot/contest/getrank.php");
    // In the query %41 is A and a plus sign is a space, so %41+b reads as "A b".
    EXPECT_EQ(request.queryValue("x"), "A b");
    EXPECT_EQ(request.body, "hello");
    EXPECT_TRUE(request.keepAlive);
    // Header names match in any case, and the values are trimmed and joined in the order they
    // came.
    EXPECT_EQ(request.joinedHeader("X-Forwarded-For"), "203.0.113.9, 10.0.0.1");

    // Uses the same request object again, so the keepAlive left true by the first request has to
    // be overwritten.
    result = parse(second, request);
    ASSERT_EQ(result.outcome, Outcome::Complete);
    EXPECT_EQ(request.path, "/a../b") << "decoded, for the content tree to refuse";
    EXPECT_FALSE(request.keepAlive) << "HTTP/1.0 closes unless asked";
}

TEST(HttpRequestParser, EveryPrefixOfARequestWaitsForMore) {
    const std::string whole =
        "POST /androidslot/contest/register.php HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\nkey=";
    // Stops one byte short of the whole, which would be Complete.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        HttpRequest request;
        const HttpRequestParser::Result result = parse(whole.substr(0, cut), request);
        EXPECT_EQ(result.outcome, Outcome::NeedMore) << cut << " bytes";
        // The body is the four bytes of "key=", so at this cut the headers have just ended. One
        // byte earlier they are unfinished; one byte later the client is already sending the body
        // and no longer waits to be told.
        const bool headersRead = cut == whole.size() - 4;
        EXPECT_EQ(result.expectsContinue, headersRead) << "100 Continue only before any of the body, at " << cut;
    }
}

}  // namespace
}  // namespace servertest
