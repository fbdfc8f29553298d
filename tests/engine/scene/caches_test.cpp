// Texture and sprite-frame caches: sheets in the documented format, names resolved
// through the file utilities, and dropping what nothing uses.
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace engine;

namespace {

// Runs the caches on real files in the test's temporary directory. That directory is also the
// resource root, so a picture can be asked for by full path or by bare name.
class CacheTest : public scenetest::SceneTest {
protected:
    // Writes a picture and the sheet that names it side by side, and returns the sheet's path. The
    // first frame spells out every key; the second leaves out offset and source size to exercise
    // the defaults.
    std::string sheet() {
        picture("SlotSheet.png", 256, 256);
        return writeFile("SlotSheet.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>7.png</key><dict>
      <key>frame</key><string>{{2,4},{100,120}}</string>
      <key>offset</key><string>{1,-2}</string>
      <key>rotated</key><false/>
      <key>sourceSize</key><string>{104,126}</string>
    </dict>
    <key>Debris1.png</key><dict>
      <key>frame</key><string>{{110,4},{30,10}}</string>
      <key>rotated</key><true/>
    </dict>
  </dict>
  <key>metadata</key><dict><key>textureFileName</key><string>SlotSheet.png</string></dict>
</dict></plist>)");
    }
};

TEST_F(CacheTest, SheetFramesCarryRectOffsetTurnAndSourceSize) {
    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile(sheet()));
    SpriteFrame* seven = SpriteFrameCache::shared().getSpriteFrameByName("7.png");
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->getRect(), Rect(2, 4, 100, 120));
    EXPECT_EQ(seven->getOffset(), Vec2(1, -2));
    EXPECT_FALSE(seven->isRotated());
    EXPECT_EQ(seven->getOriginalSize(), Size(104, 126));
    SpriteFrame* debris = SpriteFrameCache::shared().getSpriteFrameByName("Debris1.png");
    ASSERT_NE(debris, nullptr);
    EXPECT_TRUE(debris->isRotated());
    // No source size is given for this frame, so the size of its rectangle is used.
    EXPECT_EQ(debris->getOriginalSize(), Size(30, 10));
    // Both frames share the one texture of the sheet.
    EXPECT_EQ(seven->getTexture(), debris->getTexture());
    // The name ends in that of an existing frame; lookup must match whole names only.
    EXPECT_FALSE(SpriteFrameCache::shared().hasSpriteFrame("ThemeDebris1.png"));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("ThemeDebris1.png"), nullptr);
    // The sprite takes the untrimmed source size, not the 100 x 120 cut from the sheet.
    EXPECT_EQ(Sprite::createWithSpriteFrameName("7.png")->getContentSize(), Size(104, 126));
}

TEST_F(CacheTest, ResourceNamesResolveThroughTheSearchPathAndLoadOnce) {
    // Opening a file for writing does not create its directory, so the search path's folder has to
    // exist first.
    std::filesystem::create_directories(dir.path() / "iPhone");
    picture("iPhone/GoldenCoin.png", 32, 32);
    Texture* first = TextureCache::shared().addImage("GoldenCoin.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), Size(32, 32));
    EXPECT_EQ(TextureCache::shared().addImage("GoldenCoin.png"), first);
    // The factory counts successful loads, so 1 proves that the second request came from the
    // cache.
    EXPECT_EQ(factory.loads, 1);
    EXPECT_EQ(TextureCache::shared().addImage("NoSuchPicture.png"), nullptr);
    // No frame has this name, so the call falls back to the file and gets the cached texture.
    Sprite* fromFileName = Sprite::createFromFrameOrFile("GoldenCoin.png");
    ASSERT_NE(fromFileName, nullptr);
    EXPECT_EQ(fromFileName->getTexture(), first);
}

TEST_F(CacheTest, UnusedFramesAndTexturesAreDroppedUsedOnesKept) {
    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile(sheet()));
    // The sprite belongs to no scene; this reference alone keeps it, its frame and the sheet's
    // texture in use.
    RefPtr<Sprite> inUse = Sprite::createWithSpriteFrameName("7.png");
    picture("Lonely.png", 4, 4);
    ASSERT_NE(TextureCache::shared().addImage(dir.file("Lonely.png")), nullptr);
    director().step(Director::kFixedStep);
    // Frames go before textures, because a cached frame still holds its texture. Here only the
    // debris frame is unused, and after that only the lonely picture.
    EXPECT_EQ(SpriteFrameCache::shared().removeUnusedSpriteFrames(), 1u);
    EXPECT_EQ(TextureCache::shared().removeUnusedTextures(), 1u) << "the sheet stays for the sprite";
    EXPECT_TRUE(SpriteFrameCache::shared().hasSpriteFrame("7.png"));
    inUse = nullptr;
    SpriteFrameCache::shared().removeUnusedSpriteFrames();
    EXPECT_EQ(TextureCache::shared().removeUnusedTextures(), 1u);
    EXPECT_EQ(TextureCache::shared().count(), 0u);
}

TEST_F(CacheTest, WithoutAFactoryPicturesFailCleanly) {
    TextureCache::shared().setFactory(nullptr);
    EXPECT_EQ(Sprite::create(picture("x.png", 4, 4)), nullptr);
    // The sheet itself is well formed, but without its texture the whole load reports failure.
    EXPECT_FALSE(SpriteFrameCache::shared().addSpriteFramesWithFile(sheet()));
}

}  // namespace
