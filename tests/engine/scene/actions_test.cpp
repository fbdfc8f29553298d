// Actions: end states, exact timing, composition and easings.
#include <cmath>
#include <functional>

#include "engine/scene/CompositeActions.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Node.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace engine;

namespace {

// Gives each test a node already in a running scene, so its actions advance with every director
// step. The tests lean on the node's untouched defaults as starting values: position (0, 0), scale
// 1 and visible. Both pointers are raw; the node stays alive through its parent, so a test that
// takes it off the scene has to think about who holds it.
class ActionTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        // Has to come first: the base set-up resets the director, which would discard a scene
        // started before it.
        SceneTest::SetUp();
        scene = runScene();
        node = Node::create();
        scene->addChild(node);
    }
    Scene* scene = nullptr;
    Node* node = nullptr;
};

// One row of the end-state table. The action is built by a function rather than stored, so each is
// created only when its own node is ready to run it.
struct EndStateCase {
    const char* name;
    std::function<Action*()> make;
    std::function<void(Node*)> check;
};

// Every row starts from position (10, 10), rotation 45, scale 2 and opacity 128, values chosen so
// that absolute and relative actions end differently. RotateBy adds 3600 to 45 and keeps the full
// 3645, without wrapping. RotateTo 350 is 305 degrees ahead or 55 behind, so it goes back and ends
// at 45 - 55 = -10, not at 350.
TEST_F(ActionTest, EachActionEndsInItsExactState) {
    const EndStateCase cases[] = {
        {"MoveTo",
         [] {
             return MoveTo::create(0.5f, {100, 50});
         },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(100, 50)); }},
        {"MoveBy",
         [] {
             // Relative to the start: (10 + 10, 10 - 20) gives (20, -10).
             return MoveBy::create(0.5f, {10, -20});
         },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(20, -10)); }},
        {"ScaleTo", [] { return ScaleTo::create(0.3f, 0.8f); },
         [](Node* n) {
             EXPECT_FLOAT_EQ(n->getScaleX(), 0.8f);
             EXPECT_FLOAT_EQ(n->getScaleY(), 0.8f);
         }},
        {"ScaleBy", [] { return ScaleBy::create(0.3f, 2.0f, 3.0f); },
         [](Node* n) {
             // ScaleBy multiplies the current scale: 2 x 2 = 4 across and 2 x 3 = 6 up, where
             // ScaleTo above replaces it.
             EXPECT_FLOAT_EQ(n->getScaleX(), 4.0f);
             EXPECT_FLOAT_EQ(n->getScaleY(), 6.0f);
         }},
        {"RotateBy", [] { return RotateBy::create(1, 3600); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 3645); }},
        {"RotateTo takes the short way", [] { return RotateTo::create(1, 350); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), -10); }},
        {"FadeOut", [] { return FadeOut::create(0.5f); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"FadeIn", [] { return FadeIn::create(0.2f); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeTo", [] { return FadeTo::create(0.2f, 50); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 50); }},
        {"TintTo",
         [] {
             return TintTo::create(0.01f, {72, 72, 67});
         },
         [](Node* n) {
             EXPECT_EQ(n->getColor(), (Color3B{72, 72, 67}));
         }},
        {"Place",
         [] {
             return Place::create({7, 8});
         },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(7, 8)); }},
        {"Hide", [] { return Hide::create(); }, [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"CardFlip restores the width", [] { return CardFlip::create(0.5f); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 2.0f); }},
        {"BezierTo",
         [] {
             // The last point is the destination, taken as an absolute position, so the start at
             // (10, 10) does not shift the end.
             return BezierTo::create(0.8f, {{0, 100}, {100, 100}, {300, 200}});
         },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(300, 200)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = Node::create();
        scene->addChild(n);
        n->setPosition(10, 10);
        n->setRotation(45);
        n->setScale(2);
        n->setOpacity(128);
        // Must follow the setters, because relative actions and CardFlip take their starting
        // values from the node.
        n->runAction(c.make());
        // Slightly longer than the longest action in the table (1 s), so one wait serves every
        // row.
        director().advance(1.1);
        c.check(n);
        // A finished action also has to leave the node, not merely stop changing it.
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
}

// Pins both ends of the timing. The start value is written inside runAction, so no frame shows the
// old opacity, and the end value arrives on frame 30 of 30, neither one early nor one late.
TEST_F(ActionTest, IntervalActionAppliesItsStartAtOnceAndEndsOnTheLastFrame) {
    node->setOpacity(255);
    node->runAction(FadeIn::create(0.5f));
    EXPECT_EQ(node->getOpacity(), 0) << "a fade in starts transparent in the frame it was started";
    director().advance(0.25);
    EXPECT_NEAR(node->getOpacity(), 128, 1);
    // 0.25 s was 15 frames; 14 more make 29, one short of the 30 that fill 0.5 s.
    director().advance(14.0 / 60);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "29 frames of a 0.5 s action";
    director().step(Director::kFixedStep);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The callback must see the move's exact end, so the sequence has to finish one child before
// starting the next, and do both in the same frame. The move fills 30 frames: nothing is called
// after 29, and the single step that follows brings both the arrival and the call.
TEST_F(ActionTest, SequenceOfMoveAndCallbackCallsBackInTheFrameTheMoveEnds) {
    int calls = 0;
    Vec2 whereCalled;
    node->runAction(Sequence::create({MoveTo::create(0.5f, {100, 0}), CallFunc::create([&] {
                                          ++calls;
                                          whereCalled = node->getPosition();
                                      })}));
    director().advance(29.0 / 60);
    EXPECT_EQ(calls, 0);
    director().step(Director::kFixedStep);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(whereCalled, Vec2(100, 0));
    // A further second shows that the finished sequence does not call again.
    director().advance(1);
    EXPECT_EQ(calls, 1);
}

// Code that calls runAction can therefore finish its own work before the callback runs, which
// differs from interval actions, whose start state is applied at once.
TEST_F(ActionTest, InstantActionRunAloneFiresOnTheNextFrameNotInsideRunAction) {
    int calls = 0;
    node->runAction(CallFunc::create([&] { ++calls; }));
    EXPECT_EQ(calls, 0);
    director().step(Director::kFixedStep);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, SequenceCarriesOverrunIntoTheNextStep) {
    // A 0.1 s move then a 0.1 s move: one frame of 0.15 s lands half way through the second.
    director().setMaxFrameDelta(1);
    node->runAction(Sequence::create({MoveBy::create(0.1f, {10, 0}), MoveBy::create(0.1f, {0, 10})}));
    // The step reaches the actions whole only because the frame cap was raised to 1 s first. The
    // first move uses 0.1 s and passes on 0.05 s, half of the second move, hence y = 5. Dropping
    // the remainder would leave y at 0 and make long sequences drift.
    director().step(0.15f);
    EXPECT_NEAR(node->getPositionX(), 10, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 5, 1e-3);
}

// Three blinks in 2 s, started once from visible and once from hidden. The restored state has to
// be the one found at the start, not simply visible.
TEST_F(ActionTest, BlinkLeavesVisibilityAsItWasAndTogglesInBetween) {
    for (bool startVisible : {true, false}) {
        SCOPED_TRACE(startVisible ? "visible" : "hidden");
        Node* line = Node::create();
        scene->addChild(line);
        line->setVisible(startVisible);
        int changes = 0;
        bool last = startVisible;
        line->runAction(Blink::create(2, 3));
        // 130 frames outlast the 120 of the blink. Visibility is compared before each step, so the
        // flip made inside runAction is counted on the first pass.
        for (int frame = 0; frame < 130; ++frame) {
            if (line->isVisible() != last) {
                ++changes;
                last = line->isVisible();
            }
            director().step(Director::kFixedStep);
        }
        EXPECT_EQ(line->isVisible(), startVisible);
        EXPECT_EQ(changes, 6) << "three blinks: flipped and back three times";
    }
}

// Stopping half way must put back what the blink found, or a cancelled blink could leave a hidden
// node showing.
TEST_F(ActionTest, StoppingABlinkRestoresVisibility) {
    node->setVisible(false);
    node->runAction(Blink::create(2, 3));
    EXPECT_TRUE(node->isVisible()) << "a hidden line shows as soon as it blinks";
    node->stopAllActions();
    EXPECT_FALSE(node->isVisible());
}

// Repeat ends by itself after 3 x 0.25 = 0.75 s, while RepeatForever is still listed as running
// after 2 s. Its fourth call falls on the very last frame of the advance, so time lost between
// rounds would show as a count of 3.
TEST_F(ActionTest, RepeatRunsItsCountAndRepeatForeverKeepsGoing) {
    int repeated = 0, forever = 0;
    node->runAction(
        Repeat::create(Sequence::create({DelayTime::create(0.25f), CallFunc::create([&] { ++repeated; })}), 3));
    Node* other = Node::create();
    scene->addChild(other);
    other->runAction(
        RepeatForever::create(Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { ++forever; })})));
    director().advance(2);
    EXPECT_EQ(repeated, 3);
    EXPECT_EQ(forever, 4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
}

