/*
 * Builds larger actions by driving children through the calls the manager makes on a single
 * action: startWithTarget(), applyStart(), then update() or step(), then stop(). Sequence, Spawn
 * and Repeat turn their fraction back into seconds and work out each child's own fraction from it;
 * RepeatForever and Speed have no total length and pass step() on. A child's call-back may stop
 * the composite that runs it, which clears target_, so the loops test target_ after handing
 * control to a child.
 */
#include "engine/scene/CompositeActions.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

std::vector<FiniteTimeAction*> nonNull(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> out;
    for (auto* a : actions)
        if (a) out.push_back(a);
    return out;
}

template <class T>
std::vector<FiniteTimeAction*> clones(const std::vector<RefPtr<T>>& actions) {
    std::vector<FiniteTimeAction*> out;
    for (auto& a : actions) out.push_back(static_cast<FiniteTimeAction*>(a->clone()));
    return out;
}

}  // namespace

// ---- Sequence -----------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return autoreleased(new Sequence(nonNull(actions)));
}

Sequence::Sequence(const std::vector<FiniteTimeAction*>& actions) : IntervalAction(0) {
    float time = 0;
    for (auto* a : actions) {
        actions_.emplace_back(a);
        startTimes_.push_back(time);
        time += a->getDuration();
    }
    duration_ = time;
}

void Sequence::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

// Starts just the first child; the others start in update() when their turn comes, so each
// captures the state the one before left behind. A leading instant child waits for the first
// update().
void Sequence::applyStart() {
    if (actions_.empty() || actions_[0]->isInstant()) return;
    actions_[0]->startWithTarget(target_);
    currentStarted_ = true;
    actions_[0]->applyStart();
}

void Sequence::update(float t) {
    RefPtr<Sequence> keep(this);  // a child's call-back may stop and drop this sequence
    // At the end the remaining children are finished outright, so rounding in the summed times
    // cannot leave one waiting.
    bool atEnd = t >= 1;
    double time = double(t) * duration_;
    while (target_ && current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_].get();
        double start = startTimes_[current_];
        bool finished = atEnd || time + kTimeEpsilon >= start + a->getDuration();
        if (a->isInstant() && !finished) break;
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        if (!finished) {
            a->update(static_cast<float>((time - start) / a->getDuration()));
            break;
        }
        a->update(1);
        if (!target_) return;  // stopped from inside the child
        a->stop();
        ++current_;
        currentStarted_ = false;
    }
}

void Sequence::stop() {
    // Just the current child can be running: earlier ones were stopped as they finished, later
    // ones have not started.
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    IntervalAction::stop();
}

Action* Sequence::clone() const {
    return create(clones(actions_));
}

// Reverses the children and their order, so what ran last is undone first; one child without a
// reverse makes the result null.
Action* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        auto* r = static_cast<FiniteTimeAction*>((*it)->reverse());
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

// ---- Spawn --------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return autoreleased(new Spawn(nonNull(actions)));
}

Spawn::Spawn(const std::vector<FiniteTimeAction*>& actions) : IntervalAction(0) {
    for (auto* a : actions) {
        actions_.emplace_back(a);
        duration_ = std::max(duration_, a->getDuration());
    }
}

// The children start together, before any start state is applied, so none captures what another
// has changed.
void Spawn::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (auto& a : actions_) a->startWithTarget(target);
}

void Spawn::applyStart() {
    for (auto& a : actions_)
        if (!a->isInstant()) a->applyStart();
}

// Each child runs on its own length. With children of 0.5 s and 2 s, t = 0.25 is 0.5 s: the first
// is finished and the second gets 0.25. Instant children fire on the first update.
void Spawn::update(float t) {
    RefPtr<Spawn> keep(this);
    bool atEnd = t >= 1;
    double time = double(t) * duration_;
    // stop() empties finished_, so the target_ test also keeps the index below in range once a
    // child has stopped the spawn.
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_[i].get();
        bool finished = a->isInstant() || atEnd || time + kTimeEpsilon >= a->getDuration();
        if (!finished) {
            a->update(static_cast<float>(time / a->getDuration()));
            continue;
        }
        finished_[i] = true;
        a->update(1);
        if (target_) a->stop();
    }
}

void Spawn::stop() {
    // finished_ is empty before a start and after a stop; the size test then leaves the children
    // alone.
    for (size_t i = 0; i < actions_.size(); ++i)
        if (i < finished_.size() && !finished_[i]) actions_[i]->stop();
    finished_.clear();
    IntervalAction::stop();
}

Action* Spawn::clone() const {
    return create(clones(actions_));
}

