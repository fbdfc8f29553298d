/*
 * Checks how placeholders in double braces are filled, when filling fails, how words are escaped
 * for SVG, and that the repository's own assets load and expand. The fill tests pass text and
 * parameters straight to the static fill, while the last test goes through a loaded library.
 */
#include <gtest/gtest.h>

#include "tools/assetgen/TemplateLibrary.h"

using assetgen::Params;
using assetgen::TemplateLibrary;

TEST(TemplateFill, ExpressionsTakeProductsBeforeSums) {
    const Params params = {{"W", "200"}, {"H", "80"}, {"FS", "30"}, {"WORD", "OK"}};
    // With H 80 and FS 30, H*0.46+FS*0.36 is 36.8 + 10.8 = 47.6; working strictly left to right
    // would give 24.048. Results are compared as text, so a whole number must print without
    // decimals, and a division by zero must fill in 0.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{{W}}", "200"},
        {"{{WORD}}", "OK"},
        {"{{W-4}}", "196"},
        {"{{H*0.46+FS*0.36}}", "47.6"},
        {"{{W-H*0.16}}", "187.2"},
        {"{{84-FS*0.02}}", "83.4"},
        {"{{W/2}}", "100"},
        {"{{-5+W}}", "195"},
        {"x={{W*0.5}} y={{H}}", "x=100 y=80"},
        {"{{W/0}}", "0"},
    };
    for (const auto& c : cases) {
        auto filled = TemplateLibrary::fill(c.text, params, "test");
        ASSERT_TRUE(filled.has_value()) << c.text;
        EXPECT_EQ(*filled, c.expected) << c.text;
    }
}

TEST(TemplateFill, AMissingParameterFailsInsteadOfDrawingGarbage) {
    EXPECT_FALSE(TemplateLibrary::fill("<rect width=\"{{W}}\"/>", {}, "test").has_value());
    // Text may stand alone in a placeholder, as WORD does above, but not as an operand.
    EXPECT_FALSE(TemplateLibrary::fill("{{W*TEXT}}", {{"W", "3"}, {"TEXT", "abc"}}, "test").has_value());
}

TEST(TemplateFill, WordsAreEscapedForSvg) {
    EXPECT_EQ(assetgen::xmlEscape("Tom & \"Jerry\" <3"), "Tom &amp; &quot;Jerry&quot; &lt;3");
}

TEST(TemplateLibrary, EveryTemplateAndMotifOfTheRepositoryLoads) {
    TemplateLibrary library;
    ASSERT_TRUE(library.load(std::filesystem::path(QUILL_SOURCE_DIR) / "assets"));
    EXPECT_TRUE(library.hasMotif("coin"));
    auto svg = library.expand(
        "pill", {{"W", "220"}, {"H", "86"}, {"TOP", "#fff"}, {"BOTTOM", "#000"}, {"WORD", "OK"}, {"FS", "30"}});
    ASSERT_TRUE(svg.has_value());
    // Any braces left over would mean a placeholder that was not filled.
    EXPECT_EQ(svg->find("{{"), std::string::npos);
}