// Each round must start where the previous one ended: 3 x (20, -20) = (60, -60). The comparison is
// exact, so rounding may not build up between rounds.
TEST_F(ActionTest, RepeatOfAMoveByAddsUp) {
    node->runAction(Repeat::create(MoveBy::create(0.3f, {20, -20}), 3));
    director().advance(1);
    EXPECT_EQ(node->getPosition(), Vec2(60, -60));
}

// Instant actions use up no time, so the remaining rounds follow within the same step instead of
// taking a frame each.
TEST_F(ActionTest, RepeatOfInstantActionsRunsTheCountInOneFrame) {
    int calls = 0;
    node->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 4));
    director().step(Director::kFixedStep);
    EXPECT_EQ(calls, 4);
}

// After 0.5 s the move is done and the scale is half way from 1 to 3, so 2. The callback waits for
// the slower child and comes at 1 s.
TEST_F(ActionTest, SpawnRunsTogetherAndEndsWithItsLongestChild) {
    int ended = 0;
    node->runAction(Sequence::create({Spawn::create({MoveTo::create(0.5f, {100, 0}), ScaleTo::create(1.0f, 3)}),
                                      CallFunc::create([&] { ++ended; })}));
    director().advance(0.5);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
    EXPECT_NEAR(node->getScale(), 2, 0.01);
    EXPECT_EQ(ended, 0);
    director().advance(0.5);
    EXPECT_FLOAT_EQ(node->getScale(), 3);
    EXPECT_EQ(ended, 1);
}

