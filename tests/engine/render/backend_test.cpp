// The letterbox mapping, the SDL renderer's clips and bars, and the headless recorder.
#include <gtest/gtest.h>

#include "engine/render/HeadlessRenderer.h"
#include "engine/render/Letterbox.h"
#include "engine/render/SoftwareCanvas.h"

namespace {

using engine::Letterbox;
using engine::Rect;
using engine::Size;
using engine::Vec2;

TEST(LetterboxTest, FitsTheDesignWholeAndCentredInAnyOutput) {
    struct Case {
        Size output;
        float scale;
        Rect viewport;
    };
    const Size design{1136, 640};
    const Case cases[] = {
        {{1136, 640}, 1, {0, 0, 1136, 640}},    {{2272, 1280}, 2, {0, 0, 2272, 1280}},  // high-DPI: twice the pixels
        {{1136, 1136}, 1, {0, 248, 1136, 640}},                                         // bars above and below
        {{2000, 640}, 1, {432, 0, 1136, 640}},                                          // bars left and right
        {{568, 640}, 0.5f, {0, 160, 568, 320}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.output.width << " x " << c.output.height);
        Letterbox box(design, c.output);
        EXPECT_FLOAT_EQ(box.scale(), c.scale);
        EXPECT_EQ(box.viewport(), c.viewport);
        // The design's top left is the viewport's top left; y is flipped.
        EXPECT_EQ(box.designToPixel({0, 640}), c.viewport.origin);
        Vec2 bottomRight = box.designToPixel({1136, 0});
        EXPECT_FLOAT_EQ(bottomRight.x, c.viewport.maxX());
        EXPECT_FLOAT_EQ(bottomRight.y, c.viewport.maxY());
        Vec2 back = box.pixelToDesign(box.designToPixel({300, 100}));
        EXPECT_NEAR(back.x, 300, 1e-3);
        EXPECT_NEAR(back.y, 100, 1e-3);
    }
}

TEST(LetterboxTest, AnEmptyOutputKeepsAUsableMapping) {
    Letterbox box({1136, 640}, {0, 0});  // a minimised window
    Vec2 p = box.pixelToDesign({10, 10});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

engine::Vertex at(float x, float y) {
    return {{x, y}, {}, {255, 255, 255, 255}};
}

TEST(SdlRendererTest, BarsStayBlackAndNestedClipsIntersect) {
    auto canvas = engine::SoftwareCanvas::create(100, 100);
    ASSERT_TRUE(canvas);
    engine::SdlRenderer& r = canvas->renderer();
    r.setDesignSize({100, 50});  // letterboxed: rows 25..75 of the canvas
    r.beginFrame({0, 0, 255, 255});
    const engine::Vertex square[4] = {at(-50, -50), at(150, -50), at(-50, 150), at(150, 150)};
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    r.pushClip({10, 10, 60, 30});
    r.pushClip({40, 0, 100, 100});  // leaves x 40..70, y 10..40
    r.drawTriangles(nullptr, square, 4, quad, 6, engine::BlendMode::Normal);
    r.popClip();
    r.popClip();
    r.popClip();  // one too many: logged and ignored
    r.endFrame();
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(r.readPixels(w, h, px));
    auto red = [&](int x, int y) { return px[(static_cast<size_t>(y) * w + x) * 4]; };
    auto blue = [&](int x, int y) { return px[(static_cast<size_t>(y) * w + x) * 4 + 2]; };
    EXPECT_EQ(blue(50, 10), 0);   // the bar above the design area
    EXPECT_EQ(blue(5, 70), 255);  // the design area, cleared blue
    EXPECT_EQ(red(50, 50), 255);  // inside both clips (design y 25 is row 50)
    EXPECT_EQ(red(30, 50), 0);    // inside the first clip only
    EXPECT_EQ(red(50, 30), 0);    // design y 45: above the clips
    EXPECT_EQ(red(50, 5), 0);     // the quad reaches the bars, the design area stops it
}

// Upright quads are blitted, opaque cut-outs without blending: each way must still show
// what the triangles would, whatever half of a sheet the quad cuts out.
TEST(SdlRendererTest, CutOutsOfASheetShowTheirOwnPixelsBlendedOnlyWhereTheyAreTransparent) {
    auto canvas = engine::SoftwareCanvas::create(40, 20);
    ASSERT_TRUE(canvas);
    engine::SdlRenderer& r = canvas->renderer();
    r.setDesignSize({40, 20});
    // A 4 x 2 sheet: the left half opaque, red then green; the right half clear.
    const uint8_t sheet[32] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0,
                               255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0};
    engine::RefPtr<engine::Texture> texture =
        engine::RefPtr<engine::Texture>::adopt(r.textureFactory().createTexture(4, 2, sheet));
    ASSERT_TRUE(texture);
    struct Case {
        const char* what;
        float u0, u1;  // the cut-out, u1 < u0 mirrors it
        uint8_t alpha;
        uint8_t left[3], right[3];  // the pixels drawn at x 2 and x 17 of the quad
    };
    const Case cases[] = {
        {"opaque half", 0, 0.5f, 255, {255, 0, 0}, {0, 255, 0}},
        {"opaque half mirrored", 0.5f, 0, 255, {0, 255, 0}, {255, 0, 0}},
        {"opaque half at half alpha", 0, 0.5f, 128, {128, 0, 128}, {0, 128, 128}},
        {"clear half", 0.5f, 1, 255, {0, 0, 255}, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.beginFrame({0, 0, 255, 255});
        const engine::Color4B color{255, 255, 255, c.alpha};
        const engine::Vertex quad[4] = {{{10, 0}, {c.u0, 1}, color},
                                        {{30, 0}, {c.u1, 1}, color},
                                        {{10, 20}, {c.u0, 0}, color},
                                        {{30, 20}, {c.u1, 0}, color}};
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        r.drawTriangles(texture.get(), quad, 4, indices, 6, engine::BlendMode::Normal);
        r.endFrame();
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        ASSERT_TRUE(r.readPixels(w, h, px));
        auto expectPixel = [&](int x, const uint8_t rgb[3]) {
            const uint8_t* p = &px[(static_cast<size_t>(10) * w + x) * 4];
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], rgb[i], 2) << "x " << x << " channel " << i;
        };
        expectPixel(12, c.left);
        expectPixel(27, c.right);
        const uint8_t blue[3] = {0, 0, 255};
        expectPixel(5, blue);  // beside the quad
    }
}

