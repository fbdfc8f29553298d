// A canvas that redraws only what changed (as a window without a GPU draws): each frame of
// a busy scene, moved at random with a fixed seed, must be exactly the whole redraw of the
// same frame; a frame in which nothing changed must draw nothing; and a canvas drawing
// that way must end on the very picture of a canvas drawing every frame whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>

#include "engine/core/Value.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LineNode.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/render/RenderFixture.h"

namespace rendertest {
namespace {

using engine::Color4B;

struct Screen {
    const char* name;
    int width, height;  // the canvas
    float designWidth, designHeight;
};

// One pixel of the design each, bars beside it, and a scale that puts edges between pixels.
const Screen kScreens[] = {
    {"design size", 240, 160, 240, 160},
    {"bars left and right", 300, 160, 240, 160},
    {"scaled by 1.5", 360, 240, 240, 160},
};

// Every kind of draw the backend has: copies, filled sprites (scaled, turned, tinted,
// mirrored), glowing particles, solid and gradient fills (upright and turned), a polyline
// mesh, a nine-slice, labels and a clipped scroll view; the frame changes some at random.
struct Pictures {
    engine::Texture* quadrants;  // opaque texels of every colour, so a texel picked wrong shows
    engine::Texture* backdrop;   // 128 x 96 of the same
    engine::Texture* pane;       // 96 x 80, half see-through
    engine::Texture* glow;       // a soft see-through diamond
    engine::Texture* panel;      // a frame for the nine-slice
};

// Builds the scene and then changes it, drawing its random choices from one generator. Two
// playgrounds with the same seed, called in the same order, go through the same changes, which the
// second test relies on. The node pointers are plain ones into the scene tree, so a playground
// must not be used after its scene is gone.
class Playground {
public:
    Playground(const Pictures& pictures, engine::Scene* scene, uint32_t seed)
        : random_(seed), picture_(pictures.quadrants), glow_(pictures.glow) {
        // -10 is the lowest order in the scene. change() reorders sprites only within 0 to 3, so
        // this and the backdrop at -5 stay behind them.
        scene->addChild(engine::LayerColor::createGradient({30, 20, 60, 255}, {90, 40, 120, 255}), -10);
        // An opaque picture at one texel a pixel: where it covers a part, nothing under it
        // needs drawing again.
        backdrop_ = engine::Sprite::createWithTexture(pictures.backdrop);
        backdrop_->setPosition(70, 50);
        scene->addChild(backdrop_, -5);
        // A see-through pane above most sprites: no part under it may be skipped.
        engine::Sprite* pane = engine::Sprite::createWithTexture(pictures.pane);
        pane->setPosition(180, 60);
        scene->addChild(pane, 3);
        turnedFill_ = engine::LayerColor::create({40, 180, 90, 200}, {50, 14});
        turnedFill_->setPosition(150, 30);
        turnedFill_->setRotation(25);
        scene->addChild(turnedFill_);
        // The remainders mix the kinds: i = 3, 7 and 11 are additive glows, of which 3 is plain, 7
        // is turned and 11 is scaled, while 4 is both turned and mirrored. With i % 3 as the
        // order, plain sprites start at 0, turned ones at 1 and scaled ones at 2.
        for (int i = 0; i < 14; ++i) {
            engine::Sprite* sprite = engine::Sprite::createWithTexture(i % 4 == 3 ? glow_ : picture_);
            sprite->setPosition(uniform(0, 240), uniform(0, 160));
            if (i % 3 == 1) sprite->setRotation(uniform(0, 360));
            if (i % 3 == 2) sprite->setScale(uniform(0.4f, 2.2f), uniform(0.4f, 2.2f));
            if (i % 5 == 4) sprite->setFlippedX(true);
            if (i % 4 == 3) sprite->setBlendMode(engine::BlendMode::Additive);
            scene->addChild(sprite, i % 3);
            sprites_.push_back(sprite);
        }
        line_ = engine::LineNode::create({{10, 10}, {60, 70}, {110, 20}}, 5, {80, 220, 255, 255});
        scene->addChild(line_, 1);
        // The insets of 6 match the border painted into the 24 x 24 panel. At 70 x 40 the middle
        // of 12 x 12 texels is stretched to 58 x 28 while the corners keep their size.
        nine_ = engine::NineSliceSprite::createWithSpriteFrame(engine::SpriteFrame::createWithTexture(pictures.panel),
                                                               {6, 6, 6, 6});
        nine_->setPreferredSize({70, 40});
        nine_->setPosition(170, 120);
        scene->addChild(nine_, 2);
        label_ = engine::Label::create("0", "Arial", 14);
        label_->setPosition(40, 140);
        scene->addChild(label_, 3);
        view_ = engine::ScrollView::create({90, 50});
        view_->setPosition(120, 60);
        engine::Node* board = view_->getContainer();
        board->setContentSize({200, 200});
        // Tiles run from x = 10 to 185 on a board wider than the 90 of the view, so some are cut
        // off at its edge. They are not in sprites_, so change() moves them only by scrolling.
        for (int i = 0; i < 8; ++i) {
            engine::Sprite* tile = engine::Sprite::createWithTexture(picture_);
            tile->setPosition(i * 25.0f + 10, i % 2 * 30.0f + 20);
            tile->setRotation(i * 40.0f);
            board->addChild(tile);
        }
        scene->addChild(view_, 2);
    }

