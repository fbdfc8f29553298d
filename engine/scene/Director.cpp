/*
 * Holds the stack of scenes and runs the frame loop. A frame's update moves the scheduler, then a
 * cross-fade in progress, then applies queued scene changes; step() runs one or more such frames
 * and draws just the last. Replace, push and pop are queued in changes_ and carried out after the
 * scheduler's work, so a call-back can replace the scene it belongs to. During a cross-fade the
 * new scene is already on top of the stack while fadingOut_ holds the old one.
 */
#include "engine/scene/Director.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Scene.h"

namespace engine {

Director& Director::shared() {
    // Never destroyed: nodes released by the pool at process exit still reach it.
    static Director* director = new Director();
    return *director;
}

Director::Director() = default;

// ---- Surface and resolution ---------------------------------------------------------

void Director::setFrameSize(const Size& pixels) {
    if (!ENGINE_CHECK(pixels.width > 0 && pixels.height > 0, "Director::setFrameSize needs a positive size")) return;
    frameSize_ = pixels;
}

void Director::setDesignResolutionSize(const Size& design) {
    if (!ENGINE_CHECK(design.width > 0 && design.height > 0, "Director::setDesignResolutionSize needs a positive size"))
        return;
    designSize_ = design;
    hasDesignResolution_ = true;
}

Size Director::getWinSize() const {
    return hasDesignResolution_ ? designSize_ : frameSize_;
}

Vec2 Director::convertFrameToDesign(const Vec2& pixel) const {
    // Scales to design units and turns y upwards. With a frame of 1136 x 640 and a design of 568 x
    // 320, pixel (100, 40) becomes (50, 300).
    Size win = getWinSize();
    return {pixel.x * win.width / frameSize_.width, (frameSize_.height - pixel.y) * win.height / frameSize_.height};
}

// ---- Scenes -------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!ENGINE_CHECK(scene != nullptr, "Director::runWithScene given no scene")) return;
    if (!stack_.empty()) {
        log("Director::runWithScene a scene is already running; replacing it");
        replaceScene(scene);
        return;
    }
    stack_.emplace_back(scene);
    scene->dispatchEnter();
    scene->dispatchShown();
}

void Director::replaceScene(Scene* scene, float crossFadeSeconds) {
    if (!ENGINE_CHECK(scene != nullptr, "Director::replaceScene given no scene")) return;
    changes_.push_back({ChangeKind::Replace, RefPtr<Scene>(scene), std::max(0.0f, crossFadeSeconds)});
}

void Director::pushScene(Scene* scene) {
    if (!ENGINE_CHECK(scene != nullptr, "Director::pushScene given no scene")) return;
    changes_.push_back({ChangeKind::Push, RefPtr<Scene>(scene)});
}

void Director::popScene() {
    changes_.push_back({ChangeKind::Pop, nullptr});
}

Scene* Director::getRunningScene() const {
    return stack_.empty() ? nullptr : stack_.back().get();
}

void Director::applyChanges() {
    while (!changes_.empty()) {
        // Moved out first: enter and exit handlers may queue further changes, which the outer loop
        // carries out in the same call.
        auto batch = std::move(changes_);
        changes_.clear();
        for (auto& change : batch) {
            // A cross-fade in progress ends before the next change starts.
            if (fadingOut_) finishTransition();
            switch (change.kind) {
                case ChangeKind::Replace:
                    applyReplace(change.scene.get(), change.fade);
                    break;
                case ChangeKind::Push: {
                    // The scene below exits but is not cleaned up, since a pop enters it again.
                    if (Scene* below = getRunningScene()) below->dispatchExit();
                    stack_.push_back(change.scene);
                    change.scene->dispatchEnter();
                    change.scene->dispatchShown();
                    break;
                }
                case ChangeKind::Pop: {
                    if (stack_.size() < 2) {
                        log("Director::popScene only one scene left; nothing to return to");
                        break;
                    }
                    RefPtr<Scene> top = stack_.back();
                    stack_.pop_back();
                    top->dispatchExit();
                    top->cleanup();
                    Scene* below = stack_.back().get();
                    below->dispatchEnter();
                    below->dispatchShown();
                    break;
                }
            }
        }
    }
}

// Without a fade the old scene exits and is cleaned up before the new one enters. With one, the
// new scene enters while the old is still in, touches are off, and finishTransition() does the
// rest.
void Director::applyReplace(Scene* scene, float fade) {
    RefPtr<Scene> incoming(scene);
    RefPtr<Scene> outgoing = stack_.empty() ? nullptr : stack_.back();
    if (!stack_.empty()) stack_.pop_back();
    stack_.push_back(incoming);
    if (outgoing && fade > 0) {
        fadingOut_ = outgoing;
        fadeDuration_ = fade;
        fadeElapsed_ = 0;
        touches_.cancelAllTouches();
        touches_.setEnabled(false);
        incoming->dispatchEnter();  // shown when the fade ends
        return;
    }
    if (outgoing) {
        outgoing->dispatchExit();
        outgoing->cleanup();
    }
    incoming->dispatchEnter();
    incoming->dispatchShown();
}

