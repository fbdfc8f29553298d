// One frame of 500 textured sprites on the software canvas at 1136 x 640, drawn through
// our scene graph (nodes, transforms, the SDL backend choosing a path for each quad) and,
// in the same run, the same quads worked out once in pixels and handed straight to the
// engine's own drawing (the copier for upright ones at one texel a pixel, the quad filler
// for the turned ones) with no scene graph: the ratio of the two is what the scene graph
// costs (target <= 1.10). A raw SDL2 loop drawing the same quads with SDL_RenderGeometry
// is timed too, for scale: it is what a hand-written SDL game would pay. Times are the
// fastest of seven interleaved repetitions; for a figure the machine's load cannot move,
// count instructions: valgrind --tool=callgrind bench/render_bench
// --benchmark_filter=SceneGraphFrame (then FillerDirectFrame) --benchmark_repetitions=1,
// and divide the inclusive cost of sceneGraphFrame (fillerDirectFrame) by its calls.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "bench/Repetitions.h"
#include "engine/render/OpacityRuns.h"
#include "engine/render/QuadFiller.h"
#include "engine/render/SdlTexture.h"
#include "engine/render/SoftwareCanvas.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"

namespace {

constexpr int kWidth = 1136, kHeight = 640, kSprites = 500, kPicture = 48;

struct Placement {
    float x, y, rotation, scale;
};

// Fixed placements spread over the screen, a third of them turned and scaled.
std::vector<Placement> placements() {
    std::vector<Placement> out;
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / float(1 << 24);
    };
    for (int i = 0; i < kSprites; ++i) {
        bool turned = i % 3 == 0;
        out.push_back({next() * kWidth, next() * kHeight, turned ? next() * 360 : 0, turned ? 0.6f + next() : 1});
    }
    return out;
}

std::vector<uint8_t> picturePixels() {
    std::vector<uint8_t> rgba(kPicture * kPicture * 4);
    for (int y = 0; y < kPicture; ++y)
        for (int x = 0; x < kPicture; ++x) {
            uint8_t* p = &rgba[(y * kPicture + x) * 4];
            float d = std::hypot(x - kPicture / 2.0f, y - kPicture / 2.0f) / (kPicture / 2.0f);
            p[0] = 255, p[1] = static_cast<uint8_t>(120 + x * 2), p[2] = 40;
            p[3] = d < 1 ? 255 : 0;
        }
    return rgba;
}

struct Bench {
    std::unique_ptr<engine::SoftwareCanvas> canvas;
    engine::RefPtr<engine::Texture> texture;
    Bench() {
        canvas = engine::SoftwareCanvas::create(kWidth, kHeight);
        if (!canvas) std::abort();
        canvas->renderer().setDesignSize({kWidth, kHeight});
        engine::TextureCache::shared().setFactory(&canvas->renderer().textureFactory());
        std::vector<uint8_t> rgba = picturePixels();
        texture = engine::TextureCache::shared().createTexture(kPicture, kPicture, rgba.data());
    }
    ~Bench() {
        engine::Director::shared().reset();
        texture = nullptr;
        engine::TextureCache::shared().setFactory(nullptr);
    }
};

// One frame each way, never inlined, so that `valgrind --tool=callgrind
// --toggle-collect=<name>` counts the instructions of whole frames, whatever else the
// machine is doing.
[[gnu::noinline]] void sceneGraphFrame(engine::Director& director, SDL_Renderer* sdl) {
    director.drawScene();
    SDL_RenderFlush(sdl);
}

void SceneGraphFrame(benchmark::State& state) {
    Bench bench;
    engine::Director& director = engine::Director::shared();
    director.reset();
    director.setFrameSize({kWidth, kHeight});
    director.setDesignResolutionSize({kWidth, kHeight});
    director.setRenderer(&bench.canvas->renderer());
    engine::Scene* scene = engine::Scene::create();
    for (const Placement& p : placements()) {
        engine::Sprite* sprite = engine::Sprite::createWithTexture(bench.texture.get());
        sprite->setPosition(p.x, p.y);
        sprite->setRotation(p.rotation);
        sprite->setScale(p.scale);
        scene->addChild(sprite);
    }
    director.runWithScene(scene);
    SDL_Renderer* sdl = bench.canvas->renderer().handle();
    for (auto _ : state) sceneGraphFrame(director, sdl);
    director.setRenderer(nullptr);
}

