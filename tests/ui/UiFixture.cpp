/*
 * Puts the engine's shared services into a known state before a test and takes them down after it.
 * Set-up builds in order of need: files and settings, then seed and clock, audio, the canvas,
 * textures and text, and last the director with an empty scene. Tests then move time by hand
 * through advance, send touches that run frames between their phases, and look at nodes, recorded
 * sounds or pictures. Because the services are process-wide, what one test leaves in them would
 * reach the next, so teardown must undo the set-up.
 */
#include "tests/ui/UiFixture.h"

#include <filesystem>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/core/MainThread.h"
#include "engine/core/Random.h"
#include "engine/core/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextRasterizer.h"
#include "engine/scene/TextureCache.h"

namespace uitest {

namespace {
constexpr float kDesignWidth = 1136;
constexpr float kDesignHeight = 640;
}  // namespace

void UiTest::SetUp() {
    engine::FileUtils& files = engine::FileUtils::shared();
    files.setResourceRoot(QUILL_TEST_RESOURCE_DIR);
    files.setSearchPaths({"iPhone"});
    files.setWritablePath(writable.str());
    engine::SettingsStore::shared().open(writable.file("Settings.plist"));
    engine::Random::seed(7);
    engine::Clock::setFixed(1798000000);  // a fixed moment in December 2026

    auto backend = std::make_unique<engine::SilentAudioBackend>();
    // The raw pointer is taken before ownership moves to the audio engine; played() reads the
    // recorded events through it.
    audio = backend.get();
    engine::AudioEngine::shared().setBackend(std::move(backend));

    canvas = engine::SoftwareCanvas::create(static_cast<int>(kDesignWidth), static_cast<int>(kDesignHeight));
    ASSERT_TRUE(canvas) << "the software canvas needs SDL's software renderer";
    canvas->renderer().setDesignSize({kDesignWidth, kDesignHeight});
    // Textures come from the canvas's own factory, so the cache depends on the canvas for as long
    // as it holds any.
    engine::TextureCache::shared().setFactory(&canvas->renderer().textureFactory());
    text = std::make_unique<engine::TtfTextRasterizer>();
    engine::TextRasterizer::install(text.get());

    engine::Director& director = engine::Director::shared();
    director.reset();
    director.setFrameSize({kDesignWidth, kDesignHeight});
    director.setDesignResolutionSize({kDesignWidth, kDesignHeight});
    scene = engine::Scene::create();
    director.runWithScene(scene);
}

// Order matters. Queued main-thread work runs first, while the scene it may touch still exists.
// Then the director lets go of the scene, the caches drop their frames and textures, and the
// factory and rasterizer are unhooked before the objects behind them are destroyed.
void UiTest::TearDown() {
    engine::MainThreadQueue::shared().drain();
    engine::Director& director = engine::Director::shared();
    director.reset();
    director.setRenderer(nullptr);
    engine::SpriteFrameCache::shared().removeAllSpriteFrames();
    engine::TextureCache::shared().removeAllTextures();
    engine::TextureCache::shared().setFactory(nullptr);
    engine::TextRasterizer::install(nullptr);
    text.reset();
    canvas.reset();
    engine::AudioEngine::shared().setBackend(nullptr);
    engine::Clock::setSource({});
}

void UiTest::advance(double seconds) {
    engine::Director::shared().advance(seconds);
}

void UiTest::tap(const engine::Vec2& point) {
    engine::TouchDispatcher& touches = engine::Director::shared().getTouchDispatcher();
    // A fresh id per touch keeps one gesture from being mistaken for the continuation of another.
    const int id = nextTouchId_++;
    touches.touchBegan(id, point);
    advance(1.0 / 60);
    touches.touchEnded(id, point);
    advance(1.0 / 60);
}

// Moves in two steps, each followed by a frame: a drag from x = 0 to x = 100 reports 50 and then
// 100. Together with the press and the lift it takes four frames of game time.
void UiTest::drag(const engine::Vec2& from, const engine::Vec2& to) {
    engine::TouchDispatcher& touches = engine::Director::shared().getTouchDispatcher();
    const int id = nextTouchId_++;
    touches.touchBegan(id, from);
    advance(1.0 / 60);
    touches.touchMoved(id, (from + to) * 0.5f);
    advance(1.0 / 60);
    touches.touchMoved(id, to);
    advance(1.0 / 60);
    touches.touchEnded(id, to);
    advance(1.0 / 60);
}

engine::Node* UiTest::find(const std::string& name) {
    return scene->findDescendantByName(name);
}

// A missing node fails the test without stopping it, and the default point is returned so that
// null is not dereferenced.
engine::Vec2 UiTest::centreOf(const std::string& name) {
    engine::Node* node = find(name);
    EXPECT_NE(node, nullptr) << "no node named " << name;
    if (!node) return {};
    engine::Rect box = node->getWorldBoundingBox();
    return {box.midX(), box.midY()};
}

int UiTest::played(const std::string& name) const {
    int n = 0;
    // Compares only the end of the path, so "win.mp3" would also count "bigwin.mp3". The size
    // check comes first because the subtraction would wrap around for a file name shorter than the
    // one sought.
    for (const auto& event : audio->eventsOf(engine::SilentAudioBackend::Kind::PlayEffect))
        if (event.file.size() >= name.size() &&
            event.file.compare(event.file.size() - name.size(), name.size(), name) == 0)
            ++n;
    return n;
}

void UiTest::screenshot(const std::string& name) {
    const std::filesystem::path dir = QUILL_TEST_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    engine::Director& director = engine::Director::shared();
    // Attached just for this draw, so frames run by advance do not go through the canvas's
    // renderer on its account.
    director.setRenderer(&canvas->renderer());
    director.drawScene();
    director.setRenderer(nullptr);
    EXPECT_TRUE(canvas->renderer().writePng((dir / (name + ".png")).string())) << name;
}

}  // namespace uitest
