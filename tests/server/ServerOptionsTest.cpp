// The command line refuses what would start a server other than the one asked for.
#include <gtest/gtest.h>

#include "server/ServerOptions.h"

namespace {

using quillserver::ServerOptions;

TEST(ServerOptions, RefusesUnsafeOrContradictoryCommandLines) {
    const std::vector<std::vector<std::string>> refused = {
        {},                                                   // no TLS and no --plain-http
        {"--cert", "c.pem"},                                  // a certificate without its key
        {"--cert", "c.pem", "--key", "k.pem", "--plain-http"},
        {"--plain-http", "--port", "70000"},
        {"--plain-http", "--store", "memory"},
        {"--plain-http", "--redis", "localhost"},
        {"--plain-http", "--service-key", "a", "--service-key-file", "f"},
        {"--export", "out"},                                  // an export needs the tree and the base
        {"--plain-http", "--bogus"},
        {"--plain-http", "--db"},
    };
    for (const auto& arguments : refused) {
        std::string error;
        EXPECT_FALSE(ServerOptions::parse(arguments, error)) << testing::PrintToString(arguments);
        EXPECT_FALSE(error.empty());
    }
}

TEST(ServerOptions, ReadsAServerAndAnExport) {
    std::string error;
    auto server = ServerOptions::parse({"--cert", "c.pem", "--key", "k.pem", "--store", "redis", "--redis",
                                        "[::1]:6380", "--port", "0", "--sync", "normal"},
                                       error);
    ASSERT_TRUE(server) << error;
    EXPECT_EQ(server->redisHost, "::1");
    EXPECT_EQ(server->redisPort, 6380);
    EXPECT_EQ(server->port, 0);
    EXPECT_FALSE(server->fullSync);

    auto exporting = ServerOptions::parse({"--content", "tree", "--export", "out", "--base", "https://cdn"}, error);
    ASSERT_TRUE(exporting) << error;
    EXPECT_EQ(exporting->exportDir, "out");
}

}  // namespace
