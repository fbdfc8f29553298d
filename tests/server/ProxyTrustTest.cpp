// Whose address a request counts against, behind proxies trusted or not.
#include <gtest/gtest.h>

#include "server/ProxyTrust.h"

namespace {

using quillserver::ProxyTrust;

TEST(ProxyTrust, ForwardedForCountsOnlyFromTrustedHops) {
    ProxyTrust trust;
    ASSERT_TRUE(trust.add("10.0.0.0/8"));
    ASSERT_TRUE(trust.add("192.168.1.7"));
    ASSERT_TRUE(trust.add("fd00::/16"));
    struct Case {
        const char* peer;
        const char* forwardedFor;
        const char* client;
    };
    for (const Case& c : {
             Case{"203.0.113.9", "", "203.0.113.9"},
             Case{"203.0.113.9", "198.51.100.1", "203.0.113.9"},  // anyone can write the header
             Case{"10.1.2.3", "", "10.1.2.3"},
             Case{"10.1.2.3", "198.51.100.1", "198.51.100.1"},
             Case{"10.1.2.3", "198.51.100.1, 192.168.1.7", "198.51.100.1"},  // a chain of trusted hops
             Case{"10.1.2.3", "6.6.6.6, 198.51.100.1", "198.51.100.1"},      // a forged entry on the left
             Case{"10.1.2.3", "10.9.9.9, 10.8.8.8", "10.9.9.9"},             // only trusted hops
             Case{"10.1.2.3", "not-an-address", "10.1.2.3"},                 // a broken header
             Case{"10.1.2.3", "198.51.100.1, junk", "10.1.2.3"},
             Case{"192.168.1.8", "198.51.100.1", "192.168.1.8"},       // one past the trusted host
             Case{"::ffff:10.1.2.3", " 2001:db8::1 ", "2001:db8::1"},  // a mapped IPv4 peer
             Case{"fd00::5", "[2001:db8::2]", "2001:db8::2"},
             Case{"fd01::5", "2001:db8::2", "fd01::5"},
         }) {
        EXPECT_EQ(trust.clientAddress(c.peer, c.forwardedFor), c.client) << c.peer << " / " << c.forwardedFor;
    }
    ProxyTrust none;
    EXPECT_EQ(none.clientAddress("10.1.2.3", "198.51.100.1"), "10.1.2.3");
}

TEST(ProxyTrust, RefusesWhatIsNoAddressOrNetwork) {
    ProxyTrust trust;
    for (const char* bad : {"", "localhost", "10.0.0.0/33", "10.0.0.0/-1", "::1/129", "10.0.0.1/8x", "1.2.3"}) {
        EXPECT_FALSE(trust.add(bad)) << bad;
    }
    EXPECT_TRUE(trust.empty());
}

}  // namespace
