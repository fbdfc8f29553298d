#pragma once
// The signature of a tournament request: the body ends with "&sig=" and 64
// lower-case hex digits, the HMAC-SHA256 of every byte before "&sig=" keyed with
// the device secret (its 32 bytes, not their hex text). The server checks the
// exact bytes it received, so nothing is decoded or re-encoded before the check.
#include <optional>
#include <string>
#include <string_view>

namespace quillserver {

class RequestSignature {
public:
    static constexpr std::string_view kMarker = "&sig=";
    static constexpr size_t kHexDigits = 64;

    // The signed part and the signature of `body`; nothing when the body does not end
    // in "&sig=" and 64 lower-case hex digits.
    struct Parts {
        std::string_view signedPart;
        std::string_view signature;
    };
    static std::optional<Parts> split(std::string_view body);

    // Lower-case hex HMAC-SHA256 of `message` keyed with `secret` (raw bytes).
    static std::string sign(std::string_view secret, std::string_view message);
    // True when `parts.signature` is the signature of `parts.signedPart` under
    // `secret`, compared in constant time.
    static bool verify(std::string_view secret, const Parts& parts);
};

namespace hex {
// Lower-case hex of `bytes`.
std::string encode(std::string_view bytes);
// The bytes of an even-length hex text (either case); nothing when it is not hex.
std::optional<std::string> decode(std::string_view text);
// Only the digits 0-9 and a-f.
bool isLowerHex(std::string_view text);
}  // namespace hex

}  // namespace quillserver
