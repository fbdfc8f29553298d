// What nodes hand the renderer: world-space quads, texture coordinates, vertex colours
// and clip rectangles, captured by a recording renderer.
#include <algorithm>

#include "engine/scene/GlyphLabel.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LineNode.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace engine;

namespace {

// Runs small scenes for a frame and checks the quads, colours and clips that reach a recording
// renderer. SetUp installs the recorder on the director and starts a scene; a test adds nodes to
// it, calls frame() and reads renderer.calls. The recorder holds the latest frame's draws in
// drawing order, so a test that changes a node must step again before reading. In a sprite's quad
// vertex 0 is the picture's bottom left corner, 1 the bottom right, 2 the top left and 3 the top
// right. World y grows upwards while the texture's v grows downwards.
class DrawingTest : public scenetest::SceneTest {
protected:
    // The base SetUp has to come first, because the director must be ready before it takes the
    // renderer and a scene.
    void SetUp() override {
        SceneTest::SetUp();
        director().setRenderer(&renderer);
        scene = runScene();
    }
    void frame() { director().step(Director::kFixedStep); }
    scenetest::RecordingRenderer renderer;
    Scene* scene = nullptr;
};

// Compares within a thousandth, since rotations and texture divisions leave small float errors
// that an exact comparison would reject.
void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
}

TEST_F(DrawingTest, SpriteQuadCornersFollowTheWholeTransform) {
    Node* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2);
    scene->addChild(parent);
    Sprite* sprite = Sprite::create(picture("card.png", 40, 20));
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(10, 0);
    sprite->setRotation(90);
    parent->addChild(sprite);
    frame();
    ASSERT_EQ(renderer.calls.size(), 1u);
    const auto& v = renderer.calls[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    // Anchor at the centre, turned clockwise: the bottom left corner (-20,-10) of the
    // picture goes to (-10, 20) around the sprite, then doubled and moved.
    expectNear(v[0].position, {100 + 2 * (10 - 10), 200 + 2 * 20});
    // The top right corner (20, 10) turns clockwise to (10, -20). Adding the sprite's position
    // gives (20, -20), and the parent's scale and position bring it to (140, 160).
    expectNear(v[3].position, {100 + 2 * (10 + 10), 200 - 2 * 20});
    EXPECT_EQ(renderer.calls[0].indices.size(), 6u);
    // The bottom left corner reads v = 1 because v counts from the top of the picture. The node's
    // rotation moves positions and leaves texture coordinates alone.
    expectNear(v[0].texCoord, {0, 1});
    expectNear(v[3].texCoord, {1, 0});
}

TEST_F(DrawingTest, OpacityAndColourCascadeIntoVertexColours) {
    Node* parent = Node::create();
    parent->setOpacity(128);
    parent->setColor({255, 128, 0});
    scene->addChild(parent);
    Sprite* sprite = Sprite::create(picture("coin.png", 8, 8));
    sprite->setOpacity(128);
    parent->addChild(sprite);
    frame();
    ASSERT_EQ(renderer.calls.size(), 1u);
    Color4B c = renderer.calls[0].vertices[0].color;
    // Opacities multiply as fractions of 255: 128 * 128 / 255 is 64.25, stored as 64. The sprite
    // sets no colour of its own, so the parent's red, green and blue arrive unchanged.
    EXPECT_EQ(c.a, 64);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 128);
    EXPECT_EQ(c.b, 0);
}

TEST_F(DrawingTest, InvisibleNodesAndTheirChildrenDrawNothingAndZOrderSetsDrawOrder) {
    Sprite* back = Sprite::create(picture("back.png", 10, 10));
    Sprite* front = Sprite::create(picture("front.png", 10, 10));
    Sprite* hidden = Sprite::create(picture("hidden.png", 10, 10));
    // The child keeps its own visible flag, so it can be left out of the frame only because its
    // parent is hidden.
    hidden->addChild(Sprite::create(picture("under.png", 10, 10)));
    hidden->setVisible(false);
    // The front sprite is added before the back one, so insertion order alone would draw them the
    // wrong way round. The z values -1 and 5 have to decide.
    scene->addChild(front, 5);
    scene->addChild(back, -1);
    scene->addChild(hidden, 2);
    frame();
    // Four sprites are in the tree, but the hidden one and its child hand over no quad.
    ASSERT_EQ(renderer.calls.size(), 2u);
    EXPECT_EQ(renderer.calls[0].texture, back->getTexture());
    EXPECT_EQ(renderer.calls[1].texture, front->getTexture());
}