    void startParticles(engine::Scene* scene) {
        engine::Dictionary* plist = engine::Dictionary::create();
        const std::pair<const char*, const char*> values[] = {
            {"totalParticles", "40"},
            {"duration", "-1"},
            {"emissionRate", "40"},
            {"life", "0.8"},
            {"angle", "90"},
            {"angleVariance", "60"},
            {"speed", "50"},
            {"startSize", "10"},
            {"endSize", "2"},
            {"startColor", "{0.8,0.5,0.2,1}"},
            {"endColor", "{0.2,0.1,0.6,0}"},
            {"blendAdditive", "1"},
        };
        for (const auto& [key, value] : values) plist->setString(value, key);
        particles_ = engine::ParticleSystem::createWithDictionary(plist);
        // A fatal assertion returns from this function alone, and the caller goes on. particles_
        // is null then, which stopParticles() allows for.
        ASSERT_NE(particles_, nullptr);
        particles_->setPosition(60, 40);
        scene->addChild(particles_, 4);
    }
    void stopParticles() {
        if (particles_) particles_->removeFromParent();
        particles_ = nullptr;
    }

    // A few changes of the kinds a game makes between two frames.
    void change(engine::Scene* scene) {
        // One to four changes a frame; the same sprite may be picked more than once.
        const int changes = static_cast<int>(random_() % 4) + 1;
        for (int c = 0; c < changes; ++c) {
            // The list is never empty here, so the remainder is defined: it starts with 14
            // sprites, and the removal below stops at 6.
            engine::Sprite* sprite = sprites_[random_() % sprites_.size()];
            switch (random_() % 10) {
                case 0:
                    sprite->setPosition(sprite->getPosition().x + uniform(-6, 6),
                                        sprite->getPosition().y + uniform(-6, 6));
                    break;
                case 1:
                    sprite->setRotation(sprite->getRotation() + uniform(-20, 20));
                    break;
                case 2:
                    // The opacity spans 0 to 255, so a sprite can pass between hiding what is
                    // under it, showing it through and not being seen at all.
                    sprite->setOpacity(static_cast<uint8_t>(random_() % 256));
                    sprite->setColor({255, static_cast<uint8_t>(random_() % 256), 200});
                    break;
                case 3:
                    // A hidden sprite stays in the list, so a later pick can show it again or
                    // change it while it is unseen.
                    sprite->setVisible(!sprite->isVisible());
                    break;
                case 4:
                    sprite->getParent()->reorderChild(sprite, static_cast<int>(random_() % 4));
                    break;
                case 5:
                    label_->setString(std::to_string(random_() % 100000));
                    break;
                case 6:
                    // The board is 200 x 200 and the view 90 x 50, so offsets down to -110 and
                    // -150 still fill the view. These ranges stay inside that.
                    view_->setContentOffset({uniform(-100, 0), uniform(-120, 0)});
                    break;
                case 7:
                    line_->setPoints({{10, 10}, {uniform(20, 100), uniform(20, 150)}, {110, 20}});
                    backdrop_->setPosition(static_cast<float>(64 + random_() % 40), 50);
                    turnedFill_->setRotation(uniform(0, 90));
                    break;
                case 8: {
                    engine::Sprite* added = engine::Sprite::createWithTexture(picture_);
                    added->setPosition(uniform(0, 240), uniform(0, 160));
                    added->setScale(uniform(0.5f, 1.5f));
                    scene->addChild(added, static_cast<int>(random_() % 3));
                    sprites_.push_back(added);
                    break;
                }
                default:
                    // Only a 9 gets here, as the cases take 0 to 8. Additions and removals are
                    // thus equally likely, until the floor of 6 stops removals.
                    if (sprites_.size() > 6) {
                        sprite->removeFromParent();
                        // The entry must go along with the node, or a later pick would change a
                        // sprite that is no longer in the scene.
                        sprites_.erase(std::find(sprites_.begin(), sprites_.end(), sprite));
                    }
                    break;
            }
        }
    }

private:
    // Each call advances random_, so adding or moving one shifts every choice after it. The
    // standard leaves the way to the float open, so a failing frame is sure to repeat only with
    // the same standard library.
    float uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random_); }

