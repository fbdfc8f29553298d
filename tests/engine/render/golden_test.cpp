// Every node kind drawn by the SDL backend into a software canvas, compared with the
// reference pictures in tests/engine/golden/ (QUILL_UPDATE_GOLDEN=1 rewrites them), plus
// direct pixel checks of what each picture must show whatever the reference says.
#include <gtest/gtest.h>

#include "engine/core/Value.h"
#include "engine/scene/GlyphLabel.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LineNode.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/render/RenderFixture.h"

namespace rendertest {
namespace {

using engine::Color4B;

// Only red, green and blue are compared; the alpha byte px[3] is ignored. The tolerance is
// inclusive for each channel by itself, so with the default of 12 a red of 52 still matches the
// backdrop's 40 and 53 does not.
bool near(const uint8_t* px, Color4B c, int tolerance = 12) {
    return std::abs(px[0] - c.r) <= tolerance && std::abs(px[1] - c.g) <= tolerance &&
           std::abs(px[2] - c.b) <= tolerance;
}

::testing::AssertionResult pixelIs(const Picture& p, int x, int y, Color4B c) {
    // Coordinates count from the top left of the finished picture, while node positions in these
    // scenes count y upwards from the bottom. A point at height y on a canvas h high is therefore
    // found at row h - y.
    const uint8_t* px = p.at(x, y);
    if (near(px, c)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(px[0]) << "," << int(px[1])
                                         << "," << int(px[2]) << ", expected " << int(c.r) << "," << int(c.g) << ","
                                         << int(c.b);
}

constexpr Color4B kBackdrop{40, 40, 48, 255};

engine::Scene* sceneWithBackdrop(float w, float h) {
    engine::Scene* scene = engine::Scene::create();
    // The order of -10 puts the backdrop under the nodes the tests add without an order, whichever
    // is added first.
    scene->addChild(engine::LayerColor::create(kBackdrop, {w, h}), -10);
    return scene;
}

// Adds nothing to RenderFixture; it only gives these tests a suite name of their own.
class GoldenTest : public RenderFixture {};

TEST_F(GoldenTest, SpriteKeepsItsPictureUprightAtItsAnchor) {
    openCanvas(96, 64);
    engine::Scene* scene = sceneWithBackdrop(96, 64);
    engine::Sprite* sprite = engine::Sprite::createWithTexture(quadrants());
    // ASSERT ends the test here, because the next lines would dereference a null sprite.
    ASSERT_NE(sprite, nullptr);
    // This is the middle of the 96 x 64 canvas, row 32 counted from either end, so the four checks
    // below depend on the picture's own orientation and not on where the sprite lands.
    sprite->setPosition(48, 32);
    scene->addChild(sprite);
    Picture p = draw(scene);
    // The picture's top left (red) is drawn at the top left on screen: y is flipped once.
    EXPECT_TRUE(pixelIs(p, 40, 24, {230, 30, 30, 255}));
    EXPECT_TRUE(pixelIs(p, 56, 24, {30, 200, 30, 255}));
    EXPECT_TRUE(pixelIs(p, 40, 40, {30, 60, 230, 255}));
    EXPECT_TRUE(pixelIs(p, 56, 40, {255, 255, 255, 255}));
    EXPECT_TRUE(pixelIs(p, 20, 32, kBackdrop));
    EXPECT_TRUE(matchesGolden("sprite", p));
}

TEST_F(GoldenTest, RotatedScaledTintedSpriteFollowsItsWholeTransform) {
    openCanvas(128, 96);
    engine::Scene* scene = sceneWithBackdrop(128, 96);
    engine::Node* parent = engine::Node::create();
    parent->setPosition(64, 48);
    // The opacity sits on the parent and the tint on the child, so the reference picture shows
    // whether both reach the same pixels.
    parent->setOpacity(200);
    engine::Sprite* sprite = engine::Sprite::createWithTexture(quadrants());
    // With the anchor in the corner, rotation and scale both leave that corner fixed, which gives
    // the direct checks a known point at (64, 48).
    sprite->setAnchorPoint({0, 0});
    sprite->setRotation(30);
    sprite->setScale(1.5f, 0.75f);
    sprite->setColor({255, 200, 200});
    parent->addChild(sprite);
    scene->addChild(parent);
    Picture p = draw(scene);
    // The anchor corner (bottom left, blue) sits at the parent's origin.
    EXPECT_FALSE(near(p.at(66, 46), kBackdrop));
    // Four pixels left of the origin and four below it, on the far side of the anchor corner,
    // nothing may be drawn. A sprite turned about its middle would cover this spot.
    EXPECT_TRUE(pixelIs(p, 60, 52, kBackdrop));
    EXPECT_TRUE(matchesGolden("sprite_rotated_scaled", p));
}

TEST_F(GoldenTest, NineSliceKeepsItsCornersWhenStretched) {
    openCanvas(128, 80);
    engine::Scene* scene = sceneWithBackdrop(128, 80);
    // 24 x 24: an orange 6-pixel border with a red corner dot, a teal centre.
    engine::Texture* panel = paint(24, 24, [](int x, int y) {
        // The dot is tested before the border because its 3 x 3 pixels lie inside the border; the
        // other way round it would come out orange.
        if (x < 3 && y < 3) return Color4B{255, 0, 0, 255};
        bool border = x < 6 || y < 6 || x >= 18 || y >= 18;
        return border ? Color4B{250, 160, 40, 255} : Color4B{20, 140, 140, 255};
    });
    // The four insets of 6 match the painted border, so the middle piece is the 12 x 12 teal
    // square (columns and rows 6 to 17).
    engine::NineSliceSprite* nine =
        engine::NineSliceSprite::createWithSpriteFrame(engine::SpriteFrame::createWithTexture(panel), {6, 6, 6, 6});
    ASSERT_NE(nine, nullptr);
    // Taking 6 pixels off each side leaves an 88 x 48 middle, stretched from 12 x 12.
    nine->setPreferredSize({100, 60});
    nine->setAnchorPoint({0, 0});
    // The panel spans heights 10 to 70, so its top edge is at row 80 - 70 = 10.
    nine->setPosition(14, 10);
    scene->addChild(nine);
    Picture p = draw(scene);
    // Top left corner of the panel on screen is (14, 10): the red dot keeps its 3 pixels.
    EXPECT_TRUE(pixelIs(p, 15, 11, {255, 0, 0, 255}));
    // Column 18 is 4 pixels into the panel, past the 3-pixel dot and still in the border. Plain
    // stretching by 100 / 24 would widen the dot to about 12 pixels and leave red here.
    EXPECT_TRUE(pixelIs(p, 18, 11, {250, 160, 40, 255}));
    // The border stays 6 pixels wide while the centre stretches.
    EXPECT_TRUE(pixelIs(p, 18, 40, {250, 160, 40, 255}));
    EXPECT_TRUE(pixelIs(p, 22, 40, {20, 140, 140, 255}));
    // Column 110 is 96 pixels into the panel, and the right border starts at 100 - 6 = 94.
    EXPECT_TRUE(pixelIs(p, 110, 40, {250, 160, 40, 255}));
    EXPECT_TRUE(matchesGolden("nine_slice", p));
}

// The nine results are judged by the reference picture alone, with no pixel checks of single
// glyphs.
TEST_F(GoldenTest, LabelsSitInTheirBoxesByEachAlignment) {
    openCanvas(330, 200);
    engine::Scene* scene = sceneWithBackdrop(330, 200);
    const engine::TextHAlignment hs[] = {engine::TextHAlignment::Left, engine::TextHAlignment::Center,
                                         engine::TextHAlignment::Right};
    const engine::TextVAlignment vs[] = {engine::TextVAlignment::Top, engine::TextVAlignment::Center,
                                         engine::TextVAlignment::Bottom};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // Rows are laid out from the top although y grows upwards: row 0 gets y = 130 and row
            // 2 gets y = 10. Steps of 105 and 60 leave a 5-unit gap between boxes of 100 x 55.
            float x = 10 + col * 105.0f, y = 200 - 10 - (row + 1) * 60.0f;
            engine::LayerColor* box = engine::LayerColor::create({70, 70, 90, 255}, {100, 55});
            box->setPosition(x, y);
            scene->addChild(box);
            // The label has the same dimensions as the box behind it, so the text's place within
            // the visible box shows the alignment.
            engine::Label* label = engine::Label::create("Ag 7", "Arial", 16, {100, 55}, hs[col], vs[row]);
            label->setAnchorPoint({0, 0});
            label->setPosition(x, y);
            label->setColor({255, 230, 120});
            scene->addChild(label);
        }
    Picture p = draw(scene);
    EXPECT_TRUE(matchesGolden("label_alignment", p));
}

TEST_F(GoldenTest, GlyphSheetLabelDrawsCellsInSheetOrder) {
    openCanvas(96, 40);
    engine::Scene* scene = sceneWithBackdrop(96, 40);
    // Five cells a row, two rows: cell n is one flat colour with n+1 dark dots on top.
    const Color4B colours[10] = {{250, 80, 80, 255},  {80, 250, 80, 255},  {80, 80, 250, 255},  {250, 250, 80, 255},
                                 {80, 250, 250, 255}, {250, 80, 250, 255}, {250, 160, 40, 255}, {160, 40, 250, 255},
                                 {40, 160, 100, 255}, {200, 200, 200, 255}};
    engine::Texture* sheet = paint(60, 32, [&](int x, int y) {
        // Cells count along a row first, then down: the pixel (37, 20) is in row 1, column 3,
        // which is cell 1 * 5 + 3 = 8.
        int cell = (y / 16) * 5 + x / 12;
        int cx = x % 12, cy = y % 16;
        // The dots are single pixels on the odd columns of a cell's second row. Cell 2 gets them
        // at columns 1, 3 and 5, as cx / 2 is then 0, 1 and 2. Being near the top edge, they also
        // show in the reference picture if a cell is drawn upside down.
        if (cy == 1 && cx % 2 == 1 && cx / 2 <= cell) return Color4B{0, 0, 0, 255};
        return colours[cell];
    });
    // '0' is the character of cell 0, so '7' stands for cell 7, in the sheet's second row. The
    // text therefore takes cells from both rows and out of order.
    engine::GlyphLabel* label = engine::GlyphLabel::createWithTexture("3071", sheet, 12, 16, '0');
    ASSERT_NE(label, nullptr);
    label->setPosition(48, 20);
    scene->addChild(label);
    Picture p = draw(scene);
    // Four cells of 12 centred on x = 48: 24..72; the colours follow "3071".
    EXPECT_TRUE(pixelIs(p, 30, 24, colours[3]));
    // Row 24 avoids the dots: the label covers rows 12 to 28, with its dots on row 13. The columns
    // 30, 42, 54 and 66 are the middles of the four cells.
    EXPECT_TRUE(pixelIs(p, 42, 24, colours[0]));
    EXPECT_TRUE(pixelIs(p, 54, 24, colours[7]));
    EXPECT_TRUE(pixelIs(p, 66, 24, colours[1]));
    EXPECT_TRUE(pixelIs(p, 20, 24, kBackdrop));
    EXPECT_TRUE(matchesGolden("glyph_label", p));
}

TEST_F(GoldenTest, ProgressBarsFillFromTheLeft) {
    openCanvas(120, 72);
    engine::Scene* scene = sceneWithBackdrop(120, 72);
    // Red runs from 155 to 254 across the picture, inside a byte's range. In the reference this
    // tells a bar that is cut at half from one that squeezes the whole picture into half the
    // width.
    engine::Texture* fill = paint(100, 12, [](int x, int) { return Color4B{uint8_t(155 + x), 200, 40, 255}; });
    const float percents[] = {0, 50, 100};
    for (int i = 0; i < 3; ++i) {
        engine::ProgressBar* bar = engine::ProgressBar::create(engine::Sprite::createWithTexture(fill));
        ASSERT_NE(bar, nullptr);
        bar->setPercentage(percents[i]);
        // Heights 56, 36 and 16 for the three bars, which become rows 16, 36 and 56.
        bar->setPosition(60, 72 - 16 - i * 20.0f);
        scene->addChild(bar);
    }
    Picture p = draw(scene);
    // Rows at y = 16, 36, 56 from the top; the bars span x = 10..110.
    EXPECT_TRUE(pixelIs(p, 12, 16, kBackdrop));   // 0 %: nothing
    EXPECT_FALSE(near(p.at(12, 36), kBackdrop));  // 50 %: the left half
    EXPECT_FALSE(near(p.at(58, 36), kBackdrop));
    // The 50 % edge is at x = 60, so columns 58 and 62 check it from two pixels on either side.
    EXPECT_TRUE(pixelIs(p, 62, 36, kBackdrop));
    EXPECT_FALSE(near(p.at(107, 56), kBackdrop));  // 100 %: all of it
    EXPECT_TRUE(matchesGolden("progress_bars", p));
}

TEST_F(GoldenTest, AdditiveParticleBurstBrightensWhereParticlesOverlap) {
    openCanvas(128, 128);
    engine::Scene* scene = engine::Scene::create();
    // Black adds nothing to the particles' light, so the red read back below comes from them
    // alone.
    scene->addChild(engine::LayerColor::create({0, 0, 0, 255}, {128, 128}), -10);
    engine::Dictionary* plist = engine::Dictionary::create();
    // An emission rate of 600 over a duration of 0.1 gives the full 60 particles. Start and end
    // values of size and colour are equal, so a particle's age does not change its brightness.
    const std::pair<const char*, const char*> values[] = {
        {"totalParticles", "60"},
        {"duration", "0.1"},
        {"emissionRate", "600"},
        {"life", "1"},
        {"angle", "90"},
        {"angleVariance", "180"},
        {"speed", "60"},
        {"speedVariance", "20"},
        {"startSize", "16"},
        {"endSize", "16"},
        {"startColor", "{0.6,0.3,0.1,1}"},
        {"endColor", "{0.6,0.3,0.1,1}"},
        {"blendAdditive", "1"},
    };
    // setString takes the value first and the key second.
    for (const auto& [key, value] : values) plist->setString(value, key);
    engine::ParticleSystem* burst = engine::ParticleSystem::createWithDictionary(plist);
    ASSERT_NE(burst, nullptr);
    EXPECT_TRUE(burst->isBlendAdditive());
    burst->setPosition(64, 64);
    scene->addChild(burst);
    // The time of 0.4 lies after the 0.1 duration and before the life of 1, so emission is over
    // and the particles still exist.
    Picture p = draw(scene, 0.4);
    // Overlapping quads add up past a single particle's colour.
    int brightest = 0;
    // Steps of four visit the red byte of each RGBA pixel.
    for (size_t i = 0; i < p.rgba.size(); i += 4) brightest = std::max(brightest, int(p.rgba[i]));
    // One particle's red is 0.6 * 255 = 153 and the limit is 173, which only added light can pass:
    // two particles already reach the cap of 255.
    EXPECT_GT(brightest, 0.6 * 255 + 20);
    EXPECT_TRUE(matchesGolden("particle_burst", p));
}

TEST_F(GoldenTest, ScrollViewClipsItsContainerToItsBounds) {
    openCanvas(120, 100);
    engine::Scene* scene = sceneWithBackdrop(120, 100);
    engine::ScrollView* view = engine::ScrollView::create({80, 60});
    ASSERT_NE(view, nullptr);
    view->setPosition(20, 20);
    // A 200 x 200 checkerboard of 20-unit squares in the container.
    engine::Node* board = view->getContainer();
    board->setContentSize({200, 200});
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            Color4B c = (i + j) % 2 ? Color4B{240, 240, 240, 255} : Color4B{200, 40, 40, 255};
            engine::LayerColor* square = engine::LayerColor::create(c, {20, 20});
            square->setPosition(i * 20.0f, j * 20.0f);
            board->addChild(square);
        }
    // The offset moves the board's lower left corner to (20 - 30, 20 - 40) = (-10, -20) on the
    // canvas. The board then reaches past all four sides of the view, so each edge has something
    // to cut off.
    view->setContentOffset({-30, -40});
    scene->addChild(view);
    // The check inside asks only for something other than the backdrop, since either colour of the
    // checkerboard is right there.
    Picture p = draw(scene);
    // Inside the view (x 20..100, y 20..80 from the bottom: rows 20..80 from the top).
    EXPECT_FALSE(near(p.at(50, 50), kBackdrop));
    // Just outside each edge the board is cut off.
    EXPECT_TRUE(pixelIs(p, 18, 50, kBackdrop));
    EXPECT_TRUE(pixelIs(p, 102, 50, kBackdrop));
    EXPECT_TRUE(pixelIs(p, 50, 18, kBackdrop));
    EXPECT_TRUE(pixelIs(p, 50, 82, kBackdrop));
    EXPECT_TRUE(matchesGolden("scroll_view_clip", p));
}

TEST_F(GoldenTest, PolylineDrawsEverySegmentAtItsWidth) {
    openCanvas(100, 60);
    engine::Scene* scene = sceneWithBackdrop(100, 60);
    engine::LineNode* line = engine::LineNode::create({{10, 10}, {50, 50}, {90, 10}}, 6, {80, 220, 255, 255});
    scene->addChild(line);
    Picture p = draw(scene);
    EXPECT_TRUE(pixelIs(p, 50, 12, {80, 220, 255, 255}));  // the apex (y 50 up is row 10)
    EXPECT_TRUE(pixelIs(p, 30, 30, {80, 220, 255, 255}));  // middle of the first segment
    // This point lies between the two legs, well below the apex. It would be coloured if the three
    // points were filled as a triangle instead of drawn as a line.
    EXPECT_TRUE(pixelIs(p, 50, 40, kBackdrop));
    EXPECT_TRUE(matchesGolden("polyline", p));
}

}  // namespace
}  // namespace rendertest
