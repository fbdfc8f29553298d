#pragma once
// One HTTP/1.x request as the server's handlers see it, and its parser.
//
// The parser reads from the front of a buffer and either finds a whole request
// (request line, headers, and a body of Content-Length bytes), needs more bytes, or
// refuses the request with a status: 400 for anything malformed, 413 for a body over
// the limit (before it is read), 431 for headers over theirs (blank lines before a
// request count against it), 411 for a chunked body (the game's clients always send a
// length), 501 for an unknown method and 505 for another HTTP version. A target with a
// control character (a bare line feed, a tab) is malformed: a proxy in front could read
// the request apart differently. The path is percent-decoded (a "%2e%2e" step is a ".."
// step to whoever checks the path); the query's values are form-decoded.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillserver {

struct HttpRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> query;
    // Header names as sent; find them with header().
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool keepAlive = true;
    // Filled in by the server: the peer's address.
    std::string remoteAddress;

    // The first header of that name (any case), or nullptr.
    const std::string* header(std::string_view name) const;
    // Every header of that name, in order, joined with ", ".
    std::string joinedHeader(std::string_view name) const;
    // The query value of `name`, or "".
    std::string queryValue(std::string_view name) const;
};

class HttpRequestParser {
public:
    static constexpr size_t kMaxHeaderBytes = 16 * 1024;

    enum class Outcome { Complete, NeedMore, Refused };
    struct Result {
        Outcome outcome = Outcome::NeedMore;
        // Complete: the bytes the request took from the front of the buffer.
        size_t consumed = 0;
        // Refused: the status to answer (the connection is closed after it).
        int status = 0;
        // NeedMore: the headers are read and ask for "100 Continue" before the body.
        bool expectsContinue = false;
    };

    // Looks for one request at the front of `buffer`; fills `request` when complete.
    static Result parse(std::string_view buffer, size_t maxBodyBytes, HttpRequest& request);
};

// Percent-decoding; '+' is a space only when `plusIsSpace`. Nothing for a broken escape.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);

}  // namespace quillserver
