#pragma once
// Whose address a request counts against. Behind a proxy every request arrives
// from the proxy, which names the real client in X-Forwarded-For; that header is
// believed only on requests that come from an address the operator trusts
// (--trust-proxy), since anyone else can write it.
//
// A header may list a chain ("client, proxy1, proxy2"): read from the right, every
// trusted hop is skipped and the first other address is the client. A chain of
// trusted hops only gives its leftmost entry; an entry that is no address stops the
// walk at the last trusted hop, so a broken header can never choose the key.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillserver {

class ProxyTrust {
public:
    // Adds an address ("10.0.0.7", "::1") or a network ("10.0.0.0/8", "fd00::/8");
    // false when `text` is neither.
    [[nodiscard]] bool add(std::string_view text);
    bool empty() const { return networks_.empty(); }

    // The client address of a request from `peer` carrying `forwardedFor` (empty when
    // the header is absent), written in its canonical form.
    std::string clientAddress(std::string_view peer, std::string_view forwardedFor) const;

private:
    struct Address {
        std::array<unsigned char, 16> bytes{};  // IPv4 as IPv4-mapped IPv6
    };
    struct Network {
        Address base;
        int prefixBits = 128;
    };
    static std::optional<Address> parse(std::string_view text);
    static std::string format(const Address& address);
    bool trusts(const Address& address) const;

    std::vector<Network> networks_;
};

}  // namespace quillserver
