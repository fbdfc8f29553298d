/*
 * Checks how a list of command-line arguments becomes a HostOptions, without starting the program.
 * The tests call the static parse, which returns whether it succeeded, fills the options passed in
 * and explains a refusal in the error string. They cover accepted values, the defaults left by an
 * empty list, arguments that must be refused, and the usage text. A new option belongs in the
 * first test's argument list and in the usage test's list of names.
 */
#include <gtest/gtest.h>

#include "host/HostOptions.h"

namespace {

using host::HostOptions;

TEST(HostOptionsTest, ReadsEveryOptionInBothSpellings) {
    HostOptions o;
    std::string error;
    ASSERT_TRUE(HostOptions::parse({"--data-dir", "d", "--resources=r", "--screen", "FULLSCREEN", "--content-url",
                                    "https://c", "--tournament-url=https://t", "--ca-file", "ca.pem", "--seed", "42",
                                    "--headless", "--seconds", "2.5", "--screenshot", "out.png", "--script", "s.txt"},
                                   o, error))
        << error;
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.resources, "r");
    EXPECT_EQ(o.screen, "FULLSCREEN");
    EXPECT_EQ(o.contentUrl, "https://c");
    EXPECT_EQ(o.tournamentUrl, "https://t");
    EXPECT_EQ(o.caFile, "ca.pem");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_TRUE(o.headless);
    // The length is optional; -1 stands in for an absent one, so a value that was never set fails
    // here instead of throwing.
    EXPECT_DOUBLE_EQ(o.seconds.value_or(-1), 2.5);
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_EQ(o.script, "s.txt");
    for (const char* path : {"auto", "gpu", "software"}) {
        ASSERT_TRUE(HostOptions::parse({std::string("--renderer=") + path}, o, error)) << error;
        EXPECT_EQ(o.renderer, path);
    }
}

TEST(HostOptionsTest, DefaultsAndAnyScreenAnswerPassThrough) {
    HostOptions o;
    std::string error;
    ASSERT_TRUE(HostOptions::parse({}, o, error));
    EXPECT_EQ(o.screen, "16:9");
    EXPECT_FALSE(o.headless);
    // An absent seed stays distinct from a seed of 0.
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_EQ(o.renderer, "auto");
    // The game compares the answer exactly; the host hands over whatever was given.
    ASSERT_TRUE(HostOptions::parse({"--screen", "16:9 "}, o, error));
    EXPECT_EQ(o.screen, "16:9 ");
}

TEST(HostOptionsTest, RefusesWhatItCannotRead) {
    // A seed of 4294967296 is 2 to the power 32, one more than an unsigned 32-bit number holds.
    // "12x" starts as a number, so reading the leading digits is not enough. An empty folder name
    // counts as no value.
    const std::vector<std::vector<std::string>> bad = {
        {"--fly"},           {"--seed"},
        {"--seed", "-1"},    {"--seed", "4294967296"},
        {"--seed", "12x"},   {"--seconds", "soon"},
        {"--seconds", "-2"}, {"--data-dir", ""},
        {"extra"},           {"--renderer", "opengl"},
    };
    for (const auto& args : bad) {
        HostOptions o;
        std::string error;
        EXPECT_FALSE(HostOptions::parse(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(HostOptionsTest, HelpNamesEveryOption) {
    std::string usage = HostOptions::usage("quillreels");
    for (const char* option :
         {"--data-dir", "--resources", "--screen", "--content-url", "--tournament-url", "--ca-file", "--seed",
          "--headless", "--seconds", "--screenshot", "--script", "--renderer", "--help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
