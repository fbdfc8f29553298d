// One frame of 500 textured sprites on the software renderer at 1136 x 640, drawn
// through our scene graph (nodes, transforms, the SDL backend) and through a raw SDL2
// loop that draws the same quads with SDL_RenderGeometry, in the same run. Prints both
// times and their ratio; the scene graph should cost at most 25 % over the raw loop.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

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
    for (auto _ : state) {
        director.drawScene();
        SDL_RenderFlush(sdl);
    }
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

BENCHMARK(SceneGraphFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(RawSdlFrame)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per frame so the ratio can be printed after both ran.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ours = reporter.seconds.find("SceneGraphFrame");
    auto raw = reporter.seconds.find("RawSdlFrame");
    if (ours != reporter.seconds.end() && raw != reporter.seconds.end() && raw->second > 0) {
        double ratio = ours->second / raw->second;
        std::printf(
            "scene graph %.3f ms, raw SDL2 %.3f ms a frame of %d sprites: ratio %.3f (%+.1f %%, target <= +25 %%)\n",
            ours->second, raw->second, kSprites, ratio, (ratio - 1) * 100);
    }
    benchmark::Shutdown();
    return 0;
}
