/*
 * Parses HTTP/1 requests from a buffer that may hold part of one, or more than one. parse keeps no
 * state between calls: while bytes are missing it returns a waiting result, and the caller tries
 * again from the start of the buffer with more data. Refusals carry the status to answer with. The
 * request is filled only on completion, and consumed tells how many bytes to drop before the next
 * one. The header and query lookups work on the parsed lists.
 */
#include "server/HttpRequest.h"

#include <algorithm>
#include <cctype>

namespace quillserver {
namespace {

// Header names compare without regard to case. The casts matter because tolower is undefined for
// negative char values.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A token of RFC 9110 (header names, methods).
bool isToken(std::string_view text) {
    if (text.empty()) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
}

bool parseLength(std::string_view text, size_t& out) {
    // Eighteen digits stay below the limit of a 64-bit size_t, so the sum below cannot overflow
    // there. Signs, spaces and an empty value are refused.
    if (text.empty() || text.size() > 18) return false;
    size_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<size_t>(c - '0');
    }
    out = value;
    return true;
}

HttpRequestParser::Result refused(int status) {
    HttpRequestParser::Result result;
    result.outcome = HttpRequestParser::Outcome::Refused;
    result.status = status;
    return result;
}

}  // namespace

// Strict decoding: a "%" without two hex digits after it fails the whole text. "%41" gives 4 * 16
// + 1 = 65, the letter A, while "%4" is refused. A "+" becomes a space in queries and forms but
// stays as it is in paths. "%00" is decoded to a NUL byte, so callers must expect one in the
// result.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The first header of that name wins; the pointer is good only while the header list stays
// unchanged.
const std::string* HttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) return &value;
    }
    return nullptr;
}

// Repeated headers become one list in order of arrival: values "a" and "b" give "a, b". An absent
// header gives an empty string.
std::string HttpRequest::joinedHeader(std::string_view name) const {
    std::string joined;
    for (const auto& [key, value] : headers) {
        if (!sameName(key, name)) continue;
        if (!joined.empty()) joined += ", ";
        joined += value;
    }
    return joined;
}

// Names are matched with case here, and the first match wins. A missing name and an empty value
// look the same to the caller.
std::string HttpRequest::queryValue(std::string_view name) const {
    for (const auto& [key, value] : query) {
        if (key == name) return value;
    }
    return {};
}

