/*
 * Exercises the sheet packer at two levels: layout() is checked for geometry alone, and write()
 * for the texture and property list it leaves on disk, read back with the engine's own reader. The
 * helper feeds both with blank pictures, since sizes and names are all these checks look at. An
 * empty list of frames must be refused.
 */
#include <gtest/gtest.h>

#include "engine/core/Plist.h"
#include "engine/core/Value.h"
#include "tests/support/TempDir.h"
#include "tools/assetgen/SheetPacker.h"

using assetgen::Raster;
using assetgen::SheetFrame;
using assetgen::SheetPacker;

namespace {

// Names follow the position in the list, f0.png, f1.png and so on, which lets a test look up a
// given frame in the written sheet.
std::vector<SheetFrame> framesOfSizes(const std::vector<std::pair<int, int>>& sizes) {
    std::vector<SheetFrame> frames;
    for (size_t i = 0; i < sizes.size(); ++i) {
        std::string name = "f";
        name += std::to_string(i) + ".png";
        frames.push_back({name, std::make_shared<Raster>(sizes[i].first, sizes[i].second)});
    }
    return frames;
}

}  // namespace

TEST(SheetPacker, FramesNeverOverlapAndStayInsideTheTexture) {
    std::vector<std::pair<int, int>> sizes;
    // The multipliers scatter the sizes in a fixed way, so a failure repeats on each run: i = 0
    // gives 10 x 8, i = 1 gives 47 x 61, i = 4 wraps round to 18 x 85.
    for (int i = 0; i < 60; ++i) sizes.push_back({10 + (i * 37) % 140, 8 + (i * 53) % 135});
    sizes.push_back({1136, 640});  // a whole backdrop among small frames
    auto frames = framesOfSizes(sizes);
    int width = 0, height = 0;
    // The layout reports the texture size through width and height, which the bounds checks below
    // rely on.
    auto placed = SheetPacker::layout(frames, 2048, width, height);
    ASSERT_EQ(placed.size(), frames.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        const auto& a = placed[i];
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= width && a.y + a.height <= height) << a.name;
        // Starting at i + 1 looks at each pair once and does not compare a frame with itself.
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const auto& b = placed[j];
            // Two rectangles are apart if one ends at or before the start of the other on either
            // axis. Touching is allowed: a frame at x = 0 of width 10 may have a neighbour at x =
            // 10.
            bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
        }
    }
}

TEST(SheetPacker, WritesTheTextureAndEveryFrameInTheSheetFormat) {
    testsupport::TempDir dir;
    ASSERT_TRUE(SheetPacker::write(framesOfSizes({{40, 30}, {20, 50}}), dir.path(), "Test"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("Test.png")));
    engine::Dictionary* sheet = engine::plist::readDictionaryFromFile(dir.file("Test.plist"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->dictionaryForKey("metadata")->valueForKey("textureFileName")->getString(), "Test.png");
    // f0.png is the 40 x 30 picture. Its full size, zero offset and unrotated flag show that it
    // was written neither trimmed nor turned.
    engine::Dictionary* f0 = sheet->dictionaryForKey("frames")->dictionaryForKey("f0.png");
    ASSERT_NE(f0, nullptr);
    EXPECT_EQ(f0->valueForKey("sourceSize")->getString(), "{40,30}");
    EXPECT_EQ(f0->valueForKey("offset")->getString(), "{0,0}");
    EXPECT_FALSE(f0->valueForKey("rotated")->boolValue());
    engine::AutoreleasePool::current().drain();
}

TEST(SheetPacker, AnEmptySheetIsRefused) {
    testsupport::TempDir dir;
    EXPECT_FALSE(SheetPacker::write({}, dir.path(), "Empty"));
}
