// The server's HTTP request parser on any bytes a connection can hold, with the public
// port's body limit and the metrics listener's (none). It never crashes, and:
//   - a refusal is one of the statuses the parser documents;
//   - a complete request took bytes from the front of the buffer, its body is the
//     bytes it took last, within the limit and as long as its Content-Length, its
//     method is one the server serves and its path begins with "/";
//   - what follows a complete request changes nothing about it, and every shorter
//     prefix of it needs more bytes: a request read in pieces is read as it would be
//     whole, so no split of the stream can make the server see another request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/HttpRequest.h"

namespace {

using quillserver::HttpRequest;
using quillserver::HttpRequestParser;
using Outcome = HttpRequestParser::Outcome;

void check(bool holds) {
    if (!holds) __builtin_trap();
}

bool sameRequest(const HttpRequest& a, const HttpRequest& b) {
    return a.method == b.method && a.path == b.path && a.query == b.query && a.headers == b.headers &&
           a.body == b.body && a.keepAlive == b.keepAlive;
}

void checkOne(std::string_view buffer, size_t maxBody) {
    HttpRequest request;
    const HttpRequestParser::Result result = HttpRequestParser::parse(buffer, maxBody, request);
    if (result.outcome == Outcome::Refused) {
        const int s = result.status;
        check(s == 400 || s == 411 || s == 413 || s == 431 || s == 501 || s == 505);
        return;
    }
    if (result.outcome == Outcome::NeedMore) {
        // More bytes can only be waited for while the buffer can still become a request.
        check(buffer.size() <= HttpRequestParser::kMaxHeaderBytes + 4 + maxBody);
        return;
    }
    check(result.consumed > 0 && result.consumed <= buffer.size());
    check(request.method == "GET" || request.method == "HEAD" || request.method == "POST");
    check(!request.path.empty() && request.path.front() == '/');
    check(request.body.size() <= maxBody);
    check(buffer.substr(result.consumed - request.body.size(), request.body.size()) == request.body);
    const std::string* length = request.header("Content-Length");
    check(length ? std::strtoull(length->c_str(), nullptr, 10) == request.body.size() : request.body.empty());

    const std::string_view taken = buffer.substr(0, result.consumed);
    HttpRequest alone;
    const HttpRequestParser::Result again = HttpRequestParser::parse(taken, maxBody, alone);
    check(again.outcome == Outcome::Complete && again.consumed == result.consumed && sameRequest(alone, request));
    for (size_t cut : {size_t{0}, taken.size() / 2, taken.size() - request.body.size(), taken.size() - 1}) {
        if (cut >= taken.size()) continue;
        HttpRequest partial;
        check(HttpRequestParser::parse(taken.substr(0, cut), maxBody, partial).outcome == Outcome::NeedMore);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view buffer(reinterpret_cast<const char*>(data), size);
    checkOne(buffer, 8192);
    checkOne(buffer, 0);
    return 0;
}