TEST(HeadlessRendererTest, KeepsTheLastFinishedFrameWithItsClips) {
    engine::HeadlessRenderer r;
    const engine::Vertex tri[3] = {at(0, 0), at(10, 0), at(0, 20)};
    const uint16_t indices[3] = {0, 1, 2};
    r.beginFrame({1, 2, 3, 255});
    r.drawTriangles(nullptr, tri, 3, indices, 3, engine::BlendMode::Additive);
    r.pushClip({0, 0, 50, 50});
    r.pushClip({25, 25, 50, 50});
    r.drawTriangles(nullptr, tri, 3, indices, 3, engine::BlendMode::Normal);
    r.popClip();
    r.popClip();
    r.endFrame();
    ASSERT_EQ(r.lastFrame().size(), 2u);
    EXPECT_EQ(r.lastFrame()[0].blend, engine::BlendMode::Additive);
    EXPECT_FALSE(r.lastFrame()[0].clip.has_value());
    EXPECT_EQ(r.lastFrame()[1].clip, (Rect{25, 25, 25, 25}));
    EXPECT_EQ(r.lastFrame()[0].bounds(), (Rect{0, 0, 10, 20}));
    EXPECT_EQ(r.lastClearColor(), (engine::Color4B{1, 2, 3, 255}));

    // A frame in progress does not replace the last one until it ends.
    r.beginFrame({});
    EXPECT_EQ(r.lastFrame().size(), 2u);
    r.endFrame();
    EXPECT_TRUE(r.lastFrame().empty());
    EXPECT_EQ(r.framesDrawn(), 2u);
}

}  // namespace