void RawSdlFrame(benchmark::State& state) {
    Bench bench;
    SDL_Renderer* sdl = bench.canvas->renderer().handle();
    SDL_Texture* texture = static_cast<engine::SdlTexture*>(bench.texture.get())->handle();
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // The same quads in pixels, worked out once: what a hand-written game loop would do.
    std::vector<SDL_Vertex> vertices;
    for (const Placement& p : placements()) {
        float r = -p.rotation * 3.14159265f / 180, cs = std::cos(r), sn = std::sin(r);
        float h = kPicture / 2.0f * p.scale;
        const float corners[4][2] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};
        const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        for (int c = 0; c < 4; ++c) {
            float x = p.x + corners[c][0] * cs - corners[c][1] * sn;
            float y = p.y + corners[c][0] * sn + corners[c][1] * cs;
            vertices.push_back({{x, kHeight - y}, {255, 255, 255, 255}, {uv[c][0], uv[c][1]}});
        }
    }
    const int indices[6] = {0, 1, 2, 2, 1, 3};
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (int i = 0; i < kSprites; ++i) SDL_RenderGeometry(sdl, texture, &vertices[i * 4], 4, indices, 6);
        SDL_RenderFlush(sdl);
    }
}

// The quads of placements() in pixels (y down), corners in the scene graph's order.
struct PixelQuad {
    engine::QuadCorner corners[4];
    bool upright;
    int x, y;  // top left, when upright
};

std::vector<PixelQuad> pixelQuads() {
    std::vector<PixelQuad> quads;
    for (const Placement& p : placements()) {
        PixelQuad q{};
        const float r = -p.rotation * 3.14159265f / 180, cs = std::cos(r), sn = std::sin(r);
        const float h = kPicture / 2.0f * p.scale;
        const float corners[4][2] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};
        const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        for (int c = 0; c < 4; ++c)
            q.corners[c] = {{p.x + corners[c][0] * cs - corners[c][1] * sn,
                             kHeight - (p.y + corners[c][0] * sn + corners[c][1] * cs)},
                            {uv[c][0], uv[c][1]}};
        q.upright = p.rotation == 0 && p.scale == 1;
        q.x = static_cast<int>(std::lround(p.x - h)), q.y = static_cast<int>(std::lround(kHeight - p.y - h));
        quads.push_back(q);
    }
    return quads;
}

[[gnu::noinline]] void fillerDirectFrame(std::vector<uint32_t>& frame, const engine::ArgbImage& texels,
                                         const engine::OpacityRuns& runs, const engine::ClearTiles* clear,
                                         const std::vector<PixelQuad>& quads) {
    const engine::ArgbImage target{frame.data(), kWidth, kHeight, kWidth};
    const engine::PixelClip clip{0, 0, kWidth, kHeight};
    std::fill(frame.begin(), frame.end(), 0xFF000000u);
    for (const PixelQuad& q : quads)
        if (q.upright)
            runs.copy(texels, 0, 0, kPicture, kPicture, target, clip, q.x, q.y);
        else
            engine::fillQuad(target, clip, texels, q.corners, {255, 255, 255, 255}, engine::BlendMode::Normal, clear);
}

void FillerDirectFrame(benchmark::State& state) {
    Bench bench;
    auto* texture = static_cast<engine::SdlTexture*>(bench.texture.get());
    const engine::ArgbImage texels = texture->texels();
    const engine::OpacityRuns* runs = texture->opacityRuns();
    const engine::ClearTiles* clear = texture->clearTiles(0, 0, kPicture, kPicture);  // as the backend asks
    if (!texels.pixels || !runs) std::abort();
    std::vector<uint32_t> frame(kWidth * kHeight);
    const std::vector<PixelQuad> quads = pixelQuads();
    for (auto _ : state) {
        fillerDirectFrame(frame, texels, *runs, clear, quads);
        benchmark::DoNotOptimize(frame.data());
    }
}

BENCHMARK(SceneGraphFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(FillerDirectFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(RawSdlFrame)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's fastest time per frame over the repetitions, so the ratio can be
// printed after all ran: on a shared machine the fastest repetition is the one the other
// work disturbed least.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            auto [it, added] = seconds.emplace(run.run_name.function_name, run.GetAdjustedRealTime());
            if (!added) it->second = std::min(it->second, run.GetAdjustedRealTime());
        }
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    // Several repetitions, interleaved, unless asked otherwise.
    std::vector<char*> args(argv, argv + argc);
    bench::addDefaultRepetitions(args, 7, true);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ours = reporter.seconds.find("SceneGraphFrame");
    auto direct = reporter.seconds.find("FillerDirectFrame");
    auto raw = reporter.seconds.find("RawSdlFrame");
    if (ours != reporter.seconds.end() && direct != reporter.seconds.end() && direct->second > 0)
        std::printf(
            "scene graph %.3f ms, the engine's filler directly %.3f ms a frame of %d sprites: ratio %.3f "
            "(target <= 1.10)\n",
            ours->second, direct->second, kSprites, ours->second / direct->second);
    if (ours != reporter.seconds.end() && raw != reporter.seconds.end() && raw->second > 0)
        std::printf("for scale: a raw SDL2 loop (SDL_RenderGeometry) %.3f ms, %.2f times the scene graph\n",
                    raw->second, raw->second / ours->second);
    benchmark::Shutdown();
    return 0;
}