Action* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto& a : actions_) {
        auto* r = static_cast<FiniteTimeAction*>(a->reverse());
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

// ---- Repeat -------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!ENGINE_CHECK(action != nullptr, "Repeat::create given no action")) return nullptr;
    return autoreleased(new Repeat(action, times));
}

Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : IntervalAction(action->getDuration() * times), inner_(action), times_(times) {}

void Repeat::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    completed_ = 0;
    inner_->startWithTarget(target);
    innerStarted_ = true;
}

void Repeat::applyStart() {
    if (times_ > 0 && !inner_->isInstant()) inner_->applyStart();
}

// With an inner action of 0.5 s run 3 times, t = 0.8 is 1.2 s: two runs are completed and the
// third gets (1.2 - 1.0) / 0.5 = 0.4. An inner action of no duration makes the whole 0 s long, so
// the first step arrives with t = 1 and does the runs in one frame.
void Repeat::update(float t) {
    RefPtr<Repeat> keep(this);
    bool atEnd = t >= 1;
    double time = double(t) * duration_;
    double runLength = inner_->getDuration();
    while (target_ && completed_ < times_ && (atEnd || time + kTimeEpsilon >= (completed_ + 1) * runLength)) {
        // startWithTarget() has already started the first run; later ones start here or below,
        // after the previous one was stopped.
        if (!innerStarted_) inner_->startWithTarget(target_);
        innerStarted_ = true;
        inner_->update(1);
        if (!target_) return;
        inner_->stop();
        innerStarted_ = false;
        ++completed_;
    }
    if (!target_ || completed_ >= times_ || inner_->isInstant() || runLength <= 0) return;
    if (!innerStarted_) {
        inner_->startWithTarget(target_);
        innerStarted_ = true;
    }
    inner_->update(static_cast<float>((time - completed_ * runLength) / runLength));
}

void Repeat::stop() {
    if (innerStarted_) inner_->stop();
    innerStarted_ = false;
    IntervalAction::stop();
}

Action* Repeat::clone() const {
    return create(static_cast<FiniteTimeAction*>(inner_->clone()), times_);
}

Action* Repeat::reverse() const {
    auto* r = static_cast<FiniteTimeAction*>(inner_->reverse());
    return r ? create(r, times_) : nullptr;
}

// ---- RepeatForever ------------------------------------------------------------------

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!ENGINE_CHECK(action != nullptr, "RepeatForever::create given no action")) return nullptr;
    return autoreleased(new RepeatForever(action));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    completed_ = 0;
    inner_->startWithTarget(target);
}

void RepeatForever::applyStart() {
    inner_->applyStart();
}

void RepeatForever::step(float dt) {
    RefPtr<RepeatForever> keep(this);
    auto* interval = dynamic_cast<IntervalAction*>(inner_.get());
    if (!interval || inner_->getDuration() <= 0) {
        // Nothing to wait for: one run a frame, never a loop within the frame.
        inner_->step(dt);
        if (!target_) return;
        inner_->stop();
        ++completed_;
        inner_->startWithTarget(target_);
        return;
    }
    inner_->step(dt);
    // Carries the overrun into the next run. With an inner action of 0.5 s and dt = 1.2, the first
    // run ends 0.7 s over and the second 0.2 s over, so the third begins 0.2 s in.
    while (target_ && inner_->isDone()) {
        double over = std::max(0.0, interval->getElapsed() - inner_->getDuration());
        inner_->stop();
        ++completed_;
        inner_->startWithTarget(target_);
        inner_->applyStart();
        if (!target_) break;
        // Even with no time left over, the new run's instant actions at its very start
        // fire now, not a frame late.
        inner_->step(static_cast<float>(over));
    }
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

Action* RepeatForever::clone() const {
    return create(static_cast<FiniteTimeAction*>(inner_->clone()));
}

Action* RepeatForever::reverse() const {
    auto* r = static_cast<FiniteTimeAction*>(inner_->reverse());
    return r ? create(r) : nullptr;
}

// ---- Speed --------------------------------------------------------------------------

Speed* Speed::create(Action* action, float speed) {
    if (!ENGINE_CHECK(action != nullptr, "Speed::create given no action")) return nullptr;
    return autoreleased(new Speed(action, speed));
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Speed::applyStart() {
    inner_->applyStart();
}
// Scales time alone, and the inner action's own clock decides when it is done: at speed 2 a 1 s
// action ends after 0.5 s. A changed speed counts from the next step.
void Speed::step(float dt) {
    inner_->step(dt * speed_);
}
bool Speed::isDone() const {
    return inner_->isDone();
}

void Speed::stop() {
    inner_->stop();
    Action::stop();
}

Action* Speed::clone() const {
    return create(inner_->clone(), speed_);
}

Action* Speed::reverse() const {
    Action* r = inner_->reverse();
    return r ? create(r, speed_) : nullptr;
}

}  // namespace engine