void Director::finishTransition() {
    // Taken out of fadingOut_ before any handler runs, so code called from here finds the fade
    // already over.
    RefPtr<Scene> outgoing = std::move(fadingOut_);
    fadingOut_ = nullptr;
    touches_.setEnabled(true);
    outgoing->dispatchExit();
    outgoing->cleanup();
    if (Scene* running = getRunningScene()) running->dispatchShown();
}

// ---- Frame loop ---------------------------------------------------------------------

void Director::step(float dt) {
    // Bounds a long stall: with the 0.1 s limit that reset() sets, a 2 s gap moves the game 0.1 s.
    dt = std::clamp(dt, 0.0f, maxFrameDelta_);
    // Each extra frame gets the full dt, so 3 frames per step run the game three times as fast,
    // two of them undrawn.
    const int frames = paused_ ? 1 : framesPerStep_;
    for (int i = 1; i < frames; ++i) {
        updateFrame(dt);
        endFrame();
    }
    updateFrame(dt);
    runAheadFrames();
    drawScene();
    endFrame();
}

void Director::updateFrame(float dt) {
    totalTime_ += dt;
    scheduler_.update(dt, paused_);
    // Comes before applyChanges(), so a fade begun there counts from the next frame.
    if (fadingOut_) {
        fadeElapsed_ += dt;
        if (fadeElapsed_ + Action::kTimeEpsilon >= fadeDuration_) finishTransition();
    }
    applyChanges();
}

void Director::endFrame() {
    scheduler_.endFrame();
    ++frames_;
}

void Director::setFramesPerStep(int frames) {
    framesPerStep_ = std::max(1, frames);
}

void Director::runAhead(std::function<bool()> done, float maxSeconds, std::function<void()> finished) {
    // A new request ends the one before it, calling its finished; an empty done does no more than
    // that.
    endRunAhead();
    if (!done) return;
    runAhead_ = {std::move(done), std::move(finished), maxSeconds};
}

// Runs undrawn frames until done() holds, the time is used up or the game is paused. The loop
// tests paused_ first because pause() empties the request, and calling an empty std::function
// throws.
void Director::runAheadFrames() {
    if (!runAhead_.done) return;
    // The request's own frame has run; each further one ends the frame before it.
    while (!paused_ && runAhead_.secondsLeft > 0 && !runAhead_.done()) {
        endFrame();
        updateFrame(kFixedStep);
        runAhead_.secondsLeft -= kFixedStep;
    }
    endRunAhead();
}

void Director::endRunAhead() {
    if (!runAhead_.done) return;
    // Moved out and the request cleared before the call, so the call-back can make a new request
    // without having it wiped.
    std::function<void()> finished = std::move(runAhead_.finished);
    runAhead_ = {};
    if (finished) finished();
}

void Director::advance(double seconds) {
    long frames = std::lround(seconds / kFixedStep);
    for (long i = 0; i < frames; ++i) step(kFixedStep);
}

void Director::drawScene() {
    if (!renderer_) return;
    renderer_->beginFrame(Color4B{0, 0, 0, 255});
    if (Scene* running = getRunningScene()) {
        DrawState root;
        // The old scene is drawn first, under the new one. A quarter of the way through, t = 0.25
        // gives them opacities of 191 and 64.
        if (fadingOut_) {
            float t = std::clamp(fadeDuration_ > 0 ? fadeElapsed_ / fadeDuration_ : 1.0f, 0.0f, 1.0f);
            DrawState old;
            old.opacity = static_cast<uint8_t>(std::lround(255 * (1 - t)));
            fadingOut_->visit(*renderer_, old);
            root.opacity = static_cast<uint8_t>(std::lround(255 * t));
        }
        running->visit(*renderer_, root);
    }
    renderer_->endFrame();
}

void Director::pause() {
    if (paused_) return;
    paused_ = true;
    ++pauses_;
    endRunAhead();
    touches_.cancelAllTouches();
}

void Director::resume() {
    paused_ = false;
}

// The order matters: queued changes are dropped before anything could apply them, a fade is
// finished while its new scene is still on the stack, then the scenes exit from the top down.
// Handlers, scheduler and actions go next, and the pool is drained after them to release the
// references it still holds.
void Director::reset() {
    changes_.clear();
    framesPerStep_ = 1;
    if (fadingOut_) finishTransition();
    while (!stack_.empty()) {
        RefPtr<Scene> scene = stack_.back();
        stack_.pop_back();
        scene->dispatchExit();
        scene->cleanup();
    }
    // Told it ended, like any request that does not finish.
    endRunAhead();
    touches_.removeAllHandlers();
    touches_.setEnabled(true);
    keypad_.removeAllDelegates();
    scheduler_.clear();
    scheduler_.getActionManager().clear();
    AutoreleasePool::current().drain();
    renderer_ = nullptr;
    hasDesignResolution_ = false;
    designSize_ = {};
    frameSize_ = {1136, 640};
    maxFrameDelta_ = 0.1f;
    paused_ = false;
    frames_ = 0;
    totalTime_ = 0;
}

}  // namespace engine
