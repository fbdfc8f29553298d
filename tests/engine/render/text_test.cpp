// TrueType text: where each alignment puts the ink, how lines wrap, which font file a
// name opens, and the full-width question mark of the quit dialog.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/FileUtils.h"
#include "engine/render/FontMap.h"
#include "engine/render/TtfTextRasterizer.h"
#include "tests/support/TempDir.h"

namespace {

using engine::TextHAlignment;
using engine::TextVAlignment;

// The box around the visible pixels, both ends included. It starts inside out, so the first pixel
// sets all four sides through min and max, and right stays -1 when there is none.
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool any() const { return right >= 0; }
};

// Reads the alpha byte, the fourth of each pixel: in an image 200 wide, (3, 2) is at (2 * 200 + 3)
// * 4 + 3 = 1615. Alpha up to 64 does not count, which leaves out the faintest edges of the
// letters.
Ink inkOf(const engine::TextImage& image) {
    Ink ink;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + 3] > 64) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

class TextTest : public ::testing::Test {
protected:
    // The resource root is a new temporary directory, so a test sees only the font files it puts
    // there itself, under iPhone because of the search path. An empty fallback path means there is
    // no font to draw with, and skipping here keeps the test body from running.
    void SetUp() override {
        engine::FileUtils::shared().setResourceRoot(resources.path().string());
        engine::FileUtils::shared().setSearchPaths({"iPhone"});
        if (engine::FontMap::fallbackPathFor("Arial").empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    // Fails the test without stopping it when drawing fails, so the image returned may then be
    // empty.
    engine::TextImage draw(const std::string& text, engine::Size box, TextHAlignment h, TextVAlignment v) {
        engine::TextRequest request{text, "Arial", 20, box, h, v};
        engine::TextImage image;
        EXPECT_TRUE(text_.rasterize(request, image));
        return image;
    }
    testsupport::TempDir resources;
    engine::TtfTextRasterizer text_;
};

TEST_F(TextTest, EachAlignmentPutsTheInkOnItsSideOfTheBox) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
    };
    // Not all nine pairs, but each horizontal and each vertical value occurs at least once.
    const Case cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top},     {TextHAlignment::Center, TextVAlignment::Center},
        {TextHAlignment::Right, TextVAlignment::Bottom}, {TextHAlignment::Right, TextVAlignment::Top},
        {TextHAlignment::Left, TextVAlignment::Bottom},
    };
    for (const Case& c : cases) {
        engine::TextImage image = draw("Win", {200, 100}, c.h, c.v);
        ASSERT_EQ(image.width, 200);
        ASSERT_EQ(image.height, 100);
        Ink ink = inkOf(image);
        ASSERT_TRUE(ink.any());
        // The last column is 199 and the last row 99, so ink that touches the right edge leaves 0
        // spare.
        int spareLeft = ink.left, spareRight = 199 - ink.right;
        int spareTop = ink.top, spareBottom = 99 - ink.bottom;
        SCOPED_TRACE(testing::Message() << "h " << int(c.h) << " v " << int(c.v));
        switch (c.h) {
            case TextHAlignment::Left:
                EXPECT_LT(spareLeft, 5);
                break;
            case TextHAlignment::Center:
                EXPECT_NEAR(spareLeft, spareRight, 4);
                break;
            case TextHAlignment::Right:
                EXPECT_LT(spareRight, 5);
                break;
        }
        // The limits are wider than across, because a line is taller than its letters: "Win" has
        // no descenders, so the room below the baseline stays empty.
        switch (c.v) {
            case TextVAlignment::Top:
                EXPECT_LT(spareTop, 10);
                break;
            case TextVAlignment::Center:
                EXPECT_NEAR(spareTop, spareBottom, 8);
                break;
            case TextVAlignment::Bottom:
                EXPECT_LT(spareBottom, 10);
                break;
        }
    }
}

