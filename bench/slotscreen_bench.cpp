// The frame cost of the slot screen while a cascade plays: the machine's real screen on
// the software renderer at 1136 x 640, with winning lines blinking, a ten-coin shower
// in the air and symbols exploding and falling. Each iteration is one 1/60 s update of
// the whole game plus the drawing of the frame. Prints the mean frame time and its
// ratio to the 16.7 ms budget of 60 frames a second (target: below 0.25).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Classes/content/CommonUtility.h"
#include "Classes/core/Game.h"
#include "Classes/core/GameDataManager.h"
#include "Classes/core/User.h"
#include "Classes/slot/Slot.h"
#include "Classes/slot/SpinResult.h"
#include "Classes/slotscreen/SlotLayer.h"
#include "Classes/slotscreen/WinCoinsAnimation.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Random.h"
#include "engine/core/SettingsStore.h"
#include "engine/render/SoftwareCanvas.h"
#include "engine/render/TtfTextRasterizer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TextRasterizer.h"
#include "engine/scene/TextureCache.h"

namespace {

constexpr int kWidth = 1136, kHeight = 640;
constexpr double kBudgetSeconds = 1.0 / 60;

struct World {
    std::filesystem::path writable;
    std::unique_ptr<engine::SoftwareCanvas> canvas;
    std::unique_ptr<engine::TtfTextRasterizer> text;
    SlotLayer* screen = nullptr;

    World() {
        char pattern[] = "/tmp/slotscreen-bench-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        writable = pattern;
        engine::FileUtils& files = engine::FileUtils::shared();
        files.setResourceRoot(QUILL_RESOURCE_DIR);
        files.setSearchPaths({"iPhone"});
        files.setWritablePath(writable.string() + "/");
        engine::SettingsStore::shared().open((writable / "Settings.plist").string());
        engine::Random::seed(11);
        engine::AudioEngine::shared().setBackend(std::make_unique<engine::SilentAudioBackend>());
        canvas = engine::SoftwareCanvas::create(kWidth, kHeight);
        if (!canvas) std::abort();
        canvas->renderer().setDesignSize({kWidth, kHeight});
        engine::TextureCache::shared().setFactory(&canvas->renderer().textureFactory());
        text = std::make_unique<engine::TtfTextRasterizer>();
        engine::TextRasterizer::install(text.get());
        engine::Director& director = engine::Director::shared();
        director.reset();
        director.setFrameSize({kWidth, kHeight});
        director.setDesignResolutionSize({kWidth, kHeight});
        director.setRenderer(&canvas->renderer());
        GameDataManager::sharedGameDataManager();
        Game::sharedGame()->getUser()->earnCoins(1e9);
        installPreloadedSlot();
        engine::Scene* scene = SlotLayer::scene(PlayTypeNormal, 1);
        if (!scene) std::abort();
        director.runWithScene(scene);
        screen = dynamic_cast<SlotLayer*>(scene->findDescendantByName("slotScreen"));
        SlotLayer::routes() = {[](int) {}, [](int) {}, [](int) {}};
        director.advance(2);
    }
    ~World() {
        engine::Director::shared().reset();
        engine::Director::shared().setRenderer(nullptr);
        engine::TextureCache::shared().removeAllTextures();
        engine::TextureCache::shared().setFactory(nullptr);
        engine::TextRasterizer::install(nullptr);
        std::filesystem::remove_all(writable);
    }

    // Keeps a cascade going: a new spin whenever the machine rests, a shower in the air,
    // and the coin lines of the latest grid blinking again every two seconds.
    void keepCascading(int64_t frame) {
        Slot* slot = screen->getslot();
        if (slot->getstate() == SlotIdle) screen->actionSpin();
        if (!screen->getCoinShower()->isRunning()) screen->getCoinShower()->startAnimation(10);
        SpinResult* result = slot->getspinResult();
        if (frame % 120 != 0 || !result || !result->getwinCoinLineArray()) return;
        for (const auto& entry : *result->getwinCoinLineArray())
            if (auto* line = dynamic_cast<LineResult*>(entry.get())) line->showLineBlink(2, 3);
    }
};

// One game for the whole program: the game's singletons keep the first writable
// directory, so a second world would save into a removed one.
std::unique_ptr<World> theGame;
World& theWorld() {
    if (!theGame) theGame = std::make_unique<World>();
    return *theGame;
}

// Lets the machine come to rest after the cascade frames, so idle frames are idle.
void settle(World& world) {
    for (int frame = 0; frame < 60 * 60; ++frame) {
        if (world.screen->getslot()->getstate() == SlotIdle && !world.screen->getCoinShower()->isRunning()) return;
        engine::Director::shared().step(static_cast<float>(kBudgetSeconds));
    }
}

enum class Moment { Cascade, Idle, BigWin };

// Frames of the screen: during a cascade, at rest for comparison, or with the big-win
// banner counting up, its rays turning and its coins bursting (every three seconds anew).
void measureFrames(benchmark::State& state, Moment moment, const char* what) {
    World& world = theWorld();
    if (moment != Moment::Cascade) settle(world);
    engine::Director& director = engine::Director::shared();
    double updating = 0, drawing = 0;
    int64_t frames = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // A frame is what the window loop runs: one step, which updates and then draws.
        const auto begin = Clock::now();
        if (moment == Moment::Cascade) world.keepCascading(frames);
        if (moment == Moment::BigWin && frames % 180 == 0) world.screen->showBigWin(48250);
        director.step(static_cast<float>(kBudgetSeconds));
        const double frame = std::chrono::duration<double>(Clock::now() - begin).count();
        // The drawing share is timed on a redraw of the same frame, off the clock.
        state.PauseTiming();
        const auto redraw = Clock::now();
        director.drawScene();
        const double draw = std::min(frame, std::chrono::duration<double>(Clock::now() - redraw).count());
        state.ResumeTiming();
        drawing += draw;
        updating += frame - draw;
        ++frames;
    }
    const double n = static_cast<double>(frames);
    const double mean = (updating + drawing) / n;
    state.counters["update_ms"] = updating / n * 1000;
    state.counters["draw_ms"] = drawing / n * 1000;
    state.counters["ratio_to_16.7ms"] = mean / kBudgetSeconds;
    std::printf("slot screen %s frame: %.3f ms (update %.3f, draw %.3f), %.3f of the 16.7 ms budget\n", what,
                mean * 1000, updating / n * 1000, drawing / n * 1000, mean / kBudgetSeconds);
}
void SlotScreenCascadeFrame(benchmark::State& state) {
    measureFrames(state, Moment::Cascade, "cascade");
}
void SlotScreenIdleFrame(benchmark::State& state) {
    measureFrames(state, Moment::Idle, "idle");
}
void SlotScreenBigWinFrame(benchmark::State& state) {
    measureFrames(state, Moment::BigWin, "big win");
}
// A fixed number of frames: with a fixed seed every run then times the same twenty
// seconds of play (spins, cascades, showers), not a stretch that depends on how fast
// the machine happens to be.
BENCHMARK(SlotScreenCascadeFrame)->Unit(benchmark::kMillisecond)->Iterations(1200);
BENCHMARK(SlotScreenIdleFrame)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(SlotScreenBigWinFrame)->Unit(benchmark::kMillisecond)->Iterations(540);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theGame.reset();  // before the engine's singletons go
    return 0;
}
