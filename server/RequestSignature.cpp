/*
 * Cuts the signature off a request body, computes the HMAC-SHA256 of the bytes before it and
 * compares the two as hex text. The parts that split hands to verify are views into the body, so
 * the body must outlive them.
 */
#include "server/RequestSignature.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace quillserver {

namespace hex {

std::string encode(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(bytes.size() * 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Where char is signed, a byte such as 0xA7 would be negative and index before kDigits;
        // unsigned it gives 10 and 7, "a7".
        auto byte = static_cast<unsigned char>(bytes[i]);
        out[2 * i] = kDigits[byte >> 4];
        out[2 * i + 1] = kDigits[byte & 15];
    }
    return out;
}

namespace {
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<std::string> decode(std::string_view text) {
    // Empty text passes and decodes to an empty string, so a caller that needs a length checks it
    // itself.
    if (text.size() % 2 != 0) return std::nullopt;
    std::string out(text.size() / 2, '\0');
    for (size_t i = 0; i < out.size(); ++i) {
        int high = digitValue(text[2 * i]);
        int low = digitValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out[i] = static_cast<char>(high * 16 + low);
    }
    return out;
}

bool isLowerHex(std::string_view text) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace hex

std::optional<RequestSignature::Parts> RequestSignature::split(std::string_view body) {
    // The last marker counts; an earlier "&sig=" stays in the signed part.
    size_t at = body.rfind(kMarker);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view signature = body.substr(at + kMarker.size());
    if (signature.size() != kHexDigits || !hex::isLowerHex(signature)) return std::nullopt;
    return Parts{body.substr(0, at), signature};
}

std::string RequestSignature::sign(std::string_view secret, std::string_view message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
    // SHA-256 gives 32 bytes, hence the 64 digits split asks for.
    return hex::encode(std::string_view(reinterpret_cast<const char*>(digest), length));
}

bool RequestSignature::verify(std::string_view secret, const Parts& parts) {
    std::string expected = sign(secret, parts.signedPart);
    // Sizes are compared first because CRYPTO_memcmp reads that many bytes from both sides.
    return expected.size() == parts.signature.size() &&
           CRYPTO_memcmp(expected.data(), parts.signature.data(), expected.size()) == 0;
}

}  // namespace quillserver