    std::mt19937 random_;
    engine::Texture* picture_;
    engine::Texture* glow_;
    std::vector<engine::Sprite*> sprites_;
    engine::Sprite* backdrop_ = nullptr;
    engine::LayerColor* turnedFill_ = nullptr;
    engine::LineNode* line_ = nullptr;
    engine::NineSliceSprite* nine_ = nullptr;
    engine::Label* label_ = nullptr;
    engine::ScrollView* view_ = nullptr;
    engine::ParticleSystem* particles_ = nullptr;
};

class RedrawChangesTest : public RenderFixture, public ::testing::WithParamInterface<Screen> {
protected:
    // Gives the renderer and the shared Director the same design size, so that nodes are placed
    // and drawn by one measure. The Director outlives a canvas, so every new canvas has to hand
    // over its own renderer here.
    void open(bool redrawOnlyChanges) {
        const Screen& screen = GetParam();
        openCanvas(screen.width, screen.height);
        const engine::Size design{screen.designWidth, screen.designHeight};
        canvas->renderer().setDesignSize(design);
        engine::Director::shared().setDesignResolutionSize(design);
        canvas->renderer().setRedrawsOnlyChanges(redrawOnlyChanges);
        engine::Director::shared().setRenderer(&canvas->renderer());
    }
    Pictures pictures() {
        // A hash of the coordinates, so the texels are the same in every run and take nothing from
        // the playground's generator. The unsigned products wrap by definition; (0, 0) hashes to 0
        // and gives opaque black.
        auto noise = [](int x, int y) {
            const uint32_t h =
                (static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u) * 2654435761u;
            return Color4B{static_cast<uint8_t>(h >> 24), static_cast<uint8_t>(h >> 16), static_cast<uint8_t>(h >> 8),
                           255};
        };
        // Alpha runs from 90 to 209 (x + y = 119), so no texel is opaque and none vanishes.
        auto pane = [&](int x, int y) {
            Color4B c = noise(x, y);
            c.a = static_cast<uint8_t>(90 + (x + y) % 120);
            return c;
        };
        // Alpha drops by 30 a step from 255 at (8, 8): 15 is left eight steps away, and at nine
        // the -15 is held at 0 before the cast could wrap it.
        auto glow = [](int x, int y) {
            const int d = std::abs(x - 8) + std::abs(y - 8);
            return Color4B{255, 200, 120, static_cast<uint8_t>(std::max(0, 255 - d * 30))};
        };
        auto panel = [](int x, int y) {
            const bool border = x < 6 || y < 6 || x >= 18 || y >= 18;
            return border ? Color4B{250, 160, 40, 255} : Color4B{20, 140, 140, 180};
        };
        return {paint(32, 32, noise), paint(128, 96, noise), paint(96, 80, pane), paint(16, 16, glow),
                paint(24, 24, panel)};
    }
    Picture read() {
        Picture p;
        EXPECT_TRUE(canvas->renderer().readPixels(p.width, p.height, p.rgba));
        return p;
    }
    // Adds up the rectangles of the latest draw, so the sum is 0 when nothing was drawn. It must
    // be read before the next draw.
    int64_t redrawnArea() const {
        int64_t area = 0;
        for (const engine::PixelRect& r : canvas->renderer().lastRedrawn()) area += r.area();
        return area;
    }
};

