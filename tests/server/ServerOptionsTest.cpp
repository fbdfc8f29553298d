// The command line refuses what would start a server other than the one asked for.
#include <gtest/gtest.h>

#include "server/ServerOptions.h"

namespace {

using quillserver::ServerOptions;

TEST(ServerOptions, RefusesUnsafeOrContradictoryCommandLines) {
    // Rows about other server options begin with --plain-http, which settles the question of TLS,
    // so the refusal has to come from the option that follows. Port 70000 is above the highest
    // port, 65535, and --db stands last without its value.
    const std::vector<std::vector<std::string>> refused = {
        {},                   // no TLS and no --plain-http
        {"--cert", "c.pem"},  // a certificate without its key
        {"--cert", "c.pem", "--key", "k.pem", "--plain-http"},
        {"--plain-http", "--port", "70000"},
        {"--plain-http", "--store", "memory"},
        {"--plain-http", "--redis", "localhost"},
        {"--plain-http", "--service-key", "a", "--service-key-file", "f"},
        {"--export", "out"},  // an export needs the tree and the base
        {"--plain-http", "--bogus"},
        {"--plain-http", "--db"},
        {"--plain-http", "--run-win-multiple", "0.5"},  // a win below the bet
        {"--plain-http", "--shortest-spin-seconds", "0"},
        {"--plain-http", "--device-rate", "-1"},
        {"--plain-http", "--device-rate", "2", "--device-burst", "0"},
        {"--plain-http", "--address-rate", "abc"},
        {"--plain-http", "--wal-limit-mb", "0"},
    };
    for (const auto& arguments : refused) {
        // A fresh string for each row, so that every refusal has to bring its own message.
        std::string error;
        EXPECT_FALSE(ServerOptions::parse(arguments, error)) << testing::PrintToString(arguments);
        EXPECT_FALSE(error.empty());
    }
}

TEST(ServerOptions, ReadsAServerAndAnExport) {
    std::string error;
    // The brackets keep the colons of an IPv6 address apart from the one before the port:
    // [::1]:6380 becomes host ::1 and port 6380. Port 0 is accepted, which by convention lets the
    // system choose a free one.
    auto server = ServerOptions::parse({"--cert", "c.pem", "--key", "k.pem", "--store", "redis", "--redis",
                                        "[::1]:6380", "--port", "0", "--sync", "normal"},
                                       error);
    ASSERT_TRUE(server) << error;
    EXPECT_EQ(server->redisHost, "::1");
    EXPECT_EQ(server->redisPort, 6380);
    EXPECT_EQ(server->port, 0);
    EXPECT_FALSE(server->fullSync);

    // A repeated --trust-proxy adds to the list in the order given. A device rate of 0 passes here
    // without a burst, whereas a rate of 2 with a burst of 0 is refused above.
    auto tournament =
        ServerOptions::parse({"--plain-http", "--allow-unsigned", "--trust-proxy", "10.0.0.0/8", "--trust-proxy", "::1",
                              "--device-rate", "0", "--address-rate", "500", "--address-burst", "1000",
                              "--run-win-multiple", "1e9", "--shortest-spin-seconds", "1.5", "--wal-limit-mb", "8"},
                             error);
    ASSERT_TRUE(tournament) << error;
    EXPECT_TRUE(tournament->allowUnsigned);
    EXPECT_EQ(tournament->trustedProxies, (std::vector<std::string>{"10.0.0.0/8", "::1"}));
    EXPECT_EQ(tournament->deviceRate, 0);
    EXPECT_EQ(tournament->addressRate, 500);
    EXPECT_EQ(tournament->addressBurst, 1000);
    // Exponents and fractions are both read. 1e9 and 1.5 have exact double values, so plain
    // equality is enough.
    EXPECT_EQ(tournament->runWinMultiple, 1e9);
    EXPECT_EQ(tournament->shortestSpinSeconds, 1.5);
    EXPECT_EQ(tournament->walLimitMegabytes, 8);

    // An export is accepted with neither a certificate nor --plain-http, although a command line
    // without them is otherwise refused.
    auto exporting = ServerOptions::parse({"--content", "tree", "--export", "out", "--base", "https://cdn"}, error);
    ASSERT_TRUE(exporting) << error;
    EXPECT_EQ(exporting->exportDir, "out");
}

}  // namespace
