// Every picture decodes; every sheet's frames lie inside its texture; glyph sheets have
// the cell sizes the number labels cut them into.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "engine/core/Plist.h"
#include "engine/core/Value.h"
#include "tests/assets/GeneratedTree.h"

namespace fs = std::filesystem;
using assettests::GeneratedTree;

namespace {

// The application folder comes first, then the unpacked folder of each machine. Calling this
// triggers the one-time unpacking if no earlier test has done so.
std::vector<fs::path> pictureFolders() {
    std::vector<fs::path> dirs = {GeneratedTree::shared().appDir()};
    for (const auto& machine : GeneratedTree::shared().machines()) dirs.push_back(machine.unpacked);
    return dirs;
}

struct Size {
    int w = 0, h = 0;
};

// Decodes the whole picture just to learn its size, so a value also proves that the file loads.
// The size is copied out before the surface is freed, and a failed load gives nullopt with the
// reason still in IMG_GetError().
std::optional<Size> pictureSize(const fs::path& path) {
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) return std::nullopt;
    Size size{surface->w, surface->h};
    SDL_FreeSurface(surface);
    return size;
}

}  // namespace

TEST(Pictures, EveryPngAndJpegDecodes) {
    size_t count = 0;
    for (const auto& dir : pictureFolders()) {
        for (const auto& path : GeneratedTree::filesWith(dir, {".png", ".jpg"})) {
            auto size = pictureSize(path);
            ASSERT_TRUE(size.has_value()) << path << ": " << IMG_GetError();
            EXPECT_GT(size->w, 0);
            ++count;
        }
    }
    // Without a lower bound, empty or wrongly located folders would pass with nothing decoded.
    EXPECT_GT(count, 300u);
}

TEST(Pictures, EveryFrameLiesInsideItsTexture) {
    // Matches "{{x,y},{w,h}}". A minus sign is allowed for x and y only, so a negative position
    // gets as far as the bounds check and is reported there with the texture size.
    const std::regex rect(R"(\{\{(-?\d+),(-?\d+)\},\{(\d+),(\d+)\}\})");
    for (const auto& dir : pictureFolders()) {
        for (const auto& path : GeneratedTree::filesWith(dir, {".plist"})) {
            engine::Dictionary* sheet = engine::plist::readDictionaryFromFile(path.string());
            engine::Dictionary* frames = sheet ? sheet->dictionaryForKey("frames") : nullptr;
            // The folders also hold property lists that are not sheets; those have no "frames" and
            // are passed over.
            if (!frames) continue;
            engine::Dictionary* metadata = sheet->dictionaryForKey("metadata");
            ASSERT_NE(metadata, nullptr) << path;
            auto texture = pictureSize(dir / metadata->valueForKey("textureFileName")->getString());
            ASSERT_TRUE(texture.has_value()) << path << " names a texture that does not load";
            for (const auto& [name, value] : frames->entries()) {
                auto* frame = dynamic_cast<engine::Dictionary*>(value.get());
                ASSERT_NE(frame, nullptr) << name;
                std::smatch m;
                // The match results point into this string, so it has to stay alive until m[3] and
                // m[4] are used again below.
                std::string text = frame->valueForKey("frame")->getString();
                ASSERT_TRUE(std::regex_match(text, m, rect)) << path << " " << name << ": " << text;
                int x = std::stoi(m[1]), y = std::stoi(m[2]), w = std::stoi(m[3]), h = std::stoi(m[4]);
                bool rotated = frame->valueForKey("rotated")->boolValue();
                // A rotated frame lies on its side in the texture while its text keeps the upright
                // size. A frame written {40,30} then covers 30 across and 40 down, and the bounds
                // check needs that footprint.
                if (rotated) std::swap(w, h);
                EXPECT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= texture->w && y + h <= texture->h)
                    << path.filename() << " frame " << name << " " << text << " outside " << texture->w << "x"
                    << texture->h;
                // Built from the matched text and not from w and h, which may have been swapped.
                // The source size must equal the frame size, so frames are not trimmed of their
                // transparent borders.
                std::string size = "{";
                size += std::string(m[3]) + "," + std::string(m[4]) + "}";
                EXPECT_EQ(frame->valueForKey("sourceSize")->getString(), size) << name;
            }
        }
    }
    engine::AutoreleasePool::current().drain();
}

struct GlyphSheet {
    const char* name;
    int glyphW, glyphH;
    bool inMachines;
};

