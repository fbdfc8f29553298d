// Frame cost of the scene engine: one headless frame (scheduler, actions, timers, pool)
// of a scene of 1,000 nodes with 200 running actions, mixed move / scale / fade /
// sequence, and a few timers as the game's clocks would have.
#include <benchmark/benchmark.h>

#include "engine/core/Random.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Node.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

FiniteTimeAction* mixedAction(int i) {
    switch (i % 4) {
        case 0:
            return Sequence::create(
                {EaseIn::create(MoveBy::create(0.5f, {40, 0}), 1.5f), MoveBy::create(0.5f, {-40, 0})});
        case 1:
            return Sequence::create({ScaleTo::create(0.5f, 1.2f), EaseBounceOut::create(ScaleTo::create(0.5f, 1.0f))});
        case 2:
            return Sequence::create({FadeOut::create(0.4f), FadeIn::create(0.4f)});
        default:
            return Sequence::create({DelayTime::create(0.2f), CallFunc::create([] {}), RotateBy::create(0.6f, 90)});
    }
}

// Takes the geometry and throws it away: the cost measured is the scene walk.
class DiscardingRenderer : public Renderer {
public:
    void beginFrame(Color4B) override {}
    void endFrame() override {}
    void drawTriangles(Texture*, const Vertex* vertices, size_t count, const uint16_t*, size_t, BlendMode) override {
        benchmark::DoNotOptimize(vertices);
        vertexCount += count;
    }
    void pushClip(const Rect&) override {}
    void popClip() override {}
    size_t vertexCount = 0;
};

void buildScene(int nodes, int actions, Texture* picture = nullptr) {
    Director& director = Director::shared();
    director.reset();
    Random::seed(7);
    Scene* scene = Scene::create();
    director.runWithScene(scene);
    std::vector<Node*> all;
    // A screen's shape: layers of groups of leaves.
    for (int i = 0; i < nodes; ++i) {
        Node* node = picture ? Sprite::createWithTexture(picture) : Node::create();
        node->setPosition(float(i % 40) * 28, float(i / 40) * 25);
        Node* parent = all.empty() || i % 10 == 0 ? scene : all[size_t(i - i % 10)];
        parent->addChild(node, i % 3);
        all.push_back(node);
    }
    for (int i = 0; i < actions; ++i)
        all[size_t(i * nodes / actions)]->runAction(RepeatForever::create(mixedAction(i)));
    for (int i = 0; i < 5; ++i) all[size_t(i)]->schedule([](float) {}, "clock", 1.0f);
    director.step(Director::kFixedStep);  // drains the factories' pool once
}

void BM_SceneFrame(benchmark::State& state) {
    buildScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Director& director = Director::shared();
    for (auto _ : state) director.step(Director::kFixedStep);
    state.SetLabel("ns per frame");
    state.counters["nodes"] = double(state.range(0));
    state.counters["actions"] = double(state.range(1));
    director.reset();
}

// The same frame with every node a sprite drawn into a renderer.
void BM_SceneFrameDrawn(benchmark::State& state) {
    RefPtr<Texture> picture = RefPtr<Texture>::adopt(new Texture(64, 64));
    buildScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), picture.get());
    DiscardingRenderer renderer;
    Director& director = Director::shared();
    director.setRenderer(&renderer);
    for (auto _ : state) director.step(Director::kFixedStep);
    state.SetLabel("ns per frame");
    state.counters["vertices"] = double(renderer.vertexCount) / double(state.iterations());
    director.reset();
}

}  // namespace

BENCHMARK(BM_SceneFrame)->Args({1000, 200})->Unit(benchmark::kNanosecond);
BENCHMARK(BM_SceneFrameDrawn)->Args({1000, 200})->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
