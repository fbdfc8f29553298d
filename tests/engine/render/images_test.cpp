// Pictures from files: PNG and JPG through the texture cache, frames of a sheet through
// the sprite-frame cache, drawn and read back.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/FileUtils.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "tests/engine/render/RenderFixture.h"

namespace rendertest {
namespace {

// A 40 x 20 picture: left half orange, right half purple.
std::vector<uint8_t> halves() {
    std::vector<uint8_t> rgba(40 * 20 * 4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            // Four bytes a pixel in rows of 40: pixel (25, 3) starts at byte (3 * 40 + 25) * 4 =
            // 580.
            uint8_t* p = &rgba[(y * 40 + x) * 4];
            bool left = x < 20;
            // Bytes go in the order red, green, blue, alpha, which is also what
            // SDL_PIXELFORMAT_RGBA32 means when the same buffer becomes an SDL surface.
            p[0] = left ? 250 : 120, p[1] = left ? 150 : 40, p[2] = left ? 30 : 200, p[3] = 255;
        }
    return rgba;
}

class ImagesTest : public RenderFixture {
protected:
    void SetUp() override {
        // The tests write their files into this folder, so it must exist first: an ofstream does
        // not create folders. They then load the files by names without the folder.
        std::filesystem::create_directories(resources.path() / "iPhone");
        openCanvas(80, 40);
    }
    // Compares red, green and blue within an inclusive tolerance and ignores alpha. The caller
    // picks the tolerance, because lossless and lossy pictures need different ones.
    bool near(const Picture& p, int x, int y, int r, int g, int b, int tolerance) {
        const uint8_t* px = p.at(x, y);
        return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance && std::abs(px[2] - b) <= tolerance;
    }
};

TEST_F(ImagesTest, PngAndJpgLoadOnceThroughTheTextureCache) {
    std::vector<uint8_t> rgba = halves();
    ASSERT_TRUE(engine::writeRgbaPng(resources.file("iPhone/halves.png"), 40, 20, rgba.data()));
    // The surface uses the vector's memory without copying it, so rgba must live until the surface
    // is freed. A row is 40 * 4 = 160 bytes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), 40, 20, 32, 160, SDL_PIXELFORMAT_RGBA32);
    ASSERT_EQ(IMG_SaveJPG(surface, resources.file("iPhone/halves.jpg").c_str(), 95), 0);
    SDL_FreeSurface(surface);

    // The reference is kept across the reset at the end of each round, so the cache object itself
    // must outlive that reset.
    engine::TextureCache& cache = engine::TextureCache::shared();
    for (const char* name : {"halves.png", "halves.jpg"}) {
        SCOPED_TRACE(name);
        engine::Texture* texture = cache.addImage(name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->pixelWidth(), 40);
        EXPECT_EQ(texture->pixelHeight(), 20);
        // Comparing pointers shows that the second request returns the very same texture, not an
        // equal copy.
        EXPECT_EQ(cache.addImage(name), texture);  // decoded once, then shared

        engine::Scene* scene = engine::Scene::create();
        engine::Sprite* sprite = engine::Sprite::create(name);
        ASSERT_NE(sprite, nullptr);
        // The 40 x 20 sprite covers columns 20 to 60, with the colour seam at 40. The samples at
        // 25 and 55 stay 15 pixels away from it, where JPG compression does not mix the two
        // colours.
        sprite->setPosition(40, 20);
        scene->addChild(sprite);
        Picture p = draw(scene);
        int tolerance = std::string(name).ends_with(".jpg") ? 24 : 2;  // JPG is lossy
        EXPECT_TRUE(near(p, 25, 20, 250, 150, 30, tolerance));
        EXPECT_TRUE(near(p, 55, 20, 120, 40, 200, tolerance));
        // Each round builds its own scene, so the state left by the PNG round is dropped before
        // the JPG round.
        engine::Director::shared().reset();
    }
}

TEST_F(ImagesTest, AMissingOrBrokenPictureGivesNoTexture) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the cache opens it. This file exists but cannot be decoded, while absent.png cannot be
    // found: two different ways to fail.
    std::ofstream(resources.file("iPhone/broken.png")) << "not a picture";
    EXPECT_EQ(engine::TextureCache::shared().addImage("absent.png"), nullptr);
    EXPECT_EQ(engine::TextureCache::shared().addImage("broken.png"), nullptr);
    // The failure has to come through as a null sprite, not as a sprite without a picture.
    EXPECT_EQ(engine::Sprite::create("broken.png"), nullptr);
}

TEST_F(ImagesTest, SheetFramesDrawTheirOwnPartOfTheSheetTurnedOrNot) {
    // Sheet 40 x 20: "left.png" is the orange half as stored; "turned.png" is the purple
    // half stored turned, a 20 x 20 square either way, so only its colour shows.
    std::vector<uint8_t> rgba = halves();
    ASSERT_TRUE(engine::writeRgbaPng(resources.file("iPhone/sheet.png"), 40, 20, rgba.data()));
    // Frames are written as {{x,y},{width,height}} in sheet pixels, and the metadata names the
    // sheet's picture. That picture must already be on disk when the plist is loaded below.
    std::ofstream(resources.file("iPhone/sheet.plist"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>"
           "<key>left.png</key><dict><key>frame</key><string>{{0,0},{20,20}}</string>"
           "<key>rotated</key><false/></dict>"
           "<key>turned.png</key><dict><key>frame</key><string>{{20,0},{20,20}}</string>"
           "<key>rotated</key><true/></dict>"
           "</dict><key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string></dict>"
           "</dict></plist>";
    ASSERT_TRUE(engine::SpriteFrameCache::shared().addSpriteFramesWithFile("sheet.plist"));
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create({0, 0, 0, 255}, {80, 40}), -1);
    engine::Sprite* left = engine::Sprite::createWithSpriteFrameName("left.png");
    engine::Sprite* turned = engine::Sprite::createWithSpriteFrameName("turned.png");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(turned, nullptr);
    // At one pixel a texel the frames cover columns 10 to 30 and 50 to 70, both on rows 10 to 30,
    // so each sample below is the middle of one frame.
    left->setPosition(20, 20);
    turned->setPosition(60, 20);
    scene->addChild(left);
    scene->addChild(turned);
    Picture p = draw(scene);
    EXPECT_TRUE(near(p, 20, 20, 250, 150, 30, 2));
    EXPECT_TRUE(near(p, 60, 20, 120, 40, 200, 2));
    EXPECT_TRUE(near(p, 5, 5, 0, 0, 0, 2));  // 20 x 20 frames, not the whole sheet
}

TEST_F(ImagesTest, ParticlePlistFindsItsPictureBesideItself) {
    std::filesystem::create_directories(resources.path() / "iPhone" / "effects");
    // White, fully opaque texels leave the particle colour unchanged, so the sums at the end
    // depend only on startColor and endColor.
    std::vector<uint8_t> rgba(8 * 8 * 4, 255);
    ASSERT_TRUE(engine::writeRgbaPng(resources.file("iPhone/effects/spark.png"), 8, 8, rgba.data()));
    // The plist names its picture as plain spark.png while the file lies in effects, so a lookup
    // from the resource root alone would not find it.
    std::ofstream(resources.file("iPhone/effects/burst.plist"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>totalParticles</key><string>5</string><key>emissionRate</key><string>100</string>"
           "<key>speed</key><string>0</string><key>startSize</key><string>8</string>"
           "<key>startColor</key><string>{0.1,0.4,0.8,1}</string><key>endColor</key><string>{0.1,0.4,0.8,1}</string>"
           "<key>textureFileName</key><string>spark.png</string><key>blendAdditive</key><string>1</string>"
           "</dict></plist>";
    engine::ParticleSystem* burst = engine::ParticleSystem::create("effects/burst.plist");
    ASSERT_NE(burst, nullptr);
    ASSERT_NE(burst->getTexture(), nullptr);
    EXPECT_EQ(burst->getTexture()->pixelWidth(), 8);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create({0, 0, 0, 255}, {80, 40}), -1);
    burst->setPosition(40, 20);
    scene->addChild(burst);
    // At 100 particles a second, 0.1 is time enough for ten, so the limit of five decides how many
    // there are.
    Picture p = draw(scene, 0.1);
    // Five motionless particles on one spot, added up: blue saturates, red is five
    // times one particle's 0.1.
    const uint8_t* centre = p.at(40, 20);
    // Blue would add up to 5 * 0.8 * 255 = 1020 and stops at 255. Red stays below the cap at
    // 127.5, so it counts the particles: four would give 102 and six 153, both outside the
    // tolerance of 8.
    EXPECT_GT(centre[2], 250);
    EXPECT_NEAR(centre[0], 5 * 0.1 * 255, 8);
}

}  // namespace
}  // namespace rendertest