TEST(Pictures, GlyphSheetsHaveTheirCellSizesAndTheDigits) {
    // Each row gives the width and height of one cell, not of the whole picture. The flag marks
    // sheets that each machine carries as well, and those copies must keep the same cells.
    const GlyphSheet sheets[] = {
        {"BigWinFont.png", 69, 91, false},         {"FreeSpinFont.png", 56, 80, false},
        {"BoosterXFont.png", 61, 80, false},       {"LevelUpFont.png", 114, 150, false},
        {"HomeSceneLevelFont.png", 47, 68, false}, {"CoinNumberFont.png", 92, 120, true},
        {"LevelNumber.png", 88, 120, true},        {"LineNumberFont.png", 88, 120, true},
        {"LastWinNumberFont.png", 90, 106, true},
    };
    for (const auto& sheet : sheets) {
        std::vector<fs::path> places = {GeneratedTree::shared().appDir() / sheet.name};
        if (sheet.inMachines) {
            for (const auto& machine : GeneratedTree::shared().machines())
                places.push_back(machine.unpacked / sheet.name);
        }
        for (const auto& path : places) {
            auto size = pictureSize(path);
            ASSERT_TRUE(size.has_value()) << path;
            EXPECT_EQ(size->h, sheet.glyphH) << path;
            // Labels cut the sheet at multiples of the cell width, so a remainder would shift or
            // clip glyphs. With 69-pixel cells, BigWinFont.png must be a multiple of 69 and at
            // least 690 wide to hold ten digits.
            EXPECT_EQ(size->w % sheet.glyphW, 0) << path << " is not a whole number of cells";
            EXPECT_GE(size->w / sheet.glyphW, 10) << path << " lacks the glyphs 0-9";
        }
    }
}

TEST(Pictures, SizesTheScreensAreLaidOutFor) {
    const struct {
        const char* name;
        int w, h;
    } sizes[] = {{"HomeSceneBg1136.jpg", 1136, 640}, {"HomeSceneBg1344.jpg", 1344, 640},
                 {"androidFS1Left.jpg", 104, 640},   {"androidFS2Right.jpg", 104, 640},
                 {"DialogBg.png", 714, 558},         {"CardBg.png", 420, 442},
                 {"inputBk.png", 420, 84},           {"LoadingBg.jpg", 1136, 640}};
    for (const auto& s : sizes) {
        auto size = pictureSize(GeneratedTree::shared().appDir() / s.name);
        ASSERT_TRUE(size.has_value()) << s.name;
        EXPECT_EQ(size->w, s.w) << s.name;
        EXPECT_EQ(size->h, s.h) << s.name;
    }
    for (const auto& machine : GeneratedTree::shared().machines()) {
        auto view = pictureSize(machine.unpacked / "SlotSceneBottomView_1136.jpg");
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(view->w, 1136);
        EXPECT_EQ(view->h, 640);
    }
}

// The wheel turns clockwise and stops at 15 + 30 s degrees for sector s, so sector s
// must be drawn centred 15 + 30 s degrees counter-clockwise from the top. The gem
// sectors (3, 7 and 11) are the green ones; a wheel drawn the other way round, or
// shifted by a sector, puts green elsewhere.
TEST(Pictures, WheelSectorsSitWhereTheSpinStops) {
    SDL_Surface* loaded = IMG_Load((GeneratedTree::shared().appDir() / "TurnTable.png").c_str());
    ASSERT_NE(loaded, nullptr);
    // The loader may return any pixel layout. RGBA32 fixes the byte order as red, green, blue,
    // alpha on any platform, which the px indexes below depend on.
    SDL_Surface* wheel = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(wheel, nullptr);
    // The samples lie at 88 percent of the radius, near the rim. The picture is taken to be
    // square: its width gives the centre for both axes.
    const double c = wheel->w / 2.0, r = wheel->w * 0.5 * 0.88;
    for (int s = 0; s < 12; ++s) {
        const double ccw = (15 + 30 * s) * M_PI / 180;
        // Rows count downwards, so subtracting the cosine moves up and subtracting the sine moves
        // left, which is counter-clockwise from the top. Sector 3 is at 105 degrees: far left and
        // a little below the centre.
        const int x = static_cast<int>(c - r * std::sin(ccw)), y = static_cast<int>(c - r * std::cos(ccw));
        // Rows are stepped by pitch because a surface may pad them beyond width x 4 bytes.
        const auto* px = static_cast<const uint8_t*>(wheel->pixels) + y * wheel->pitch + x * 4;
        const bool green = px[1] > px[0] && px[1] > px[2];
        // The remainder is 3 for sectors 3, 7 and 11 only. The other nine must not be green, so a
        // wheel coloured green all over fails too.
        EXPECT_EQ(green, s % 4 == 3) << "sector " << s << " at (" << x << "," << y << ")";
    }
    SDL_FreeSurface(wheel);
}
