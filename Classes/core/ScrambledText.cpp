#include "Classes/core/ScrambledText.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of a base64 character, or -1 for anything outside the alphabet.
int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Numbers are formatted into a 128-byte buffer, so at most 127 characters are kept.
template <class T>
std::string format(const char* pattern, T value) {
    char buffer[128];
    int n = std::snprintf(buffer, sizeof buffer, pattern, value);
    if (n < 0) return {};
    return std::string(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

}  // namespace

std::string base64_encode(const unsigned char* bytes, size_t length) {
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    size_t rest = length - i;
    if (rest == 1) {
        unsigned v = bytes[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string base64_decode(const std::string& text) {
    std::string out;
    unsigned group = 0;
    int filled = 0;
    for (unsigned char c : text) {
        int v = sextet(c);
        if (v < 0) break;  // "=" or a stranger ends the data
        group = (group << 6) | static_cast<unsigned>(v);
        if (++filled == 4) {
            out += static_cast<char>((group >> 16) & 0xFF);
            out += static_cast<char>((group >> 8) & 0xFF);
            out += static_cast<char>(group & 0xFF);
            group = 0;
            filled = 0;
        }
    }
    // A partial group of 2 or 3 characters, padded with zero bits, gives 1 or 2 bytes.
    if (filled >= 2) {
        group <<= 6 * (4 - filled);
        out += static_cast<char>((group >> 16) & 0xFF);
        if (filled == 3) out += static_cast<char>((group >> 8) & 0xFF);
    }
    return out;
}

std::string XOR(const std::string& text, const std::string& key) {
    if (key.empty()) return text;
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
    return out;
}

std::string zeph_encrypt(const std::string& text, const std::string& key) {
    std::string mixed = XOR(text, key);
    return base64_encode(reinterpret_cast<const unsigned char*>(mixed.data()), mixed.size());
}

std::string zeph_decrypt(const std::string& text, const std::string& key) {
    return XOR(base64_decode(text), key);
}

std::string encrypt_int(int value, const std::string& key) {
    return zeph_encrypt(format("%d", value), key);
}
std::string encrypt_longlong(long long value, const std::string& key) {
    return zeph_encrypt(format("%lld", value), key);
}
std::string encrypt_double(double value, const std::string& key) {
    return zeph_encrypt(format("%lf", value), key);
}
std::string encrypt_float(float value, const std::string& key) {
    return zeph_encrypt(format("%f", static_cast<double>(value)), key);
}

// The unscrambled text may hold any byte; the C readers stop at the first one that is
// not part of a number, and at an embedded zero byte, which is what the format wants.
// They read as atoi, atoll and atof do, except that a number beyond the type's range
// (a damaged or edited entry) reads as the nearest end of it instead of being undefined.
int decrypt_int(const std::string& text, const std::string& key) {
    return static_cast<int>(std::clamp<long long>(decrypt_longlong(text, key), INT_MIN, INT_MAX));
}
long long decrypt_longlong(const std::string& text, const std::string& key) {
    return std::strtoll(zeph_decrypt(text, key).c_str(), nullptr, 10);
}
double decrypt_double(const std::string& text, const std::string& key) {
    return std::strtod(zeph_decrypt(text, key).c_str(), nullptr);
}
float decrypt_float(const std::string& text, const std::string& key) {
    const double value = decrypt_double(text, key);
    // Infinities and NaN narrow as they are; a finite double beyond float may not.
    if (!std::isfinite(value)) return static_cast<float>(value);
    return static_cast<float>(std::clamp<double>(value, -FLT_MAX, FLT_MAX));
}
