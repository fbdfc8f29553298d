/*
 * Builds a demonstration scene out of engine parts, with pictures computed in code instead of
 * loaded. The paint helpers fill pixel buffers and keep the textures in the shared cache; create()
 * makes the scene and runs build(), which lays out the children. From then on the scene moves by
 * itself through repeating actions and scheduled functions, while the menu callbacks react to the
 * player. Those callbacks capture the scene and write to labels and a progress bar kept as
 * members, so build() must have set these before the callbacks run.
 */
#include "tests/engine/host/ShowcaseScene.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Value.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/GlyphLabel.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LineNode.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/MenuItemLabel.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextRasterizer.h"
#include "engine/scene/TextureCache.h"

namespace host {
namespace {

using engine::Color4B;
using engine::Vec2;

// A picture computed pixel by pixel, kept in the texture cache under `key`.
engine::Texture* paint(const std::string& key, int w, int h, const std::function<Color4B(float x, float y)>& pixel) {
    // The key alone decides a hit: asking again with the same key but another size or colour
    // returns the first picture and never calls pixel.
    engine::TextureCache& cache = engine::TextureCache::shared();
    if (engine::Texture* kept = cache.getTextureForKey(key)) return kept;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Samples the middle of each pixel, so the first column is x = 0.5 and shapes come out
            // symmetric.
            Color4B c = pixel(x + 0.5f, y + 0.5f);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    engine::Texture* texture = cache.createTexture(w, h, rgba.data());
    // A failed texture is not cached, so a later call tries again; the caller gets null and has to
    // cope with it.
    if (texture) cache.addTexture(key, texture);
    return texture;
}

// Turns a distance from the edge, positive inside, into alpha with a soft edge one pixel wide:
// -0.5 gives 0, 0 gives 127, 0.5 and more give 255.
uint8_t coverage(float distanceInside) {
    return static_cast<uint8_t>(std::clamp(distanceInside + 0.5f, 0.0f, 1.0f) * 255);
}

// A rounded rectangle with a lighter top half, the look of the game's buttons.
engine::Texture* paintButton(const std::string& key, int w, int h, Color4B base) {
    return paint(key, w, h, [=](float x, float y) {
        float r = h * 0.3f;
        // dx and dy measure how far the point lies outside the inner rectangle shrunk by r, and
        // are 0 within it. For 200 x 70, r is 21: the corner pixel has dx = dy = 20.5, about 29
        // from the corner's centre, so inside is about -8 and the pixel is clear.
        float dx = std::max({r - x, x - (w - r), 0.0f}), dy = std::max({r - y, y - (h - r), 0.0f});
        float inside = r - std::sqrt(dx * dx + dy * dy);
        float light = y < h / 2.0f ? 1.15f : 0.9f;
        // The cap matters for bright colours: 255 * 1.15 is 293, which does not fit in a byte.
        auto tone = [&](uint8_t v) { return static_cast<uint8_t>(std::min(255.0f, v * light)); };
        return Color4B{tone(base.r), tone(base.g), tone(base.b), coverage(inside)};
    });
}

engine::Texture* paintCoin(int size) {
    return paint("showcase/coin", size, size, [=](float x, float y) {
        float c = size / 2.0f, d = std::hypot(x - c, y - c);
        // For a 96 pixel coin c is 48, so the rim starts about 37 from the centre. The upright
        // mark in the middle reaches about 6 to each side and 22 up and down.
        bool rim = d > c * 0.78f;
        Color4B gold = rim ? Color4B{214, 150, 20, 255} : Color4B{255, 208, 64, 255};
        if (!rim && std::fabs(x - c) < c * 0.12f && std::fabs(y - c) < c * 0.45f) gold = {230, 170, 30, 255};
        // The edge sits one pixel inside the picture, which leaves room for the soft border.
        gold.a = coverage(c - 1 - d);
        return gold;
    });
}

engine::Texture* paintPanel(int size) {
    return paint("showcase/panel", size, size, [=](float x, float y) {
        float r = 12, edge = 3;
        float dx = std::max({r - x, x - (size - r), 0.0f}), dy = std::max({r - y, y - (size - r), 0.0f});
        float inside = r - std::sqrt(dx * dx + dy * dy);
        // The straight tests and the rounded distance together give a frame 3 pixels wide that
        // also follows the corners.
        bool border = inside < edge || x < edge || y < edge || x > size - edge || y > size - edge;
        Color4B c = border ? Color4B{250, 210, 90, 255} : Color4B{40, 20, 70, 220};
        // Taking the smaller alpha keeps the fill at 220 and still fades the rounded corners out.
        c.a = std::min<uint8_t>(c.a, coverage(inside));
        return c;
    });
}

engine::Texture* paintDot(int size) {
    return paint("showcase/dot", size, size, [=](float x, float y) {
        float c = size / 2.0f, d = std::hypot(x - c, y - c) / c;
        // Alpha falls evenly from the centre to 0 at the radius; the corners lie beyond it, where
        // 1 - d is negative and needs the clamp.
        return Color4B{255, 255, 255, static_cast<uint8_t>(std::clamp(1 - d, 0.0f, 1.0f) * 255)};
    });
}

// A glyph sheet of the digits 0-9 in cells of w x h, drawn with the installed text
// rasteriser in gold; nullptr without one.
engine::Texture* paintDigitSheet(int w, int h) {
    engine::TextureCache& cache = engine::TextureCache::shared();
    // The key holds no cell size, so the size of the first successful call stays in force.
    if (engine::Texture* kept = cache.getTextureForKey("showcase/digits")) return kept;
    engine::TextRasterizer* text = engine::TextRasterizer::installed();
    if (!text) return nullptr;
    std::vector<uint8_t> sheet(static_cast<size_t>(w) * 10 * h * 4, 0);
    for (int digit = 0; digit < 10; ++digit) {
        engine::TextImage glyph;
        engine::TextRequest request{std::string(1, char('0' + digit)),
                                    "AardvarkBold",
                                    h * 0.9f,
                                    {float(w), float(h)},
                                    engine::TextHAlignment::Center,
                                    engine::TextVAlignment::Center};
        // One failed digit drops the whole sheet. The size check also protects the copy below,
        // which indexes the glyph by w and h.
        if (!text->rasterize(request, glyph) || glyph.width != w || glyph.height != h) return nullptr;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // One row of the sheet spans all ten cells. With w = 24, digit 3 at x = 5, y = 2
                // is pixel 2 * 240 + 72 + 5 = 557, or byte 2228.
                uint8_t* p = &sheet[(static_cast<size_t>(y) * w * 10 + static_cast<size_t>(digit) * w + x) * 4];
                // Green rises from 170 in the top row to 247 in the last of 34, which shades the
                // gold. The glyph supplies its alpha alone; its own colour is ignored.
                p[0] = 255, p[1] = static_cast<uint8_t>(170 + y * 80 / h), p[2] = 40;
                p[3] = glyph.rgba[(static_cast<size_t>(y) * w + x) * 4 + 3];
            }
    }
    engine::Texture* texture = cache.createTexture(w * 10, h, sheet.data());
    if (texture) cache.addTexture("showcase/digits", texture);
    return texture;
}

engine::Dictionary* sparkleSettings() {
    engine::Dictionary* d = engine::Dictionary::create();
    const std::pair<const char*, const char*> values[] = {
        {"totalParticles", "120"},
        {"duration", "-1"},
        {"emissionRate", "60"},
        {"life", "1.6"},
        {"lifeVariance", "0.5"},
        {"angle", "90"},
        {"angleVariance", "35"},
        {"speed", "120"},
        {"speedVariance", "40"},
        {"gravityY", "-90"},
        {"startSize", "18"},
        {"startSizeVariance", "6"},
        {"endSize", "4"},
        {"startColor", "{1,0.85,0.3,1}"},
        {"startColorVariance", "{0,0.15,0.2,0}"},
        {"endColor", "{1,0.3,0.1,0}"},
        {"positionVarianceX", "20"},
        {"blendAdditive", "1"},
    };
    // setString takes the value before the key, hence the swapped order.
    for (const auto& [key, value] : values) d->setString(value, key);
    return d;
}

}  // namespace

