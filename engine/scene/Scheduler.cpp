/*
 * Runs the per-frame work: the main-thread queue, then actions, then per-target updates by
 * ascending priority, then timers in the order their targets were first scheduled. Each target has
 * one entry that holds a reference to it, its timers and its pause flag. While updating_ is set,
 * removal only marks objects and new updates wait in newUpdates_, so the loops can run call-backs
 * that change the schedule. sweep() then destroys what was marked and drops entries left with no
 * timer and no update.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/scene/Action.h"

namespace engine {

struct Scheduler::Timer {
    std::string key;
    Callback callback;
    double interval = 0;
    unsigned repeat = kRepeatForever;  // further runs after the first
    double delay = 0;
    // Counts towards the delay first, then towards the interval.
    double elapsed = 0;
    unsigned runs = 0;
    bool waitingForDelay = false;
    bool removed = false;
};

struct Scheduler::Update {
    // Not owning; the reference that keeps the target alive is in its TargetEntry.
    Ref* target;
    Callback callback;
    int priority;
    unsigned long long order;
    bool removed = false;
};

struct Scheduler::TargetEntry {
    RefPtr<Ref> target;  // kept alive while it has timers or an update
    std::vector<std::unique_ptr<Timer>> timers;
    // Points at the object owned by updates_ or newUpdates_; must be reset when that update is
    // marked removed, since sweep() keeps the entry as long as this is set.
    Update* update = nullptr;
    bool paused = false;
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    clear();
}

Scheduler::TargetEntry* Scheduler::find(const Ref* target) const {
    auto it = targets_.find(target);
    return it == targets_.end() ? nullptr : it->second.get();
}

Scheduler::TargetEntry& Scheduler::entryFor(Ref* target) {
    if (TargetEntry* entry = find(target)) return *entry;
    auto fresh = std::make_unique<TargetEntry>();
    fresh->target = target;
    // The entry lives on the heap, so this address stays valid when the map changes and
    // targetOrder_ can hold it as a plain pointer.
    TargetEntry& entry = *fresh;
    targets_[target] = std::move(fresh);
    targetOrder_.push_back(&entry);
    return entry;
}

// ---- Timers -------------------------------------------------------------------------

void Scheduler::schedule(Callback callback, Ref* target, const std::string& key, float interval, unsigned repeat,
                         float delay, bool paused) {
    if (!ENGINE_CHECK(target && callback, "Scheduler::schedule needs a target and a callback")) return;
    // Looked up before entryFor() creates the entry: `paused` counts only for a new target, and a
    // known one keeps its present state.
    bool known = find(target) != nullptr;
    TargetEntry& entry = entryFor(target);
    if (!known) entry.paused = paused;
    for (auto& timer : entry.timers) {
        if (timer->removed || timer->key != key) continue;
        // The same key again: new settings, counted afresh. The old timer is only
        // marked, so a call-back rescheduling itself is not destroyed while it runs.
        timer->removed = true;
        break;
    }
    auto timer = std::make_unique<Timer>();
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    timer->waitingForDelay = delay > 0;
    entry.timers.push_back(std::move(timer));
    // Sweeping has to wait until the new timer is in the list; otherwise replacing a target's only
    // timer would drop the entry that was just used.
    if (!updating_) sweep();
}

void Scheduler::scheduleOnce(Callback callback, Ref* target, const std::string& key, float delay) {
    // With repeat 0 the first run already exceeds the allowed repeats, so the timer is marked
    // removed after one call.
    schedule(std::move(callback), target, key, 0, 0, delay);
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
    TargetEntry* entry = find(target);
    if (!entry) return;
    for (auto& timer : entry->timers)
        if (!timer->removed && timer->key == key) timer->removed = true;
    if (!updating_) sweep();
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
    TargetEntry* entry = find(target);
    if (!entry) return false;
    for (auto& timer : entry->timers)
        if (!timer->removed && timer->key == key) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    TargetEntry* entry = find(target);
    if (!entry) return;
    for (auto& timer : entry->timers) timer->removed = true;
    if (entry->update) entry->update->removed = true;
    entry->update = nullptr;
    for (auto& update : newUpdates_)
        if (update->target == target) update->removed = true;
    if (!updating_) sweep();
}

// ---- Per-frame updates --------------------------------------------------------------

void Scheduler::scheduleUpdate(Callback callback, Ref* target, int priority, bool paused) {
    if (!ENGINE_CHECK(target && callback, "Scheduler::scheduleUpdate needs a target and a callback")) return;
    bool known = find(target) != nullptr;
    TargetEntry& entry = entryFor(target);
    if (!known) entry.paused = paused;
    // A target has at most one update; a second registration replaces the first.
    if (entry.update) entry.update->removed = true;
    auto update = std::make_unique<Update>(Update{target, std::move(callback), priority, nextOrder_++});
    entry.update = update.get();
    if (updating_) {
        newUpdates_.push_back(std::move(update));
        return;
    }
    // upper_bound places the update behind those of equal priority, so they run in registration
    // order: a new 0 among 0, 0, 5 lands at index 2.
    auto at = std::upper_bound(updates_.begin(), updates_.end(), priority,
                               [](int p, const std::unique_ptr<Update>& u) { return p < u->priority; });
    updates_.insert(at, std::move(update));
    sweep();
}

void Scheduler::unscheduleUpdate(Ref* target) {
    TargetEntry* entry = find(target);
    if (!entry || !entry->update) return;
    entry->update->removed = true;
    entry->update = nullptr;
    if (!updating_) sweep();
}

// ---- Pausing ------------------------------------------------------------------------

void Scheduler::pauseTarget(Ref* target) {
    if (TargetEntry* entry = find(target)) entry->paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    if (TargetEntry* entry = find(target)) entry->paused = false;
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    TargetEntry* entry = find(target);
    return entry && entry->paused;
}

std::vector<RefPtr<Ref>> Scheduler::pauseAllTargets() {
    std::vector<RefPtr<Ref>> paused;
    for (TargetEntry* entry : targetOrder_) {
        // Targets already paused are left out, so passing the result to resumeTargets() does not
        // wake those that were paused individually.
        if (entry->paused) continue;
        entry->paused = true;
        paused.push_back(entry->target);
    }
    return paused;
}

void Scheduler::resumeTargets(const std::vector<RefPtr<Ref>>& targets) {
    for (auto& target : targets) resumeTarget(target.get());
}

size_t Scheduler::timerCount() const {
    size_t n = 0;
    for (auto& item : targets_)
        for (auto& timer : item.second->timers) n += timer->removed ? 0 : 1;
    return n;
}

void Scheduler::clear() {
    // Targets released here may unschedule themselves from their destructors.
    auto doomed = std::move(targets_);
    auto doomedUpdates = std::move(updates_);
    auto doomedNew = std::move(newUpdates_);
    // A moved-from container need not be empty, so each is cleared explicitly. This comes before
    // anything is destroyed, so that calls from destructors find no entry and return early.
    targets_.clear();
    targetOrder_.clear();
    updates_.clear();
    newUpdates_.clear();
    doomedUpdates.clear();
    doomedNew.clear();
    doomed.clear();
}

// ---- The frame ----------------------------------------------------------------------

void Scheduler::update(float dt, bool paused) {
    // Drained before the pause check so the queue is still served while paused, and before
    // updating_ is set, so work scheduled from it can join this frame.
    MainThreadQueue::shared().drain();
    if (paused) return;
    updating_ = true;

    actionManager_.update(dt);

    size_t updateCount = updates_.size();
    for (size_t i = 0; i < updateCount; ++i) {
        Update* update = updates_[i].get();
        if (update->removed) continue;
        TargetEntry* entry = find(update->target);
        if (!entry || entry->paused) continue;
        RefPtr<Ref> keep = entry->target;
        // Removed updates and timers are destroyed only by sweep(), after the pass,
        // so a call-back that unschedules itself keeps running safely.
        update->callback(dt);
    }

    // A copy, because a call-back that schedules a new target appends to targetOrder_ and may
    // reallocate it. Such targets get their first timer pass next frame.
    std::vector<TargetEntry*> pass = targetOrder_;
    for (TargetEntry* entry : pass) {
        RefPtr<Ref> keep = entry->target;
        size_t timerCount = entry->timers.size();  // timers added meanwhile start next frame
        for (size_t i = 0; i < timerCount; ++i) {
            // Taken as a plain pointer because a call-back may add timers and reallocate the
            // vector; the Timer itself does not move.
            Timer* timer = entry->timers[i].get();
            if (timer->removed || entry->paused) continue;
            timer->elapsed += dt;
            if (timer->waitingForDelay) {
                // The tolerance lets a timer fire when summed frame times fall just short through
                // rounding.
                if (timer->elapsed + Action::kTimeEpsilon < timer->delay) continue;
                // The first run comes when the delay ends, not one interval later. Delay 1,
                // interval 0.5 and a frame of 1.6 leave 0.6: one run, then a second, with 0.1
                // carried over.
                timer->elapsed -= timer->delay;
                timer->waitingForDelay = false;
            } else if (timer->elapsed + Action::kTimeEpsilon < timer->interval) {
                continue;
            } else {
                // One interval is paid for here and the rest in the loop below: interval 0.1 and a
                // frame of 0.35 give three runs and carry about 0.05. Interval 0 runs once a
                // frame.
                timer->elapsed = timer->interval > 0 ? timer->elapsed - timer->interval : 0;
            }
            // Fire; an interval shorter than the frame catches up within the frame.
            while (!timer->removed && !entry->paused) {
                timer->callback(timer->interval > 0 ? static_cast<float>(timer->interval) : dt);
                ++timer->runs;
                // `repeat` excludes the first run, so repeat 2 allows three calls.
                if (timer->repeat != kRepeatForever && timer->runs > timer->repeat) timer->removed = true;
                if (timer->interval <= 0 || timer->elapsed + Action::kTimeEpsilon < timer->interval) break;
                timer->elapsed -= timer->interval;
            }
            if (timer->interval <= 0) timer->elapsed = 0;
        }
    }

    updating_ = false;
    // Updates registered during the pass are merged by priority only now, so they first run next
    // frame.
    for (auto& update : newUpdates_) {
        if (update->removed) continue;
        auto at = std::upper_bound(updates_.begin(), updates_.end(), update->priority,
                                   [](int p, const std::unique_ptr<Update>& u) { return p < u->priority; });
        updates_.insert(at, std::move(update));
    }
    newUpdates_.clear();
    sweep();
}

void Scheduler::endFrame() {
    AutoreleasePool::current().drain();
}

// Compacts each list in place and keeps its order: with the second of four items removed, the
// third and fourth move to indices 1 and 2 and the list shrinks to three. Must not run during the
// pass, whose loops rely on indices and entry pointers.
void Scheduler::sweep() {
    std::vector<std::unique_ptr<Update>> droppedUpdates;
    std::vector<std::unique_ptr<Timer>> droppedTimers;
    std::vector<std::unique_ptr<TargetEntry>> droppedTargets;

    size_t kept = 0;
    for (size_t i = 0; i < updates_.size(); ++i) {
        if (updates_[i]->removed) {
            droppedUpdates.push_back(std::move(updates_[i]));
        } else {
            if (kept != i) updates_[kept] = std::move(updates_[i]);
            ++kept;
        }
    }
    updates_.resize(kept);

    kept = 0;
    for (size_t e = 0; e < targetOrder_.size(); ++e) {
        TargetEntry* entry = targetOrder_[e];
        auto& timers = entry->timers;
        size_t live = 0;
        for (size_t i = 0; i < timers.size(); ++i) {
            if (timers[i]->removed) {
                droppedTimers.push_back(std::move(timers[i]));
            } else {
                if (live != i) timers[live] = std::move(timers[i]);
                ++live;
            }
        }
        timers.resize(live);
        if (live == 0 && !entry->update) {
            // The entry is moved out before the erase, so its target is not released while the map
            // is being changed.
            auto it = targets_.find(entry->target.get());
            droppedTargets.push_back(std::move(it->second));
            targets_.erase(it);
        } else {
            targetOrder_[kept++] = entry;
        }
    }
    targetOrder_.resize(kept);
    // Dropped last: destroying a call-back or a target may reach back into the scheduler.
    droppedUpdates.clear();
    droppedTimers.clear();
    droppedTargets.clear();
}

}  // namespace engine