TEST_F(DrawingTest, RotatedSheetFrameMapsItsCornersToTheTurnedRegion) {
    // A 20 x 10 picture stored turned clockwise at (0,0) of a 100 x 100 sheet: it
    // covers 10 x 20 pixels there.
    Texture* sheet = new Texture(100, 100);
    SpriteFrame* frame = SpriteFrame::create(sheet, Rect(0, 0, 20, 10), true);
    // Drops the reference that new gave the test. From here the sheet lives through the sprite
    // frame that uses it.
    sheet->release();
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    sprite->setAnchorPoint({0, 0});
    scene->addChild(sprite);
    // The local variable frame hides the fixture's method of that name, hence the explicit this.
    this->frame();
    ASSERT_EQ(renderer.calls.size(), 1u);
    const auto& v = renderer.calls[0].vertices;
    expectNear(v[0].position, {0, 0});
    // On screen the quad has the upright size of 20 x 10, although the stored region is 10 wide
    // and 20 high. The region's 10 x 20 pixels of a 100 x 100 sheet end at u = 0.1 and v = 0.2.
    expectNear(v[3].position, {20, 10});
    expectNear(v[2].texCoord, {0.1f, 0.0f});  // picture top left: the region's top right
    expectNear(v[1].texCoord, {0.0f, 0.2f});  // picture bottom right: the region's bottom left
}

TEST_F(DrawingTest, TrimmedFrameSitsAtItsOffsetAndFlipMirrorsIt) {
    Texture* sheet = new Texture(64, 64);
    // A 10 x 10 trimmed picture of a 30 x 30 source, 5 units right of the centre.
    SpriteFrame* frame = SpriteFrame::create(sheet, Rect(0, 0, 10, 10), false, {5, 0}, {30, 30});
    sheet->release();
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    sprite->setAnchorPoint({0, 0});
    // The content size is that of the untrimmed source, so layout does not depend on how much of
    // the border was trimmed away.
    EXPECT_EQ(sprite->getContentSize(), Size(30, 30));
    scene->addChild(sprite);
    this->frame();
    // The source's centre is (15, 15) and the offset moves the trimmed picture's centre to (20,
    // 15). With a size of 10 x 10 it covers x from 15 to 25 and y from 10 to 20.
    expectNear(renderer.calls[0].vertices[0].position, {15, 10});
    sprite->setFlippedX(true);
    this->frame();
    // Flipping mirrors the offset too: the centre moves to x = 10 and the quad covers 5 to 15. The
    // corners swap sides, so vertex 0 is now on the right at 15 and vertex 1 on the left at 5.
    expectNear(renderer.calls[0].vertices[0].position, {15, 10});
    expectNear(renderer.calls[0].vertices[1].position, {5, 10});
}

TEST_F(DrawingTest, NineSliceKeepsCornersAndStretchesTheMiddle) {
    // The four insets of 10 cut the 30 x 30 picture into a grid of three by three pieces of 10 x
    // 10.
    NineSliceSprite* panel = NineSliceSprite::create(picture("DialogBg.png", 30, 30), {10, 10, 10, 10});
    ASSERT_NE(panel, nullptr);
    panel->setAnchorPoint({0, 0});
    panel->setContentSize({714, 558});
    scene->addChild(panel);
    frame();
    // One draw call for each piece of the grid, starting with the bottom left corner.
    ASSERT_EQ(renderer.calls.size(), 9u);
    // The start values lie far outside the panel, so the first vertex replaces them. The loop then
    // finds the extent of the nine pieces together, which must be the content size without gaps at
    // the border.
    float minX = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (auto& call : renderer.calls)
        for (auto& v : call.vertices) {
            minX = std::min(minX, v.position.x);
            maxX = std::max(maxX, v.position.x);
            maxY = std::max(maxY, v.position.y);
        }
    EXPECT_FLOAT_EQ(minX, 0);
    EXPECT_FLOAT_EQ(maxX, 714);
    EXPECT_FLOAT_EQ(maxY, 558);
    // The bottom left corner piece stays 10 x 10 and shows the picture's corner.
    const auto& corner = renderer.calls[0].vertices;
    expectNear(corner[3].position, {10, 10});
    expectNear(corner[0].texCoord, {0, 1});
    // The top right of the corner piece is 10 pixels from the left and 10 from the bottom of the
    // picture. Since v counts from the top, that is 20 of 30.
    expectNear(corner[3].texCoord, {10.0f / 30, 20.0f / 30});
}

