// Scheduler: timers, one-shots, pausing, changes from inside call-backs, the main-thread
// queue and the autorelease pool at the frame's fixed points.
#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/MainThread.h"
#include "engine/scene/Node.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace engine;

namespace {

// Steps the director with its fixed step and counts which callbacks ran in which frame. SetUp
// starts a scene and adds one node, so timers scheduled on that node run from the first step. At
// 60 steps a second the expected counts follow from the number of frames. Many callbacks capture
// local variables by reference, so their timers must be finished, unscheduled or torn down before
// those variables are used up. Watched nodes report their destruction through a flag, which shows
// who still held a reference.
class SchedulerTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene = runScene();
        node = Node::create();
        scene->addChild(node);
    }
    Scheduler& scheduler() { return director().getScheduler(); }
    Scene* scene = nullptr;
    Node* node = nullptr;
};

// Counts its own destruction, to see when the pool lets it go.
class Watched : public Node {
public:
    explicit Watched(bool& destroyed) : destroyed_(destroyed) {}
    ~Watched() override { destroyed_ = true; }

private:
    bool& destroyed_;
};

// One timer setup and the number of runs expected in the given seconds. The repeat value counts
// the runs after the first, so 2 means three runs and 0 means one.
struct TimerCase {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    double seconds;
    int expectedRuns;
};

TEST_F(SchedulerTest, TimersFireByIntervalRepeatAndDelay) {
    // With a delay the first run comes when the delay ends: a delay of 2 s and an interval of 0.5
    // s run at 2, 2.5 and 3 s. An interval of 0 runs once a frame, and one of 0.01 s runs more
    // than once in some frames to reach 100 runs in 60 frames.
    const TimerCase cases[] = {
        {"every second for 10 s", 1, Scheduler::kRepeatForever, 0, 10, 10},
        {"every second, 2 repeats", 1, 2, 0, 10, 3},
        {"delay then every half second", 0.5f, Scheduler::kRepeatForever, 2, 3, 3},
        {"every frame", 0, Scheduler::kRepeatForever, 0, 1, 60},
        {"interval shorter than a frame catches up", 0.01f, Scheduler::kRepeatForever, 0, 1, 100},
        {"one-shot", 0, 0, 1.5f, 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int runs = 0;
        node->schedule([&](float) { ++runs; }, c.name, c.interval, c.repeat, c.delay);
        director().advance(c.seconds);
        EXPECT_EQ(runs, c.expectedRuns);
        // The callback refers to this round's counter, so a repeating timer must not survive into
        // the next case.
        node->unschedule(c.name);
    }
}

TEST_F(SchedulerTest, OneShotFiresOnTheFrameItsDelayEnds) {
    int runs = 0;
    node->scheduleOnce([&](float) { ++runs; }, 0.5f, "once");
    // 29 frames are just short of half a second; the thirtieth completes it.
    director().advance(29.0 / 60);
    EXPECT_EQ(runs, 0);
    director().step(Director::kFixedStep);
    EXPECT_EQ(runs, 1);
    // A one-shot leaves the scheduler after its run, which frees its key.
    EXPECT_FALSE(node->isScheduled("once"));
}

TEST_F(SchedulerTest, PausedTargetKeepsItsTimeAndResumesWhereItWas) {
    int runs = 0;
    node->schedule([&](float) { ++runs; }, "clock", 1);
    // The timer runs at 1 and 2 s and has counted 0.5 s towards its third run. The pause keeps
    // that half, and the ten paused seconds add nothing.
    director().advance(2.5);
    EXPECT_EQ(runs, 2);
    node->pause();
    director().advance(10);
    EXPECT_EQ(runs, 2);
    node->resume();
    director().advance(0.5);
    EXPECT_EQ(runs, 3) << "half a second was left before the pause";
}

TEST_F(SchedulerTest, TimerOfANonNodeTargetStartsPausedWhenAsked) {
    Ref* clock = String::create("clock");
    int runs = 0;
    // The last argument registers the target as paused, which matters for a target that has no
    // node state to follow.
    scheduler().schedule([&](float) { ++runs; }, clock, "tick", 1, Scheduler::kRepeatForever, 0, true);
    director().advance(3);
    EXPECT_EQ(runs, 0);
    scheduler().resumeTarget(clock);
    director().advance(3);
    // Time begins to count on resuming: three runs, not six.
    EXPECT_EQ(runs, 3);
    // No node's cleanup will remove this timer, so it is taken out by hand before its counter goes
    // away.
    scheduler().unscheduleAllForTarget(clock);
}

TEST_F(SchedulerTest, SchedulerKeepsItsTargetAliveUntilUnscheduled) {
    bool destroyed = false;
    Ref* clock = new Watched(destroyed);
    scheduler().schedule([](float) {}, clock, "tick", 1);
    // Gives up the test's own reference, leaving the scheduler's as the one that keeps the object
    // alive.
    clock->release();
    director().advance(1);
    EXPECT_FALSE(destroyed);
    scheduler().unscheduleAllForTarget(clock);
    // Destroyed right at the unscheduling, without waiting for a frame to end.
    EXPECT_TRUE(destroyed);
}

TEST_F(SchedulerTest, TimerMayRemoveItselfFromItsOwnCallback) {
    int runs = 0;
    node->schedule(
        [&](float) {
            ++runs;
            // Removes the timer while its own callback is still running. Left in place, it would
            // run ten times in the second below.
            node->unschedule("self");
        },
        "self", 0.1f);
    director().advance(1);
    EXPECT_EQ(runs, 1);
}

TEST_F(SchedulerTest, CallbackMayUnscheduleEverythingOfItsTargetAndRescheduleItself) {
    int a = 0, b = 0;
    node->schedule(
        [&](float) {
            ++a;
            // This removes the running timer and also "c", which is due in the same frame but was
            // scheduled later. The scheduler must notice the removal before it reaches "c".
            node->unscheduleAllCallbacks();
            node->schedule([&](float) { ++b; }, "b", 0.5f);
        },
        "a", 0.5f);
    node->schedule([&](float) { ADD_FAILURE() << "removed before its turn"; }, "c", 0.5f);
    director().advance(2);
    EXPECT_EQ(a, 1);
    // The first timer runs at 0.5 s, so the new one runs at 1, 1.5 and 2 s.
    EXPECT_EQ(b, 3) << "the new timer starts counting in the next frame";
}

TEST_F(SchedulerTest, NewTimerScheduledInsideACallbackFirstRunsNextFrame) {
    std::vector<uint64_t> frames;
    node->scheduleOnce(
        [&](float) { node->schedule([&](float) { frames.push_back(director().getFrameCount()); }, "every", 0, 0); }, 0,
        "starter");
    director().advance(3.0 / 60);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], 1u) << "scheduled in frame 0, runs in frame 1";
}