// The result belongs to the autorelease pool, so a caller that wants to keep it must retain it or
// hand it to something that does.
ShowcaseScene* ShowcaseScene::create() {
    auto* scene = engine::makeAutoreleased<ShowcaseScene>();
    scene->build();
    return scene;
}

ShowcaseScene::ShowcaseScene() = default;

// Horizontal places are offsets from the window's centre. The title and blurb hang from the top
// edge, and the rest sit at fixed heights, so a much lower window would make them overlap.
void ShowcaseScene::build() {
    engine::Size win = engine::Director::shared().getWinSize();
    setContentSize(win);
    float cx = win.width / 2;

    addChild(engine::LayerColor::createGradient({20, 12, 48, 255}, {70, 30, 110, 255}), -1);

    engine::Label* title = engine::Label::create("Quill Reels", "AardvarkBold", 56);
    title->setPosition(cx, win.height - 60);
    title->setColor({255, 214, 80});
    addChild(title, 1, "showcase.title");

    engine::Label* blurb = engine::Label::create(
        "The engine on its own: pictures drawn in code, text in the game's fonts, a button, a toggle, "
        "sparkles and an action chain. Press Escape to quit.",
        "Helvetica-Bold", 18, {560, 0}, engine::TextHAlignment::Center);
    blurb->setPosition(cx, win.height - 125);
    addChild(blurb, 1, "showcase.blurb");

    if (engine::Texture* panel = paintPanel(48)) {
        // The 14 pixel margins enclose the 12 pixel corner radius, so the corners keep their shape
        // and the 20 pixels between them stretch to fill 420 x 220.
        engine::NineSliceSprite* frame = engine::NineSliceSprite::createWithSpriteFrame(
            engine::SpriteFrame::createWithTexture(panel), {14, 14, 14, 14});
        if (frame) {
            frame->setPreferredSize({420, 220});
            frame->setPosition(cx, 200);
            addChild(frame, 0, "showcase.panel");
        }
    }

    // The payline: a zigzag over the panel.
    engine::LineNode* line = engine::LineNode::create(
        {{cx - 380, 420}, {cx - 190, 330}, {cx, 420}, {cx + 190, 330}, {cx + 380, 420}}, 6, {80, 220, 255, 200});
    addChild(line, 0, "showcase.payline");

    // A coin that keeps turning and a card that runs a chain of moves and counts its laps.
    if (engine::Sprite* coin = engine::Sprite::createWithTexture(paintCoin(96))) {
        coin->setPosition(cx - 330, 200);
        // A full turn every two seconds ends where it began, so the repeat shows no jump.
        coin->runAction(engine::RepeatForever::create(engine::RotateBy::create(2.0f, 360)));
        addChild(coin, 1, "showcase.coin");
    }
    // Created before the card, whose action writes to it after each lap.
    loopsLabel_ = engine::Label::create("Laps: 0", "Arial", 18);
    loopsLabel_->setPosition(cx + 330, 110);
    addChild(loopsLabel_, 1, "showcase.loops");
    if (engine::Sprite* card =
            engine::Sprite::createWithTexture(paintButton("showcase/card", 70, 100, {200, 40, 60, 255}))) {
        card->setPosition(cx + 330, 230);
        auto* lap = engine::CallFunc::create([this] {
            ++loops_;
            loopsLabel_->setString("Laps: " + std::to_string(loops_));
        });
        // Each change is undone within the lap: up 60 and down 60, scale 1.25 and back to 1, alpha
        // 120 and back to 255. MoveBy is relative, so unequal moves would make the card drift. A
        // lap takes 0.8 + 0.3 + 0.3 + 0.3 + 0.8 = 2.5 seconds, as the two parts of Spawn run
        // together, and lap comes last to count finished rounds.
        card->runAction(engine::RepeatForever::create(engine::Sequence::create({
            engine::EaseInOut::create(engine::MoveBy::create(0.8f, {0, 60}), 2),
            engine::ScaleTo::create(0.3f, 1.25f),
            engine::FadeTo::create(0.3f, 120),
            engine::Spawn::create({engine::FadeTo::create(0.3f, 255), engine::ScaleTo::create(0.3f, 1)}),
            engine::EaseInOut::create(engine::MoveBy::create(0.8f, {0, -60}), 2),
            lap,
        })));
        addChild(card, 1, "showcase.card");
    }

    engine::ParticleSystem* sparkles = engine::ParticleSystem::createWithDictionary(sparkleSettings());
    if (sparkles) {
        // The settings name no picture, so the painted dot is set here.
        sparkles->setTexture(paintDot(32));
        sparkles->setPosition(cx - 330, 260);
        addChild(sparkles, 2, "showcase.sparkles");
    }

    // The button and its counter.
    engine::Sprite* normal =
        engine::Sprite::createWithTexture(paintButton("showcase/spin", 200, 70, {40, 170, 60, 255}));
    engine::Sprite* pressed =
        engine::Sprite::createWithTexture(paintButton("showcase/spin-down", 200, 70, {25, 110, 40, 255}));
    // tapsLabel_ is created further down. That is fine because the callback waits for a press,
    // which comes after build() has returned.
    engine::MenuItemImage* spin =
        engine::MenuItemImage::create(normal, pressed, nullptr, [this](engine::MenuItem*) { onSpin(); });
    engine::Menu* menu = engine::Menu::create();
    // With the menu at the origin, its items can be placed in scene coordinates.
    menu->setPosition(0, 0);
    if (spin) {
        spin->setPosition(cx, 230);
        engine::Label* face = engine::Label::create("SPIN", "Arial-BoldMT", 30);
        // Half of the 200 x 70 button picture, in the button's own coordinates; change it along
        // with the picture size.
        face->setPosition(100, 35);
        spin->addChild(face, 1, "showcase.spin.face");
        menu->addChild(spin, 0, "showcase.spin");
    }
    auto* on = engine::MenuItemLabel::create(engine::Label::create("Sound: ON", "Verdana-Bold", 20));
    auto* off = engine::MenuItemLabel::create(engine::Label::create("Sound: OFF", "Verdana-Bold", 20));
    // Index 0 is the first item listed, so swapping on and off here would reverse the volume. The
    // cast relies on the toggle passing itself as the item.
    engine::MenuItemToggle* sound = engine::MenuItemToggle::create({on, off}, [](engine::MenuItem* item) {
        auto* toggle = static_cast<engine::MenuItemToggle*>(item);
        engine::AudioEngine::shared().setEffectsVolume(toggle->getSelectedIndex() == 0 ? 1.0f : 0.0f);
    });
    if (sound) {
        sound->setPosition(cx, 130);
        menu->addChild(sound, 0, "showcase.sound");
    }
    addChild(menu, 3, "showcase.menu");

    // A coin counter in glyph-sheet digits, as the game shows its balances.
    if (engine::Texture* digits = paintDigitSheet(24, 34)) {
        // '0' is the character of the first cell; the other digits follow in character order, as
        // the sheet was painted.
        if (engine::GlyphLabel* coins = engine::GlyphLabel::createWithTexture("0", digits, 24, 34, '0')) {
            coins->setPosition(cx - 330, 110);
            addChild(coins, 1, "showcase.coins");
            // counted lives inside the mutable lambda and keeps its value between calls: 7, 14, 21
            // and so on, ten times a second. coins is a bare pointer, so the label must remain a
            // child for as long as this runs.
            schedule([coins, counted = 0](float) mutable { coins->setString(std::to_string(counted += 7)); },
                     "showcase.coins", 0.1f);
        }
    }

    tapsLabel_ = engine::Label::create("Taps: 0", "Arial", 22);
    tapsLabel_->setPosition(cx, 175);
    addChild(tapsLabel_, 1, "showcase.taps");

    if (engine::Sprite* fill =
            engine::Sprite::createWithTexture(paintButton("showcase/bar", 300, 18, {255, 190, 40, 255}))) {
        progress_ = engine::ProgressBar::create(fill);
        progress_->setPosition(cx, 50);
        addChild(progress_, 1, "showcase.progress");
        // Wrapping at 100.5 instead of 100 lets the bar show full: 99.5 goes to 100, and the next
        // step, 100.5, wraps to 0.
        schedule([this](float) { progress_->setPercentage(std::fmod(progress_->getPercentage() + 0.5f, 100.5f)); },
                 "showcase.progress", 0);
    }
}

// The sound is requested whatever the toggle says, since the toggle changes the effects volume and
// not this call.
void ShowcaseScene::onSpin() {
    engine::AudioEngine::shared().playEffect("button.wav");
    ++taps_;
    tapsLabel_->setString("Taps: " + std::to_string(taps_));
}

}  // namespace host