TEST_F(DrawingTest, GlyphLabelDrawsOneCellPerCharacterFromTheSheet) {
    // Ten glyphs of 56 x 80 in one row, "0" first.
    GlyphLabel* label = GlyphLabel::create("305", picture("FreeSpinFont.png", 560, 80), 56, 80, '0');
    ASSERT_NE(label, nullptr);
    // Three characters of 56 units make 168.
    EXPECT_EQ(label->getContentSize(), Size(168, 80));
    label->setAnchorPoint({0, 0});
    scene->addChild(label);
    frame();
    ASSERT_EQ(renderer.calls.size(), 3u);
    // The column is the character's distance from the first one: "3" starts at 3 * 56 = 168 of 560
    // pixels, so u = 0.3, and "0" starts at 0.
    expectNear(renderer.calls[0].vertices[0].texCoord, {0.3f, 1.0f});
    expectNear(renderer.calls[1].vertices[0].texCoord, {0.0f, 1.0f});
    // The third cell starts after two cells of 56.
    expectNear(renderer.calls[2].vertices[0].position, {112, 0});
    // The sheet's ten columns hold "0" to "9", so "x" has no column and produces no quad, while
    // "1" is still drawn.
    label->setString("1x");
    frame();
    EXPECT_EQ(renderer.calls.size(), 1u) << "a character not on the sheet leaves its cell empty";
}

TEST_F(DrawingTest, ProgressBarFillsFromTheLeftByPercentage) {
    ProgressBar* bar = ProgressBar::create(Sprite::create(picture("bar.png", 200, 20)));
    ASSERT_NE(bar, nullptr);
    bar->setAnchorPoint({0, 0});
    scene->addChild(bar);
    bar->setPercentage(25);
    frame();
    ASSERT_EQ(renderer.calls.size(), 1u);
    // A quarter of 200 is 50. The texture is cut at u = 0.25 as well, so the picture is uncovered
    // from the left rather than squeezed into the shorter bar.
    expectNear(renderer.calls[0].vertices[3].position, {50, 20});
    expectNear(renderer.calls[0].vertices[3].texCoord, {0.25f, 0});
    // Values above the range are clamped to 100 when they are set.
    bar->setPercentage(150);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100);
    // An empty bar hands over no quad at all, not one of zero width.
    bar->setPercentage(0);
    frame();
    EXPECT_TRUE(renderer.calls.empty());
}