TEST_F(ActionTest, CardFlipNarrowsToNothingAndCallsBackOnceAtTheHalf) {
    int halves = 0;
    // Starts at a width the flip never has, so a callback that did not run fails the check below.
    float widthAtHalf = -1;
    node->runAction(CardFlip::create(0.5f, [&] {
        ++halves;
        widthAtHalf = node->getScaleX();
    }));
    director().advance(0.1);
    // The width follows the cosine of half a turn: 0.1 s of 0.5 s is t = 0.2, and cos(0.2 pi) is
    // about 0.809.
    EXPECT_NEAR(node->getScaleX(), std::cos(3.14159265f * 0.2f), 1e-3);
    // Brings the total to 6 + 8 = 14 frames; the half of 0.25 s is frame 15, taken by the single
    // step.
    director().advance(8.0 / 60);
    EXPECT_EQ(halves, 0);
    director().step(Director::kFixedStep);
    EXPECT_EQ(halves, 1);
    EXPECT_NEAR(widthAtHalf, 0, 1e-3);
    director().advance(1);
    EXPECT_EQ(halves, 1);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1);
}

TEST_F(ActionTest, BezierPassesItsMidpoint) {
    // Cubic from (0,0) with controls (0,100), (100,100) to (100,0): midpoint (50, 75).
    node->runAction(BezierBy::create(1, {{0, 100}, {100, 100}, {100, 0}}));
    director().advance(0.5);
    // At the middle the four points weigh 1/8, 3/8, 3/8 and 1/8: x = 37.5 + 12.5 = 50 and y = 37.5
    // + 37.5 = 75.
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 75, 1e-3);
}