// How many pixels differ, and the first of them.
::testing::AssertionResult samePixels(const Picture& drawn, const Picture& whole) {
    // The sizes come first, since the loop below reads both pictures at the same coordinates.
    if (drawn.width != whole.width || drawn.height != whole.height) return ::testing::AssertionFailure() << "sizes";
    // The counter is reached only for a differing pixel, and its old value is 0 just once, so
    // firstX and firstY keep the first one in row order.
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x)
            if (std::memcmp(drawn.at(x, y), whole.at(x, y), 4) != 0 && differing++ == 0) firstX = x, firstY = y;
    if (differing == 0) return ::testing::AssertionSuccess();
    // Alpha is compared but not printed: equal colours in the message mean that only alpha
    // differs.
    const uint8_t *a = drawn.at(firstX, firstY), *b = whole.at(firstX, firstY);
    return ::testing::AssertionFailure() << differing << " pixels differ, first (" << firstX << ", " << firstY
                                         << "): " << int(a[0]) << "," << int(a[1]) << "," << int(a[2]) << " against "
                                         << int(b[0]) << "," << int(b[1]) << "," << int(b[2]);
}

// Each frame is drawn twice: once by step(), and once whole from the unchanged scene as the
// reference. The whole redraw also becomes the canvas the next frame builds on, so errors cannot
// pile up here; the test below looks for those.
TEST_P(RedrawChangesTest, EveryChangedFrameIsTheWholeRedrawOfItself) {
    open(true);
    engine::Director& director = engine::Director::shared();
    engine::Scene* scene = engine::Scene::create();
    Playground playground(pictures(), scene, 7);
    director.runWithScene(scene);
    int partial = 0, still = 0;
    Picture before;
    for (int frame = 0; frame < 160; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        if (frame == 20) playground.startParticles(scene);
        if (frame == 90) playground.stopParticles();
        // Frames 105, 110 and so on to 155 are quiet, which makes the 11 expected at the end. They
        // must come after frame 90, as live particles would move without any change().
        const bool quiet = frame > 100 && frame % 5 == 0;  // nothing moves: no particles, no change
        if (!quiet) playground.change(scene);
        director.step(engine::Director::kFixedStep);
        const Picture drawn = read();
        const int64_t area = redrawnArea();
        // drawScene() without step() lets no time pass, so the reference shows the same moment.
        // The area has to be taken before it, as this draw replaces the list of rectangles.
        canvas->renderer().redrawWholeNext();
        director.drawScene();
        ASSERT_EQ(canvas->renderer().lastRedrawn().size(), 1u);
        const Picture whole = read();
        ASSERT_TRUE(samePixels(drawn, whole));
        if (quiet) {
            EXPECT_EQ(area, 0) << "a frame in which nothing changed drew again";
            // A random change may show nothing, such as moving a hidden sprite. Only frames whose
            // whole picture differs from the last one must have drawn something.
            ++still;
        } else if (frame > 0 && !samePixels(whole, before)) {
            // What the player sees changed: something was drawn again.
            EXPECT_GT(area, 0);
            partial += area < int64_t{whole.width} * whole.height;
        }
        before = whole;
    }
    // At most 148 frames can count: 160 less the first and the 11 quiet ones.
    EXPECT_GT(partial, 100) << "most frames should draw only a part again";
    EXPECT_EQ(still, 11);
}

// No whole redraw is asked for between frames, so a part once missed can stay on the canvas and
// show at the end.
TEST_P(RedrawChangesTest, EndsOnThePictureOfACanvasDrawingEveryFrameWhole) {
    std::vector<Picture> drawn;
    // The order matters: drawn[0] is the whole redraw and drawn[1] the partial one.
    for (bool onlyChanges : {false, true}) {
        open(onlyChanges);
        engine::Director& director = engine::Director::shared();
        engine::Scene* scene = engine::Scene::create();
        Playground playground(pictures(), scene, 11);
        director.runWithScene(scene);
        playground.startParticles(scene);
        for (int frame = 0; frame < 45; ++frame) {
            playground.change(scene);
            director.step(engine::Director::kFixedStep);
        }
        drawn.push_back(read());
        // Closes this canvas before the next is opened. The framework calls TearDown() once more
        // after the test, so it must bear being called again.
        TearDown();
    }
    EXPECT_TRUE(samePixels(drawn[1], drawn[0]));
}

INSTANTIATE_TEST_SUITE_P(Screens, RedrawChangesTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& screen) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ: "scaled by 1.5" becomes "scaled_by_1_5".
                             std::string name = screen.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace rendertest