TEST_F(SchedulerTest, UpdatesRunInPriorityOrderThenInSchedulingOrder) {
    std::vector<int> order;
    struct Tracker : Node {
        Tracker(std::vector<int>& out, int id) : out_(out), id_(id) {}
        void update(float) override { out_.push_back(id_); }
        std::vector<int>& out_;
        int id_;
    };
    auto add = [&](int id, int priority) {
        auto* t = new Tracker(order, id);
        scene->addChild(t);
        // The scene now holds a reference, so the one from new is given up.
        t->release();
        t->scheduleUpdate(priority);
    };
    add(1, 5);
    add(2, -3);
    add(3, 5);
    add(4, 0);
    director().step(Director::kFixedStep);
    // Lower priorities run first: -3, then 0, then the two with 5 in the order in which they were
    // scheduled.
    EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3}));
}

TEST_F(SchedulerTest, DirectorPauseStopsTimersAndActionsButDrainsTheMainThreadQueue) {
    int runs = 0, posted = 0;
    node->schedule([&](float) { ++runs; }, "t", 0);
    director().pause();
    MainThreadQueue::shared().post([&] { ++posted; });
    // Paused steps still drain the queue, so work handed over by other threads is not held up by a
    // pause.
    director().advance(1);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(posted, 1);
    director().resume();
    director().advance(1.0 / 60);
    EXPECT_EQ(runs, 1);
}

TEST_F(SchedulerTest, PauseAllTargetsResumesExactlyThoseItPaused) {
    Node* alreadyPaused = Node::create();
    scene->addChild(alreadyPaused);
    int a = 0, b = 0;
    node->schedule([&](float) { ++a; }, "a", 0);
    alreadyPaused->schedule([&](float) { ++b; }, "b", 0);
    alreadyPaused->pause();
    // The returned set leaves out the node that was already paused, so resuming it cannot wake a
    // target that someone else had stopped.
    auto paused = scheduler().pauseAllTargets();
    director().advance(1);
    scheduler().resumeTargets(paused);
    director().advance(1);
    // The sixty runs come from the second after resuming; the paused second gave none.
    EXPECT_EQ(a, 60);
    EXPECT_EQ(b, 0);
}

TEST_F(SchedulerTest, WorkPostedFromAnotherThreadRunsOnTheNextFrameInOrder) {
    std::vector<int> seen;
    std::atomic<bool> ready{false};
    std::thread worker([&] {
        // The worker only posts. The number is copied into the closure, and the vector is touched
        // when the main thread runs the work, so it needs no lock.
        for (int i = 0; i < 100; ++i) MainThreadQueue::shared().post([&seen, i] { seen.push_back(i); });
        ready = true;
    });
    worker.join();
    ASSERT_TRUE(ready);
    EXPECT_TRUE(seen.empty()) << "nothing runs off the frame";
    // One step runs everything that was waiting, in the order of posting.
    director().step(Director::kFixedStep);
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[size_t(i)], i);
}

TEST_F(SchedulerTest, FactoryObjectsDieAtFrameEndUnlessKept) {
    // Three owners are compared: the pool alone, a parent in the scene, and a RefPtr.
    bool loose = false, added = false, retained = false;
    auto* a = new Watched(loose);
    a->autorelease();
    auto* b = new Watched(added);
    b->autorelease();
    scene->addChild(b);
    auto* c = new Watched(retained);
    c->autorelease();
    RefPtr<Node> keep(c);
    EXPECT_FALSE(loose);
    // The pool gives up its references at the end of the frame, which destroys the object that
    // nobody else holds.
    director().step(Director::kFixedStep);
    EXPECT_TRUE(loose);
    EXPECT_FALSE(added);
    EXPECT_FALSE(retained);
    b->removeFromParent();
    // The parent's reference was the last one, so removal destroys the node at once.
    EXPECT_TRUE(added);
    keep = nullptr;
    EXPECT_TRUE(retained);
}

TEST_F(SchedulerTest, CleanupStopsTimersOfTheWholeSubtree) {
    Node* child = Node::create();
    node->addChild(child);
    int runs = 0;
    child->schedule([&](float) { ++runs; }, "child", 0);
    // Removing the parent cleans up its descendants too, although the timer belongs to the child.
    node->removeFromParent();
    director().advance(1);
    EXPECT_EQ(runs, 0);
    // The timer is gone from the scheduler, not merely paused.
    EXPECT_EQ(scheduler().timerCount(), 0u);
}

}  // namespace
