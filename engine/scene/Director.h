#pragma once
// The director: the scene stack, the design resolution, and the frame loop.
//
// A frame, step(dt):
//   1. dt is capped (a stall never makes every tween jump at once);
//   2. the scheduler runs: main-thread queue, actions, per-frame updates, timers
//      (only the queue while paused);
//   3. a running cross-fade advances;
//   4. scene changes requested so far (replace, push, pop) are applied, in order;
//   5. the running scene is drawn into the renderer, when one is attached;
//   6. the autorelease pool is drained: what a factory made this frame and nothing
//      kept dies here.
// Headless runs (tests, scripts) call advance(seconds), which runs frames of exactly
// 1/60 s, so a run with a fixed seed and a fixed clock repeats exactly.
//
// Running ahead: game time may run faster than the wall clock without changing what
// happens in it. A step may run several frames of game time (setFramesPerStep), and a
// game may ask for frames to run on right away until something has happened
// (runAhead); every such frame is a whole frame - steps 1 to 4 and 6 - only not drawn,
// so timers, actions and random draws come in the same order as at the normal pace.
//
// Scene changes: runWithScene starts the first scene at once; replaceScene, pushScene
// and popScene are queued and applied at the end of the frame (step 4). A pushed-over
// scene exits (its actions and timers pause) and enters again when the scene above it
// is popped, and is then "shown" again (Node::onShown).
//
// Coordinates: the design resolution is the size screens lay out in (exact fit: the
// picture is stretched to the whole surface, so the visible size is the design size
// and the visible origin is (0, 0)). Without a design resolution the design size is
// the frame (surface) size.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/KeypadDispatcher.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/TouchDispatcher.h"

namespace engine {

class Renderer;
class Scene;

class Director {
public:
    static Director& shared();
    // One frame of a headless run.
    static constexpr float kFixedStep = 1.0f / 60.0f;

    // ---- Surface and resolution -----------------------------------------------------
    // The renderer frames are drawn into; nullptr (the default) runs headless.
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }
    // The drawing surface in pixels (the host sets it; 1136 x 640 by default).
    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(const Size& design);
    bool hasDesignResolution() const { return hasDesignResolution_; }
    // The design size: what screens lay out in.
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return {}; }
    // A window pixel (origin top left, y down) to design coordinates.
    Vec2 convertFrameToDesign(const Vec2& pixel) const;
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    void setMaxFrameDelta(float seconds) { maxFrameDelta_ = seconds; }
    float getMaxFrameDelta() const { return maxFrameDelta_; }

    // ---- Scenes ---------------------------------------------------------------------
    void runWithScene(Scene* scene);
    // Replaces the running scene; with crossFadeSeconds > 0 the old scene fades out while
    // the new one fades in (touches are ignored meanwhile).
    void replaceScene(Scene* scene, float crossFadeSeconds = 0);
    void pushScene(Scene* scene);
    // Pops the top scene; with only one scene there is nothing to return to and the
    // call is ignored with a log line.
    void popScene();
    // The scene on top of the stack (after the changes applied so far).
    Scene* getRunningScene() const;
    size_t getSceneCount() const { return stack_.size(); }
    bool isInTransition() const { return bool(fadingOut_); }

    // ---- Frame loop -----------------------------------------------------------------
    void step(float dt);
    // Runs round(seconds × 60) frames of 1/60 s.
    void advance(double seconds);
    // Frames since start (or the last reset).
    uint64_t getFrameCount() const { return frames_; }
    // Seconds of game time since start: the sum of the (capped) frame deltas.
    double getTotalTime() const { return totalTime_; }
    // The background event: timers and actions stop until resume.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // How many times the director was paused: a screen that sees it change knows the
    // game went to the background meanwhile.
    uint64_t getPauseCount() const { return pauses_; }

    // ---- Running ahead of the clock -------------------------------------------------
    // Frames of game time each step runs, every one with the step's delta (1, the
    // default, is real time; the value is read when a step begins).
    void setFramesPerStep(int frames);
    int getFramesPerStep() const { return framesPerStep_; }
    // After the frames of the next step, further frames of kFixedStep run at once
    // (not drawn) until `done` answers true, checked after every frame, or `maxSeconds`
    // of game time have run; then `finished` is called. A new request replaces a pending
    // one (whose `finished` is called first). Nothing runs ahead while paused; a pause
    // ends the request.
    void runAhead(std::function<bool()> done, float maxSeconds, std::function<void()> finished = {});
    bool isRunningAhead() const { return bool(runAhead_.done); }
    // Draws the running scene now (step does it every frame).
    void drawScene();

    // ---- Services -------------------------------------------------------------------
    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return scheduler_.getActionManager(); }
    TouchDispatcher& getTouchDispatcher() { return touches_; }
    KeypadDispatcher& getKeypadDispatcher() { return keypad_; }

    // Ends every scene (exit and clean-up), drops every timer, action, touch handler and
    // keypad delegate, drains the pool and forgets the design resolution: a fresh
    // director for the next test.
    void reset();

private:
    Director();
    enum class ChangeKind { Replace, Push, Pop };
    struct Change {
        ChangeKind kind;
        RefPtr<Scene> scene;
        float fade = 0;
    };
    struct RunAhead {
        std::function<bool()> done;
        std::function<void()> finished;
        float secondsLeft = 0;
    };
    // Steps 1 to 4 of a frame, then (drawn or not) step 6.
    void updateFrame(float dt);
    void endFrame();
    void runAheadFrames();
    void endRunAhead();
    void applyChanges();
    void applyReplace(Scene* scene, float fade);
    void finishTransition();

    Renderer* renderer_ = nullptr;
    Size frameSize_{1136, 640};
    Size designSize_;
    bool hasDesignResolution_ = false;
    double animationInterval_ = 1.0 / 60;
    float maxFrameDelta_ = 0.1f;

    std::vector<RefPtr<Scene>> stack_;
    std::vector<Change> changes_;
    RefPtr<Scene> fadingOut_;  // the outgoing scene of a cross-fade
    float fadeDuration_ = 0;
    float fadeElapsed_ = 0;

    Scheduler scheduler_;
    TouchDispatcher touches_;
    KeypadDispatcher keypad_;
    bool paused_ = false;
    uint64_t pauses_ = 0;
    int framesPerStep_ = 1;
    RunAhead runAhead_;
    uint64_t frames_ = 0;
    double totalTime_ = 0;
};

}  // namespace engine
