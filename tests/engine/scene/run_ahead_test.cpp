// Director running ahead of the clock: several frames a step and frames run at once
// until something has happened, both drawing once and keeping every frame whole, so
// what happens (and in which order, random draws included) is what the normal pace
// gives.
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Scene.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace engine;

namespace {

class RunAheadTest : public scenetest::SceneTest {
protected:
    // A scene whose timers and actions draw random numbers at their own moments, the
    // way a slot screen's torches and reels do; `events` records them with the frame.
    void buildBusyScene() {
        Scene* scene = Scene::create();
        director().runWithScene(scene);
        Node* node = Node::create();
        scene->addChild(node);
        node->schedule([this](float) { note("tick"); }, "tick", 0.35f);
        node->runAction(RepeatForever::create(
            Sequence::create({DelayTime::create(0.5f), CallFunc::create([this] { note("action"); })})));
    }
    void note(const std::string& what) {
        events.push_back(what + "@" + std::to_string(director().getFrameCount()) + ":" +
                         std::to_string(Random::next32() % 1000));
    }
    std::vector<std::string> events;
};

TEST_F(RunAheadTest, ThreeFramesAStepHappenAsThreeStepsButDrawOnce) {
    Random::seed(11);
    buildBusyScene();
    director().advance(6);
    const std::vector<std::string> normal = events;
    ASSERT_GT(normal.size(), 20u);

    director().reset();
    events.clear();
    Random::seed(11);
    scenetest::RecordingRenderer renderer;
    director().setRenderer(&renderer);
    buildBusyScene();
    director().setFramesPerStep(3);
    director().advance(2);
    EXPECT_EQ(events, normal) << "the same frames, the same draws, in the same order";
    EXPECT_EQ(renderer.frames, 120) << "one picture a step";
    EXPECT_EQ(director().getFrameCount(), 360u);
    EXPECT_NEAR(director().getTotalTime(), 6.0, 1e-3);
    director().setRenderer(nullptr);
}

TEST_F(RunAheadTest, RunsOnUntilDoneWithinOneStep) {
    Random::seed(3);
    buildBusyScene();
    director().advance(1);
    const size_t before = events.size();
    bool finished = false;
    director().runAhead([&] { return events.size() >= before + 6; }, 30, [&] { finished = true; });
    EXPECT_TRUE(director().isRunningAhead());
    const uint64_t frames = director().getFrameCount();
    director().step(Director::kFixedStep);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(director().isRunningAhead());
    EXPECT_EQ(events.size(), before + 6) << "stops on the frame the condition became true";
    EXPECT_GT(director().getFrameCount() - frames, 60u);

    // The same run at the normal pace draws the same numbers.
    std::vector<std::string> ahead = events;
    director().reset();
    events.clear();
    Random::seed(3);
    buildBusyScene();
    director().advance(1);
    while (events.size() < ahead.size()) director().step(Director::kFixedStep);
    EXPECT_EQ(events, ahead);
}

TEST_F(RunAheadTest, StopsAtItsLimitAndWhenTheGameGoesToTheBackground) {
    buildBusyScene();
    bool finished = false;
    director().runAhead([] { return false; }, 2, [&] { finished = true; });
    director().step(Director::kFixedStep);
    EXPECT_TRUE(finished);
    EXPECT_NEAR(director().getTotalTime(), 2 + Director::kFixedStep, 0.02) << "two seconds ahead, then no more";

    finished = false;
    const uint64_t pauses = director().getPauseCount();
    director().runAhead([] { return false; }, 60, [&] { finished = true; });
    director().pause();
    EXPECT_TRUE(finished) << "a pause ends the request";
    EXPECT_EQ(director().getPauseCount(), pauses + 1);
    director().setFramesPerStep(3);
    const double time = director().getTotalTime();
    director().step(Director::kFixedStep);
    EXPECT_NEAR(director().getTotalTime() - time, Director::kFixedStep, 1e-6) << "a paused step runs one frame";
    director().resume();

    // A new request replaces the pending one, which is told it ended.
    int firstFinished = 0;
    director().runAhead([] { return false; }, 60, [&] { ++firstFinished; });
    director().runAhead([] { return true; }, 60);
    EXPECT_EQ(firstFinished, 1);
    director().step(Director::kFixedStep);
    EXPECT_EQ(firstFinished, 1);

    // A reset (the next test, the end of the game) ends a pending request too.
    director().runAhead([] { return false; }, 60, [&] { finished = true; });
    finished = false;
    director().reset();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(director().isRunningAhead());
}

}  // namespace
