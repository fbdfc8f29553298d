#pragma once
// Timers and per-frame updates, run on the main thread by the director once per frame.
//
// A frame of the scheduler, in this order:
//   1. the "run on the main thread" queue is drained (HTTP completions, worker reports);
//   2. unless paused: per-frame updates in ascending priority (the action manager first),
//      equal priorities in the order they were scheduled;
//   3. unless paused: timers, target by target in the order targets first scheduled;
//   ... the director applies scene changes and draws ...
//   4. endFrame(): the autorelease pool is drained.
//
// Timers keep exact time: a timer of interval i fires each time its accumulated time
// reaches i (the remainder carries over), so a 1 s timer fires once per second of
// frames whatever the frame length. An interval of 0 fires every frame.
//
// Rules that bite
// - The scheduler keeps a reference to every target that has timers or updates, so a
//   clock object stays alive while scheduled; unschedule to let it go.
// - Scheduling or unscheduling from inside a callback is safe: a new timer first runs in
//   the next frame, a removed one never runs again, and the running callback is not
//   destroyed under itself.
// - Paused targets keep their timers and resume where they were.
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/ActionManager.h"

namespace engine {

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = UINT_MAX;
    // Priority of the action manager's update: before everything else.
    static constexpr int kActionManagerPriority = INT_MIN;

    Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // A timer of `target` under `key`: fires after `delay` (or after the first interval
    // when delay is 0), then every `interval`, `repeat` more times (kRepeatForever: until
    // unscheduled). Scheduling a key the target already has replaces its interval,
    // repeat and delay and restarts its count.
    void schedule(Callback callback, Ref* target, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0, bool paused = false);
    void scheduleOnce(Callback callback, Ref* target, const std::string& key, float delay);
    void unschedule(const std::string& key, Ref* target);
    bool isScheduled(const std::string& key, const Ref* target) const;
    // Every timer and update of the target.
    void unscheduleAllForTarget(Ref* target);

    // A callback every frame with the frame's delta; one per target.
    void scheduleUpdate(Callback callback, Ref* target, int priority, bool paused = false);
    void unscheduleUpdate(Ref* target);

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;
    // Pauses every target (the game going to the background) and returns them, so
    // resumeTargets can resume exactly those.
    std::vector<RefPtr<Ref>> pauseAllTargets();
    void resumeTargets(const std::vector<RefPtr<Ref>>& targets);

    // Drops every timer and update (tests, shutdown); the action manager stays.
    void clear();

    // Steps 1-3 of a frame. With `paused` only the main-thread queue runs.
    void update(float dt, bool paused = false);
    // Step 4 of a frame.
    void endFrame();

    ActionManager& getActionManager() { return actionManager_; }
    size_t timerCount() const;

private:
    struct Timer;
    struct Update;
    struct TargetEntry;
    TargetEntry& entryFor(Ref* target);
    TargetEntry* find(const Ref* target) const;
    void sweep();

    ActionManager actionManager_;
    std::unordered_map<const Ref*, std::unique_ptr<TargetEntry>> targets_;
    std::vector<TargetEntry*> targetOrder_;
    std::vector<std::unique_ptr<Update>> updates_;     // sorted by priority, then order
    std::vector<std::unique_ptr<Update>> newUpdates_;  // scheduled during update()
    bool updating_ = false;
    unsigned long long nextOrder_ = 0;
};

}  // namespace engine