TEST_F(TextTest, LinesBreakAtNewlinesAndWrapAtWordsToTheBoxWidth) {
    // A height of 0 sets no limit, so only the width of 150 shapes the text.
    engine::TextRequest request{"Free spins\nthree scatters anywhere on the reels",
                                "Arial",
                                20,
                                {150, 0},
                                TextHAlignment::Left,
                                TextVAlignment::Top};
    std::vector<std::string> lines = text_.layoutLines(request);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Free spins");
    std::string joined;
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].front() == ' ' || lines[i].back() == ' ', false) << lines[i];
        joined += (i > 1 ? " " : "") + lines[i];
    }
    EXPECT_EQ(joined, "three scatters anywhere on the reels");

    engine::TextImage image;
    ASSERT_TRUE(text_.rasterize(request, image));
    EXPECT_EQ(image.width, 150);
    Ink ink = inkOf(image);
    EXPECT_LT(ink.right, 150);
    // Height 0: as tall as its lines.
    EXPECT_GT(image.height, static_cast<int>(lines.size()) * 20);
}

TEST_F(TextTest, AWordWiderThanTheBoxBreaksBetweenCharacters) {
    engine::TextRequest request{"JACKPOTJACKPOTJACKPOT", "Arial", 20, {60, 0}, TextHAlignment::Left,
                                TextVAlignment::Top};
    std::vector<std::string> lines = text_.layoutLines(request);
    ASSERT_GT(lines.size(), 2u);
    // Joined with nothing between, the pieces must equal the word, so a break may neither drop a
    // character nor add a hyphen or space.
    std::string joined;
    for (const std::string& line : lines) joined += line;
    EXPECT_EQ(joined, "JACKPOTJACKPOTJACKPOT");
}

TEST_F(TextTest, FullWidthQuestionMarkFallsBackToItsPlainFormWhenTheFontLacksIt) {
    // The quit dialog's title ends in U+FF1F.
    engine::TextRequest request{"Quit the game\xEF\xBC\x9F", "Helvetica-Bold",   24, {},
                                TextHAlignment::Center,      TextVAlignment::Top};
    std::vector<std::string> lines = text_.layoutLines(request);
    // The box is empty, so there is no width to wrap at and the title stays on one line.
    ASSERT_EQ(lines.size(), 1u);
    // DejaVu has no full-width forms; a font that has the glyph keeps it.
    EXPECT_TRUE(lines[0] == "Quit the game?" || lines[0] == request.text) << lines[0];
    engine::TextImage image;
    ASSERT_TRUE(text_.rasterize(request, image));
    EXPECT_TRUE(inkOf(image).any());
}

TEST_F(TextTest, FontMapNamesFilesInTheResourcesAndFallsBackForTheRest) {
    std::filesystem::create_directories(resources.path() / "iPhone" / "fonts");
    // A real font is copied under a new name, so a path ending in Aardvark.ttf can only come from
    // the plist.
    std::filesystem::copy_file(engine::FontMap::fallbackPathFor("Serif"),
                               resources.path() / "iPhone" / "fonts" / "Aardvark.ttf");
    // The stream is a temporary that closes at the end of this statement, so the plist is fully
    // written before load() reads it.
    std::ofstream(resources.file("iPhone/fonts.plist"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>AardvarkBold</key><string>fonts/Aardvark.ttf</string>"
           "<key>Verdana-Bold</key><string>fonts/missing.ttf</string></dict></plist>";
    engine::FontMap map;
    ASSERT_TRUE(map.load());
    EXPECT_EQ(map.pathFor("AardvarkBold"), resources.file("iPhone/fonts/Aardvark.ttf"));
    // A mapped file that is missing, and names the map lacks, fall back (bold by name).
    EXPECT_EQ(map.pathFor("Verdana-Bold"), engine::FontMap::fallbackPathFor("Verdana-Bold"));
    // The search covers the whole path, so this holds only where the fallback fonts carry "Bold"
    // in the names of their bold files alone.
    EXPECT_NE(map.pathFor("Arial-BoldMT").find("Bold"), std::string::npos);
    EXPECT_EQ(map.pathFor("Arial").find("Bold"), std::string::npos);

    // A failed load must leave the map usable: it still answers with a fallback path.
    engine::FontMap none;
    EXPECT_FALSE(none.load("absent.plist"));
    EXPECT_FALSE(none.pathFor("AardvarkBold").empty());
}

// Empty text counts as success, since draw() expects rasterize() to return true, and the image
// still takes the size of the box.
TEST_F(TextTest, EmptyTextGivesAnEmptyPictureOfTheBox) {
    engine::TextImage image = draw("", {80, 30}, TextHAlignment::Center, TextVAlignment::Center);
    EXPECT_EQ(image.width, 80);
    EXPECT_EQ(image.height, 30);
    EXPECT_FALSE(inkOf(image).any());
}

}  // namespace