// One sample of an easing curve: the share of time that goes in and the share of the movement that
// should come out, which may lie outside 0 to 1.
struct EaseCase {
    const char* name;
    std::function<EaseAction*(IntervalAction*)> make;
    float t;
    float expected;
};

TEST_F(ActionTest, EasingsBendTimeAsTheirCurvesSay) {
    const EaseCase cases[] = {
        {"EaseIn 1.5", [](IntervalAction* a) { return EaseIn::create(a, 1.5f); }, 0.25f, 0.125f},
        {"EaseOut 1.5", [](IntervalAction* a) { return EaseOut::create(a, 1.5f); }, 0.125f, 0.25f},
        {"EaseInOut 4 first half", [](IntervalAction* a) { return EaseInOut::create(a, 4); }, 0.25f, 0.03125f},
        {"EaseInOut 4 second half", [](IntervalAction* a) { return EaseInOut::create(a, 4); }, 0.75f, 0.96875f},
        {"EaseBackIn pulls back", [](IntervalAction* a) { return EaseBackIn::create(a); }, 0.2f, -0.0464506f},
        {"EaseBackOut overshoots", [](IntervalAction* a) { return EaseBackOut::create(a); }, 0.8f, 1.0464506f},
        {"EaseBounceOut first fall", [](IntervalAction* a) { return EaseBounceOut::create(a); }, 0.2f, 0.3025f},
        {"EaseBounceOut last bounce", [](IntervalAction* a) { return EaseBounceOut::create(a); }, 0.95f, 0.9845313f},
        {"EaseSineOut", [](IntervalAction* a) { return EaseSineOut::create(a); }, 0.5f, 0.7071068f},
        {"EaseCurve", [](IntervalAction* a) { return EaseCurve::create(a, [](float t) { return t * t * t; }); }, 0.5f,
         0.125f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The move is there only because an easing wraps an action; its length and distance do not
        // affect the curve.
        EaseAction* ease = c.make(MoveBy::create(1, {1000, 0}));
        EXPECT_NEAR(ease->ease(c.t), c.expected, 1e-4);
        // Each listed curve must meet 0 and 1 at its ends, or an eased action would start with a
        // jump or stop off target.
        EXPECT_NEAR(ease->ease(0), 0, 1e-6);
        EXPECT_NEAR(ease->ease(1), 1, 1e-6);
    }
}

TEST_F(ActionTest, EasedMoveIsWhereTheCurvePutsItMidway) {
    node->runAction(EaseIn::create(MoveTo::create(1, {1000, 0}), 2));
    director().advance(0.5);
    // Rate 2 squares the time: 0.5 x 0.5 = 0.25 of 1000.
    EXPECT_NEAR(node->getPositionX(), 250, 0.5);
    director().advance(0.5);
    EXPECT_EQ(node->getPosition(), Vec2(1000, 0));
}

// This curve gives 1.99 at t = 0 and 1 at t = 1, so the rotation begins at 1.99 x 1665, about
// 3313, and runs backwards to 1665. EaseCurve must therefore neither clamp its result nor assume
// that it starts at 0.
TEST_F(ActionTest, LuckyWheelCurveStartsAheadAndStopsExactlyOnTarget) {
    // The wheel's turn: share of the angle 0.99 (t - 1)^2 + 1.
    node->setRotation(0);
    node->runAction(
        EaseCurve::create(RotateBy::create(5, 1455 + 30 * 7), [](float t) { return 0.99f * (t - 1) * (t - 1) + 1; }));
    EXPECT_NEAR(node->getRotation(), 1.99f * 1665, 0.5) << "applied on start";
    director().advance(5);
    EXPECT_FLOAT_EQ(node->getRotation(), 1665);
    // 1665 less four full turns (1440) leaves 225, which is 15 + 30 x 7.
    EXPECT_NEAR(std::fmod(node->getRotation(), 360.0f), 15 + 30 * 7, 1e-3);
}

TEST_F(ActionTest, SpeedRunsAnActionFaster) {
    node->runAction(Speed::create(MoveTo::create(1, {100, 0}), 2));
    director().advance(0.5);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
}

TEST_F(ActionTest, ReverseUndoesAMoveAndASequence) {
    node->setPosition(0, 0);
    auto* there = Sequence::create({MoveBy::create(0.2f, {30, 0}), MoveBy::create(0.2f, {0, 40})});
    // The reverse plays the opposite moves in the opposite order, (0, -40) and then (-30, 0).
    // Forward and reverse sit in one sequence, so reversing must not alter the original.
    node->runAction(Sequence::create({there, static_cast<FiniteTimeAction*>(there->reverse())}));
    director().advance(1);
    EXPECT_NEAR(node->getPositionX(), 0, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 0, 1e-4);
}

// Removal without clean-up keeps the action and its progress: 30 after half a second, still 30
// while away, 60 after the other half. Removal with clean-up drops the actions for good.
TEST_F(ActionTest, CleanupStopsActionsAndRemovalWithoutCleanupPausesThem) {
    node->runAction(MoveBy::create(1, {60, 0}));
    director().advance(0.5);
    node->removeFromParent(false);
    director().advance(0.5);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3) << "paused while off the scene";
    scene->addChild(node);
    director().advance(0.5);
    EXPECT_NEAR(node->getPositionX(), 60, 1e-3) << "resumed on entering again";

    RefPtr<Node> keep(node);  // nothing else will hold it once it is off the scene
    node->runAction(MoveBy::create(1, {60, 0}));
    node->removeFromParent();  // clean-up by default
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// An action may be given to a node before it is added. Time spent off the scene does not count, so
// the node has not moved when it enters and then covers the full distance.
TEST_F(ActionTest, ActionsOfANodeThatIsNotRunningWaitUntilItEnters) {
    Node* later = Node::create();
    later->runAction(MoveBy::create(0.5f, {50, 0}));
    director().advance(1);
    EXPECT_EQ(later->getPosition(), Vec2(0, 0));
    scene->addChild(later);
    director().advance(1);
    EXPECT_EQ(later->getPosition(), Vec2(50, 0));
}

// Changes the set of running actions while that set is being stepped. One callback stops the very
// sequence that is calling it and starts another; the other node removes itself in the middle of
// its own sequence.
TEST_F(ActionTest, CallbackMayStopActionsRunNewOnesAndRemoveItsNode) {
    int secondSteps = 0;
    node->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                                          node->stopAllActions();
                                          node->runAction(RepeatForever::create(
                                              Sequence::create({CallFunc::create([&] { ++secondSteps; })})));
                                      })}));
    Node* doomed = Node::create();
    scene->addChild(doomed);
    bool destroyedSafely = true;
    doomed->runAction(Sequence::create({DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] {
                                            destroyedSafely = false;  // clean-up stopped the sequence: this never runs
                                        })}));
    director().advance(0.5);
    // The replacement has no duration, so it must yield after each round rather than loop inside
    // one frame. About 24 of the 30 frames remain for it after the 0.1 s delay; 10 leaves room.
    EXPECT_GT(secondSteps, 10);
    EXPECT_TRUE(destroyedSafely);
    // Only the fixture's node is left, so the other one did leave the scene.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(ActionTest, AnActionCannotRunOnTwoNodesButItsCloneCan) {
    auto* move = MoveBy::create(0.5f, {10, 0});
    node->runAction(move);
    Node* other = Node::create();
    scene->addChild(other);
    std::string reported;
    // Captures the failed assertion as text so the test can go on. The handler refers to a local
    // string and is taken out right after the one call expected to fail, so later assertions are
    // not swallowed.
    setAssertHandler([&](const std::string&, const std::string& m) { reported = m; });
    other->runAction(move);
    setAssertHandler({});
    EXPECT_FALSE(reported.empty());
    // The refused call must leave nothing behind on the second node: with the clone it ends at 10,
    // the distance of one move.
    other->runAction(move->clone());
    director().advance(1);
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
    EXPECT_EQ(other->getPosition(), Vec2(10, 0));
}

// The tag is set after the action was started, so lookup has to read the action's current tag
// rather than one noted in runAction.
TEST_F(ActionTest, TaggedActionsCanBeFoundAndStopped) {
    Action* spin = node->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    spin->setTag(7);
    EXPECT_EQ(node->getActionByTag(7), spin);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

}  // namespace