TEST_F(DrawingTest, LayerColorAndGradientColourTheirCorners) {
    LayerColor* dim = LayerColor::create({0, 0, 0, 180});
    scene->addChild(dim);
    frame();
    ASSERT_EQ(renderer.calls.size(), 1u);
    // A plain colour is drawn without a texture; the colour comes from the vertices alone.
    EXPECT_EQ(renderer.calls[0].texture, nullptr);
    EXPECT_EQ(renderer.calls[0].vertices[0].color, (Color4B{0, 0, 0, 180}));
    // Created without a size, the layer covers the whole 1136 x 640 scene.
    expectNear(renderer.calls[0].vertices[3].position, {1136, 640});
    // The dim layer has to go first, otherwise it would still be the frame's first call and the
    // checks below would read its colours.
    dim->removeFromParent();
    scene->addChild(LayerColor::createGradient({255, 0, 0, 255}, {0, 0, 255, 128}));
    frame();
    // The two colours sit on different corners with their own alpha, so opacity runs from 255 to
    // 128 along with the colour.
    EXPECT_EQ(renderer.calls[0].vertices[0].color, (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(renderer.calls[0].vertices[2].color, (Color4B{0, 0, 255, 128}));
}

TEST_F(DrawingTest, LineNodeDrawsAWidePolylineInItsColour) {
    LineNode* line = LineNode::create({{0, 0}, {100, 0}, {100, 100}}, 8, {255, 0, 0, 255});
    scene->addChild(line);
    line->setPosition(10, 10);
    frame();
    ASSERT_EQ(renderer.calls.size(), 1u);
    const auto& call = renderer.calls[0];
    // The indices form whole triangles. The lower bound leaves room for extra triangles beyond the
    // two of each segment, such as those that fill a corner.
    EXPECT_EQ(call.indices.size() % 3, 0u);
    EXPECT_GE(call.indices.size(), 12u) << "two segments of two triangles each";
    // The first segment is 8 wide around y = 10.
    expectNear(call.vertices[0].position, {10, 14});
    expectNear(call.vertices[1].position, {10, 6});
    for (auto& v : call.vertices) EXPECT_EQ(v.color, (Color4B{255, 0, 0, 255}));
}

TEST_F(DrawingTest, ScrollViewClipsItsContentToTheViewInWorldSpace) {
    ScrollView* view = ScrollView::create({300, 200});
    view->setPosition(50, 60);
    scene->addChild(view);
    view->getContainer()->setContentSize({900, 200});
    // The sprite's centre sits on the container's corner, so part of it lies outside the view. It
    // is still handed over, and cutting it off is left to the clip.
    view->getContainer()->addChild(Sprite::create(picture("card.png", 10, 10)));
    frame();
    ASSERT_EQ(renderer.clipHistory.size(), 1u);
    // The view's position is its bottom left corner, so the clip starts exactly at (50, 60).
    EXPECT_EQ(renderer.clipHistory[0], Rect(50, 60, 300, 200));
    ASSERT_EQ(renderer.calls.size(), 1u);
    EXPECT_EQ(renderer.calls[0].clips.size(), 1u) << "the content is drawn inside the clip";
    // Each pushed clip must be popped within the frame, or whatever is drawn after the view would
    // be cut by it too.
    EXPECT_TRUE(renderer.clips.empty()) << "pushed and popped";
}

TEST_F(DrawingTest, LabelRendersOnlyWhenItsTextOrStyleChanges) {
    scenetest::BoxRasterizer rasterizer;
    TextRasterizer::install(&rasterizer);
    Label* label = Label::create("WINS:500", "Helvetica-Bold", 40);
    scene->addChild(label);
    // The text is rasterised on creation, before any frame, because the content size is taken from
    // the result.
    EXPECT_EQ(rasterizer.calls, 1);
    EXPECT_EQ(label->getContentSize(), Size(80, 20));
    // Setting the same text or size again, moving the label and drawing it twice must all reuse
    // the existing picture.
    label->setString("WINS:500");
    label->setFontSize(40);
    label->setPosition(100, 100);
    frame();
    frame();
    EXPECT_EQ(rasterizer.calls, 1);
    label->setString("WINS:1000");
    // A real change rasterises at once in the setter rather than in the next frame.
    EXPECT_EQ(rasterizer.calls, 2);
    EXPECT_EQ(rasterizer.last.fontName, "Helvetica-Bold");
    frame();
    ASSERT_EQ(renderer.calls.size(), 1u);
    EXPECT_EQ(renderer.calls[0].texture, label->getTexture());
    // Nine characters at 10 units each make a 90 x 20 picture. Centred on (100, 100), its bottom
    // left corner is at (100 - 45, 100 - 10).
    expectNear(renderer.calls[0].vertices[0].position, {55, 90});
}

TEST_F(DrawingTest, LabelShadowAndOutlineAreDrawnBehindTheTextInTheirOwnColours) {
    scenetest::BoxRasterizer rasterizer;
    TextRasterizer::install(&rasterizer);
    Label* label = Label::create("BIG", "AardvarkBold", 44);
    label->setAnchorPoint({0, 0});
    label->setColor({255, 255, 0});
    label->setOpacity(128);
    label->enableShadow({0, 0, 0, 255}, {-2, 2});
    label->enableOutline({255, 0, 0, 255}, 3);
    scene->addChild(label);
    frame();
    ASSERT_EQ(renderer.calls.size(), 10u) << "shadow, eight outline copies, the text";
    // All ten quads share one rasterised picture; shadow and outline are copies of it with another
    // offset and tint.
    EXPECT_EQ(rasterizer.calls, 1);
    expectNear(renderer.calls[0].vertices[0].position, {-2, 2});
    // The label's opacity also fades its effects: 255 * 128 / 255 gives 128.
    EXPECT_EQ(renderer.calls[0].vertices[0].color, (Color4B{0, 0, 0, 128}));
    // The first outline copy is moved by the outline width of 3 along x.
    expectNear(renderer.calls[1].vertices[0].position, {3, 0});
    EXPECT_EQ(renderer.calls[1].vertices[0].color, (Color4B{255, 0, 0, 128}));
    // The text comes last, so it covers the copies beneath it.
    EXPECT_EQ(renderer.calls[9].vertices[0].color, (Color4B{255, 255, 0, 128}));
    label->disableShadow();
    label->disableOutline();
    frame();
    EXPECT_EQ(renderer.calls.size(), 1u);
}

TEST_F(DrawingTest, LabelWithoutARasteriserLaysOutFromAnEstimateAndDrawsNothing) {
    Label* line = Label::create("abcd", "Arial", 20);
    // Four characters at size 20 come out near 44 wide, about 0.55 of the font size each, and one
    // line is 1.2 times the font size high.
    EXPECT_NEAR(line->getContentSize().width, 44, 1);
    EXPECT_NEAR(line->getContentSize().height, 24, 1);
    // The width of 200 is fixed, and the height of 0 lets the box grow with its lines. A single
    // line at size 30 would be 36 high, so anything above that shows wrapping.
    Label* boxed = Label::create("one two three four five six", "AardvarkBold", 30, {200, 0});
    EXPECT_FLOAT_EQ(boxed->getContentSize().width, 200);
    EXPECT_GT(boxed->getContentSize().height, 36) << "wrapped onto more lines";
    // The last three bytes encode one UTF-8 character, so the count is nine plus one and not the
    // twelve bytes of the string.
    EXPECT_EQ(TextRasterizer::countCharacters("Quit Game\xEF\xBC\x9F"), 10u);
    scene->addChild(line);
    frame();
    EXPECT_TRUE(renderer.calls.empty());
}

}  // namespace
