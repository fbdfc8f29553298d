/*
 * Parses addresses, keeps a list of trusted networks and checks X-Forwarded-For entries against
 * it. IPv4 and IPv6 share one 16-byte form, so trusts() compares them without a separate IPv4
 * path. parse() turns text into that form and format() turns it back, so two spellings of one
 * address give the same string. clientAddress() only reads networks_, which add() fills.
 */
#include "server/ProxyTrust.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace quillserver {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool isMappedIpv4(const std::array<unsigned char, 16>& bytes) {
    static constexpr unsigned char kPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return std::memcmp(bytes.data(), kPrefix, sizeof kPrefix) == 0;
}

}  // namespace

std::optional<ProxyTrust::Address> ProxyTrust::parse(std::string_view text) {
    text = trimmed(text);
    // "[::1]" as some proxies write IPv6 addresses.
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    // INET6_ADDRSTRLEN counts the terminating zero, so shorter text fits the buffer with it.
    // inet_pton needs that zero, which a string_view does not promise.
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return std::nullopt;
    char buffer[INET6_ADDRSTRLEN];
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    Address address;
    in_addr v4{};
    if (inet_pton(AF_INET, buffer, &v4) == 1) {
        // The other bytes are already zero, so this completes the prefix that isMappedIpv4() looks
        // for.
        address.bytes[10] = address.bytes[11] = 0xFF;
        std::memcpy(address.bytes.data() + 12, &v4, 4);
        return address;
    }
    if (inet_pton(AF_INET6, buffer, address.bytes.data()) == 1) return address;
    return std::nullopt;
}

std::string ProxyTrust::format(const Address& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (isMappedIpv4(address.bytes)) {
        inet_ntop(AF_INET, address.bytes.data() + 12, text, sizeof text);
    } else {
        inet_ntop(AF_INET6, address.bytes.data(), text, sizeof text);
    }
    return text;
}

bool ProxyTrust::add(std::string_view text) {
    size_t slash = text.find('/');
    std::optional<Address> base = parse(text.substr(0, slash));
    if (!base) return false;
    bool v4 = isMappedIpv4(base->bytes);
    int bits = v4 ? 32 : 128;
    if (slash != std::string_view::npos) {
        std::string_view digits = text.substr(slash + 1);
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), bits);
        // from_chars must use up the whole text: "8x" and an empty prefix are refused.
        if (error != std::errc() || end != digits.data() + digits.size() || bits < 0 || bits > (v4 ? 32 : 128)) {
            return false;
        }
    }
    // Prefixes count over all 16 bytes, so an IPv4 /8 is stored as 8 + 96 = 104. A single IPv4
    // address gets 32 + 96 = 128 and matches only itself.
    networks_.push_back({*base, v4 ? bits + 96 : bits});
    return true;
}

bool ProxyTrust::trusts(const Address& address) const {
    for (const Network& network : networks_) {
        // An IPv4 /12 is stored as 108 bits: 13 whole bytes, then 4 bits under the mask 0xF0. At
        // 128 bits rest is 0, so no byte past the end is read.
        int whole = network.prefixBits / 8, rest = network.prefixBits % 8;
        if (std::memcmp(address.bytes.data(), network.base.bytes.data(), static_cast<size_t>(whole)) != 0) continue;
        if (rest != 0) {
            auto mask = static_cast<unsigned char>(0xFF << (8 - rest));
            if ((address.bytes[whole] & mask) != (network.base.bytes[whole] & mask)) continue;
        }
        return true;
    }
    return false;
}

std::string ProxyTrust::clientAddress(std::string_view peer, std::string_view forwardedFor) const {
    std::optional<Address> hop = parse(peer);
    // A peer that is no address is returned as given, and the header is ignored.
    if (!hop) return std::string(peer);
    if (forwardedFor.empty() || !trusts(*hop)) return format(*hop);
    while (!forwardedFor.empty()) {
        size_t comma = forwardedFor.rfind(',');
        std::string_view entry = comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1);
        forwardedFor = comma == std::string_view::npos ? std::string_view() : forwardedFor.substr(0, comma);
        std::optional<Address> named = parse(entry);
        if (!named) break;
        hop = named;
        if (!trusts(*hop)) break;
    }
    return format(*hop);
}

}  // namespace quillserver