HttpRequestParser::Result HttpRequestParser::parse(std::string_view buffer, size_t maxBodyBytes, HttpRequest& request) {
    // Blank lines before a request are allowed (a client's stray CRLF after a body); they
    // count against the headers' limit, so a stream of them is refused like any other
    // head that never ends.
    size_t start = 0;
    while (start + 1 < buffer.size() && buffer[start] == '\r' && buffer[start + 1] == '\n') start += 2;
    size_t headerEnd = buffer.find("\r\n\r\n", start);
    if (headerEnd == std::string_view::npos) {
        // Without this limit a head that never ends would grow the buffer with every read.
        if (buffer.size() > kMaxHeaderBytes) return refused(431);
        return {};
    }
    if (headerEnd > kMaxHeaderBytes) return refused(431);
    std::string_view head = buffer.substr(start, headerEnd - start);

    size_t lineEnd = head.find("\r\n");
    std::string_view requestLine = head.substr(0, lineEnd);
    size_t firstSpace = requestLine.find(' ');
    size_t lastSpace = requestLine.rfind(' ');
    // The line needs two different spaces. Splitting at the first and the last leaves extra ones
    // in the target, where the control check refuses them: "GET /a b HTTP/1.1" has the target "/a
    // b" and gets 400.
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace) return refused(400);
    std::string_view method = requestLine.substr(0, firstSpace);
    std::string_view target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    std::string_view version = requestLine.substr(lastSpace + 1);
    // A control character in the target (a bare line feed among them) is where a proxy
    // and this server could read different requests.
    const bool targetHasControls = std::any_of(target.begin(), target.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
    if (!isToken(method) || target.empty() || targetHasControls) return refused(400);
    // rfind from position 0 tests for a prefix: "HTTP/2.0" is an unsupported version and gets 505,
    // other words get 400.
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return refused(version.rfind("HTTP/", 0) == 0 ? 505 : 400);
    if (method != "GET" && method != "HEAD" && method != "POST") return refused(501);

    HttpRequest parsed;
    parsed.method = std::string(method);
    // The path is cut at the raw "?" before decoding, so an encoded "%3F" stays part of the path.
    std::string_view rawPath = target.substr(0, target.find('?'));
    if (rawPath.empty() || rawPath.front() != '/') return refused(400);
    std::optional<std::string> path = percentDecode(rawPath, false);
    if (!path) return refused(400);
    parsed.path = std::move(*path);
    if (size_t mark = target.find('?'); mark != std::string_view::npos) {
        std::string_view rest = target.substr(mark + 1);
        while (!rest.empty()) {
            size_t amp = rest.find('&');
            std::string_view pair = rest.substr(0, amp);
            size_t eq = pair.find('=');
            // A pair without "=" is a key with an empty value. Pairs with an empty key, such as
            // the gap in "a=1&&b=2", are dropped, but a bad escape refuses the request.
            std::optional<std::string> key = percentDecode(pair.substr(0, eq), true);
            std::optional<std::string> value =
                eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1), true);
            if (!key || !value) return refused(400);
            if (!key->empty()) parsed.query.emplace_back(std::move(*key), std::move(*value));
            if (amp == std::string_view::npos) break;
            rest = rest.substr(amp + 1);
        }
    }

    std::string_view lines = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
    while (!lines.empty()) {
        size_t end = lines.find("\r\n");
        std::string_view line = lines.substr(0, end);
        lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 2);
        size_t colon = line.find(':');
        // No folded lines, no space before the colon: what a proxy would read apart.
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) return refused(400);
        std::string_view value = trimmed(line.substr(colon + 1));
        if (std::any_of(value.begin(), value.end(), [](char c) { return c == '\0' || c == '\r' || c == '\n'; })) {
            return refused(400);
        }
        parsed.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }

    // Bodies are measured by Content-Length alone, so a transfer coding is answered with 411,
    // length required.
    if (parsed.header("Transfer-Encoding")) return refused(411);
    size_t length = 0;
    int lengths = 0;
    for (const auto& [key, value] : parsed.headers) {
        if (!sameName(key, "Content-Length")) continue;
        size_t each = 0;
        // Repeated lengths pass only when their values agree, since two different ones would leave
        // the end of the body open to dispute. With no such header the length stays 0.
        if (!parseLength(value, each) || (lengths > 0 && each != length)) return refused(400);
        length = each;
        ++lengths;
    }
    // The announced length is checked before any waiting, so an oversized body is refused without
    // being received.
    if (length > maxBodyBytes) return refused(413);

    const std::string* connection = parsed.header("Connection");
    // Only the header's letters are lowered, so `word` must be given in lower case.
    auto says = [&](std::string_view word) {
        return connection && connection->size() >= word.size() &&
               std::search(connection->begin(), connection->end(), word.begin(), word.end(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == y;
               }) != connection->end();
    };
    // HTTP/1.1 connections stay open unless told to close; HTTP/1.0 ones close unless asked to
    // stay.
    parsed.keepAlive = version == "HTTP/1.1" ? !says("close") : says("keep-alive");

    const size_t bodyStart = headerEnd + 4;
    // The blank line was found in the buffer, so bodyStart is at most its size and the subtraction
    // cannot wrap.
    if (buffer.size() - bodyStart < length) {
        Result waiting;
        const std::string* expect = parsed.header("Expect");
        // The client waits for a go-ahead only while it has sent none of the body; once a body
        // byte is here the flag stays off.
        waiting.expectsContinue = expect && sameName(*expect, "100-continue") && buffer.size() == bodyStart;
        return waiting;
    }
    parsed.body = std::string(buffer.substr(bodyStart, length));
    request = std::move(parsed);
    Result complete;
    complete.outcome = Outcome::Complete;
    // bodyStart counts from the start of the buffer, so skipped blank lines are consumed too. With
    // a head ending at 40 and a 10-byte body, 40 + 4 + 10 = 54 bytes go, and what follows is the
    // next request.
    complete.consumed = bodyStart + length;
    return complete;
}

}  // namespace quillserver
