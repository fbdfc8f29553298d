// Director: the scene stack with its notifications, queued changes, cross-fades,
// capped frames and the design resolution.
#include <string>
#include <vector>

#include "engine/scene/IntervalActions.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace engine;

namespace {

// Starts no scene of its own, since how a scene is started and replaced is what the tests examine.
class DirectorTest : public scenetest::SceneTest {
protected:
    std::vector<std::string> log;  // outlives TearDown, which still sends exits
};

// Writes each notification with the scene's name into a shared log, so the order across several
// scenes can be compared as one list.
class RecordingScene : public Scene {
public:
    RecordingScene(std::vector<std::string>& log, std::string name) : log_(log) { setName(std::move(name)); }
    // Hands the creating reference to autorelease, so the caller never releases the scene; the
    // director keeps it once it is run or pushed.
    static RecordingScene* make(std::vector<std::string>& log, const std::string& name) {
        auto* s = new RecordingScene(log, name);
        s->autorelease();
        return s;
    }
    void onEnter() override { log_.push_back(getName() + ":enter"); }
    void onShown() override { log_.push_back(getName() + ":shown"); }
    void onExit() override { log_.push_back(getName() + ":exit"); }

private:
    // A reference, not a copy: the log has to live as long as any scene that writes to it.
    std::vector<std::string>& log_;
};

// The first scene starts at once, but pushes and pops wait for the end of the frame, so code
// running in a scene never has it swapped out underneath. A covered scene gets an exit and, once
// uncovered, a fresh enter and shown.
TEST_F(DirectorTest, PushAndPopApplyAtFrameEndAndShowTheSceneBelowAgain) {
    auto* slot = RecordingScene::make(log, "slot");
    director().runWithScene(slot);
    EXPECT_EQ(log, (std::vector<std::string>{"slot:enter", "slot:shown"}));
    log.clear();

    auto* doubleUp = RecordingScene::make(log, "double");
    director().pushScene(doubleUp);
    EXPECT_EQ(director().getRunningScene(), slot) << "queued until the frame ends";
    director().step(Director::kFixedStep);
    EXPECT_EQ(director().getRunningScene(), doubleUp);
    EXPECT_EQ(log, (std::vector<std::string>{"slot:exit", "double:enter", "double:shown"}));
    log.clear();

    director().popScene();
    director().step(Director::kFixedStep);
    EXPECT_EQ(director().getRunningScene(), slot);
    EXPECT_EQ(log, (std::vector<std::string>{"double:exit", "slot:enter", "slot:shown"}));
}

TEST_F(DirectorTest, ACoveredSceneAndAPausedDirectorHoldTheirActions) {
    Scene* slot = Scene::create();
    director().runWithScene(slot);
    Node* reel = Node::create();
    slot->addChild(reel);
    reel->runAction(MoveBy::create(1, {60, 0}));
    director().advance(0.5);
    director().pushScene(Scene::create());
    director().step(Director::kFixedStep);
    // Read after the step, not before it: the push applies at the end of that frame, in which the
    // reel may still move.
    float covered = reel->getPositionX();
    director().advance(2);
    EXPECT_FLOAT_EQ(reel->getPositionX(), covered) << "the pushed-over scene waits";
    director().popScene();
    director().step(Director::kFixedStep);
    // Pausing directly after the step that brings the scene back leaves no frame in which the reel
    // could advance.
    director().pause();
    director().advance(2);
    EXPECT_FLOAT_EQ(reel->getPositionX(), covered) << "the background event stops every action";
    director().resume();
    // Longer than what is left of the move, which ends at exactly 60, so neither wait was counted.
    director().advance(1);
    EXPECT_FLOAT_EQ(reel->getPositionX(), 60);
}

TEST_F(DirectorTest, PoppedSceneIsReleasedAndTheLastSceneCannotBePopped) {
    bool destroyed = false;
    // Reports its own destruction through a flag that outlives it.
    struct Watched : Scene {
        explicit Watched(bool& d) : d_(d) {}
        ~Watched() override { d_ = true; }
        bool& d_;
    };
    director().runWithScene(Scene::create());
    auto* top = new Watched(destroyed);
    director().pushScene(top);
    // Gives up the creating reference while the push is still queued, so the queue itself must
    // hold the scene. From here the director alone decides when it is destroyed.
    top->release();
    director().step(Director::kFixedStep);
    director().popScene();
    director().step(Director::kFixedStep);
    EXPECT_TRUE(destroyed);
    // Popping the only scene left changes nothing, so the director is never without one.
    director().popScene();
    director().step(Director::kFixedStep);
    EXPECT_EQ(director().getSceneCount(), 1u);
}

TEST_F(DirectorTest, CrossFadeKeepsBothScenesUntilItEndsThenShowsTheNewOne) {
    scenetest::RecordingRenderer renderer;
    director().setRenderer(&renderer);
    auto* home = RecordingScene::make(log, "home");
    director().runWithScene(home);
    Sprite* a = Sprite::create(picture("a.png", 10, 10));
    home->addChild(a);
    auto* loading = RecordingScene::make(log, "loading");
    Sprite* b = Sprite::create(picture("b.png", 10, 10));
    loading->addChild(b);
    // Drops the notifications of the first scene's start, leaving only those of the fade.
    log.clear();

    director().replaceScene(loading, 0.2f);
    director().step(Director::kFixedStep);  // the change applies at this frame's end
    EXPECT_TRUE(director().isInTransition());
    EXPECT_EQ(log, (std::vector<std::string>{"loading:enter"}));
    // Six frames of the twelve in 0.2 s: each scene is at about half of 255. The recorder clears
    // its calls at each frame's start, so only the last frame is examined.
    director().advance(0.1);
    ASSERT_EQ(renderer.calls.size(), 2u) << "both scenes are drawn during the fade";
    // The outgoing scene is drawn first, so the incoming one lies on top.
    int outgoingAlpha = renderer.calls[0].vertices[0].color.a;
    int incomingAlpha = renderer.calls[1].vertices[0].color.a;
    EXPECT_NEAR(outgoingAlpha, 128, 3);
    EXPECT_NEAR(incomingAlpha, 128, 3);

    director().advance(0.1);
    EXPECT_FALSE(director().isInTransition());
    // The old scene stays entered through the whole fade. Its exit comes before the new scene's
    // shown, which marks the moment the new one stands alone.
    EXPECT_EQ(log, (std::vector<std::string>{"loading:enter", "home:exit", "loading:shown"}));
    EXPECT_EQ(renderer.calls.size(), 1u);
    EXPECT_EQ(renderer.calls[0].vertices[0].color.a, 255);
}

TEST_F(DirectorTest, TouchesAreIgnoredDuringACrossFade) {
    director().runWithScene(Scene::create());
    // Counts the touches offered to it and claims each one.
    struct Claimer : TouchHandler {
        bool onTouchBegan(Touch&) override { return ++began, true; }
        int began = 0;
    } claimer;
    director().getTouchDispatcher().addHandler(&claimer, 0, true);
    director().replaceScene(Scene::create(), 0.5f);
    director().step(Director::kFixedStep);
    director().getTouchDispatcher().touchBegan(1, {10, 10});
    director().getTouchDispatcher().touchEnded(1, {10, 10});
    EXPECT_EQ(claimer.began, 0);
    director().advance(0.5);
    director().getTouchDispatcher().touchBegan(2, {10, 10});
    EXPECT_EQ(claimer.began, 1);
    // The dispatcher was given a pointer to a local object, so it has to be removed before the
    // test returns.
    director().getTouchDispatcher().removeHandler(&claimer);
}

TEST_F(DirectorTest, ReplaceWithoutFadeExitsAndCleansTheOldScene) {
    auto* first = RecordingScene::make(log, "first");
    director().runWithScene(first);
    int ticks = 0;
    // Interval 0 fires on every frame. The replacement applies at the end of the next step, so the
    // timer still ticks once there and then not during the 60 frames after it.
    first->schedule([&](float) { ++ticks; }, "tick", 0);
    director().replaceScene(RecordingScene::make(log, "second"));
    director().step(Director::kFixedStep);
    director().advance(1);
    EXPECT_EQ(ticks, 1) << "the old scene's timers were cleaned up";
    EXPECT_EQ(director().getRunningScene()->getName(), "second");
}

TEST_F(DirectorTest, LongFramesAreCappedSoTweensNeverJump) {
    director().runWithScene(Scene::create());
    // Five seconds arrive as one frame, of which only the capped amount counts as time.
    director().step(5.0f);
    EXPECT_NEAR(director().getTotalTime(), director().getMaxFrameDelta(), 1e-6);
    EXPECT_EQ(director().getFrameCount(), 1u);
    // advance splits its time into fixed steps, 60 for a second, which the cap does not shorten: 1
    // + 60 = 61.
    director().advance(1);
    EXPECT_EQ(director().getFrameCount(), 61u);
}

TEST_F(DirectorTest, DesignResolutionAndFrameConversion) {
    // Removes the design resolution that the fixture's set-up put in place.
    director().reset();
    director().setFrameSize({2272, 1280});
    EXPECT_EQ(director().getWinSize(), Size(2272, 1280)) << "no design resolution: the surface size";
    director().setDesignResolutionSize({1344, 640});
    EXPECT_EQ(director().getVisibleSize(), Size(1344, 640));
    EXPECT_EQ(director().getVisibleOrigin(), Vec2(0, 0));
    // Each axis scales separately: x is 1136 x 1344 / 2272 = 672. Frame y counts down from the top
    // while design y counts up, so 0 becomes the full height of 640.
    Vec2 p = director().convertFrameToDesign({1136, 0});
    EXPECT_NEAR(p.x, 672, 1e-3);
    EXPECT_NEAR(p.y, 640, 1e-3);
}

}  // namespace
