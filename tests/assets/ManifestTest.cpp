/*
 * Checks how a picture list becomes entries: split() cuts one line into words, and read() turns a
 * whole file into named entries with a template and parameters, layering base values, defined sets
 * and the line's own words. Both return an empty optional on malformed input, which the last test
 * also expects for a file that does not exist.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/TempDir.h"
#include "tools/assetgen/Manifest.h"

using assetgen::Manifest;

TEST(Manifest, SplitKeepsQuotedBlanksAndRejectsAnOpenQuote) {
    auto words = Manifest::split(R"("FREE SPIN.png" word WORD="FREE SPIN" W=400)");
    ASSERT_TRUE(words.has_value());
    EXPECT_EQ(*words, (std::vector<std::string>{"FREE SPIN.png", "word", "WORD=FREE SPIN", "W=400"}));
    EXPECT_FALSE(Manifest::split(R"(a WORD="open)").has_value());
}

TEST(Manifest, DefinedSetsMergeUnderTheLineAndOverTheBase) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("list.txt")) << "# comment\n"
                                           "define green TOP=#0f0 W=10\n"
                                           "OK.png pill use=green W=220 WORD=OK\n";
    // Three layers meet here: the base gives TOP=#000 and THEME=tomb, the set green replaces TOP
    // with #0f0 and adds W=10, and the line itself replaces W with 220. THEME is set nowhere else
    // and so comes through from the base.
    auto entries = Manifest::read(dir.file("list.txt"), {{"TOP", "#000"}, {"THEME", "tomb"}});
    ASSERT_TRUE(entries.has_value());
    // The comment and the define line yield no entries of their own.
    ASSERT_EQ(entries->size(), 1u);
    const auto& e = (*entries)[0];
    EXPECT_EQ(e.name, "OK.png");
    EXPECT_EQ(e.templateName, "pill");
    EXPECT_EQ(e.params.at("TOP"), "#0f0");
    EXPECT_EQ(e.params.at("W"), "220");
    EXPECT_EQ(e.params.at("THEME"), "tomb");
}

TEST(Manifest, MalformedLinesFailTheWholeList) {
    testsupport::TempDir dir;
    // In order: no template name, a parameter without "=", a set that was not defined, and a quote
    // left open.
    const char* bad[] = {"OK.png\n", "OK.png pill W\n", "OK.png pill use=nothing\n", "OK.png pill WORD=\"open\n"};
    for (const char* text : bad) {
        // Opening the stream truncates the file, so each round holds just one bad line.
        std::ofstream(dir.file("bad.txt")) << text;
        EXPECT_FALSE(Manifest::read(dir.file("bad.txt")).has_value()) << text;
    }
    EXPECT_FALSE(Manifest::read(dir.file("missing.txt")).has_value());
}
