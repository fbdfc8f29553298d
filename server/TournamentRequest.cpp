/*
 * Turns a form body into a TournamentRequest or tells why it was refused. The checks go from
 * general to specific: the key, the device, the signature fields for calls other than Register,
 * and the score fields for ReportScore. parse fills a local request and hands it over at the end,
 * so a refused body leaves the caller's object as it was.
 */
#include "server/TournamentRequest.h"

#include <openssl/crypto.h>

#include <cctype>
#include <optional>

#include "server/FormBody.h"
#include "server/RequestSignature.h"

namespace quillserver {
namespace text {

// Decodes one code point a turn: the lead byte gives the length and the top bits, each
// continuation byte six more. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9. An empty text passes, so a
// caller that needs content checks for it itself.
bool isPrintableUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        uint32_t code = 0;
        size_t length = 0;
        if (byte < 0x80) {
            code = byte;
            length = 1;
        } else if ((byte & 0xE0) == 0xC0) {
            code = byte & 0x1F;
            length = 2;
        } else if ((byte & 0xF0) == 0xE0) {
            code = byte & 0x0F;
            length = 3;
        } else if ((byte & 0xF8) == 0xF0) {
            code = byte & 0x07;
            length = 4;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its absent bytes would be
        // read.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by length: two bytes must encode at least 0x80, so C0 AF, which would decode to
        // 0x2F (a second spelling of the slash), is refused.
        static constexpr uint32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallestOfLength[length]) return false;  // overlong form
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;
        if (code == 0xFFFE || code == 0xFFFF) return false;
        i += length;
    }
    return true;
}

// Fifteen digits stay far below the int64_t limit, so the sum cannot overflow. Signs and spaces
// are refused, leading zeros are accepted, and out is written only on success.
bool parseCoins(std::string_view digits, int64_t& out) {
    if (digits.empty() || digits.size() > 15) return false;
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

}  // namespace text

namespace {

bool isDeviceId(const std::string* value) {
    return value && !value->empty() && value->size() <= text::kMaxDeviceIdBytes && text::isPrintableUtf8(*value);
}

// CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must be known equal
// first.
bool keyMatches(const std::string& given, std::string_view expected) {
    return given.size() == expected.size() && CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

// Both bounds are inclusive and either letter case passes. The cast matters: isxdigit is undefined
// for a negative char other than EOF.
bool isHexOfLength(const std::string& value, size_t low, size_t high) {
    if (value.size() < low || value.size() > high) return false;
    for (char c : value) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// ts, nonce and sig, the signature the body's last field. Ten digits of seconds
// reach the year 2286; twelve leave room and keep the arithmetic small.
bool readSignature(const FormBody& form, std::string_view body, TournamentRequest& request) {
    const std::string* sig = form.find("sig");
    // A body without sig is an unsigned request, not a malformed one: isSigned stays false and the
    // caller decides whether to take it.
    if (!sig) return true;
    std::optional<RequestSignature::Parts> parts = RequestSignature::split(body);
    const std::string* ts = form.find("ts");
    const std::string* nonce = form.find("nonce");
    // split works on the raw body, find on the parsed fields. Both must give the same sig, or the
    // signature verified later would not be the one the form names.
    if (!parts || parts->signature != *sig || !ts || !nonce) return false;
    if (ts->empty() || ts->size() > 12 || !isHexOfLength(*nonce, text::kMinNonceDigits, text::kMaxNonceDigits)) {
        return false;
    }
    int64_t seconds = 0;
    for (char c : *ts) {
        if (c < '0' || c > '9') return false;
        seconds = seconds * 10 + (c - '0');
    }
    request.isSigned = true;
    request.ts = seconds;
    request.nonce = *nonce;
    request.signedPart = parts->signedPart;
    request.signature = parts->signature;
    return true;
}

}  // namespace

RequestVerdict TournamentRequest::parse(TournamentCall call, std::string_view body, std::string_view serviceKey,
                                        TournamentRequest& out) {
    std::optional<FormBody> form = FormBody::parse(body);
    if (!form) return RequestVerdict::Malformed;
    const std::string* key = form->find("key");
    if (!key) return RequestVerdict::Malformed;
    // Checked before the device fields, so a wrong key is reported as such even when the rest of
    // the body is malformed too.
    if (!keyMatches(*key, serviceKey)) return RequestVerdict::WrongKey;

    const std::string* uniqid = form->find("uniqid");
    const std::string* appid = form->find("appid");
    if (!isDeviceId(uniqid) || !appid || *appid != text::kAppId) return RequestVerdict::Malformed;
    TournamentRequest request;
    request.uniqid = *uniqid;
    if (call != TournamentCall::Register) {
        // The open id names the same device; a request naming two devices is refused.
        const std::string* openid = form->find("openid");
        if (!openid || *openid != *uniqid) return RequestVerdict::Malformed;
        request.openid = *openid;
        if (!readSignature(*form, body, request)) return RequestVerdict::Malformed;
    }
    if (call == TournamentCall::ReportScore) {
        const std::string* name = form->find("name");
        const std::string* curbet = form->find("curbet");
        const std::string* curwin = form->find("curwin");
        if (!name || name->size() > text::kMaxNameBytes || !text::isPrintableUtf8(*name)) {
            return RequestVerdict::Malformed;
        }
        if (!curbet || !curwin || !text::parseCoins(*curbet, request.curbet) ||
            !text::parseCoins(*curwin, request.curwin)) {
            return RequestVerdict::Malformed;
        }
        // A win needs a bet: the only report without one is the rename (0 and 0).
        if (request.curbet == 0 && request.curwin != 0) return RequestVerdict::Malformed;
        request.name = *name;
        if (const std::string* runid = form->find("runid")) {
            if (runid->size() != text::kRunIdDigits || !hex::isLowerHex(*runid)) return RequestVerdict::Malformed;
            request.runid = *runid;
        }
    }
    // signedPart and signature view body, not request, so they survive this move.
    out = std::move(request);
    return RequestVerdict::Accepted;
}

}  // namespace quillserver
