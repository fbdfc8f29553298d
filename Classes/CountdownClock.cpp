/*
 * Runs a once-a-second timer on the shared scheduler that lowers a counter and redraws a label and
 * a bar. startCountDown() sets the counter and resumes the timer; tick() lowers it until it has
 * passed 0, then pauses and runs the callback. After releaseObject() the timer is gone, so a later
 * startCountDown() still sets the numbers but nothing ticks.
 */
#include "Classes/CountdownClock.h"

#include <cstdio>

#include "engine/scene/Autorelease.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressBar.h"

namespace {
const char* const kTimerKey = "CountdownClock::tick";
}

CountdownClock::CountdownClock(engine::Label* label, engine::ProgressBar* bar) : label_(label), bar_(bar) {
    engine::Director::shared().getScheduler().schedule([this](float) { tick(); }, this, kTimerKey, 1.0f,
                                                       engine::Scheduler::kRepeatForever, 0, true);
    scheduled_ = true;
}

CountdownClock::~CountdownClock() {
    // The timer's lambda holds a bare `this`, so it must be unscheduled before the object goes.
    releaseObject();
}

CountdownClock* CountdownClock::makeWithLabel(engine::Label* label, engine::ProgressBar* bar) {
    return engine::autoreleased(new CountdownClock(label, bar));
}

void CountdownClock::startCountDown(int seconds, int total) {
    remaining_ = seconds;
    total_ = total;
    setPause(false);
    refreshLabel();
}

void CountdownClock::setPause(bool paused) {
    paused_ = paused;
    if (!scheduled_) return;
    engine::Scheduler& scheduler = engine::Director::shared().getScheduler();
    if (paused)
        scheduler.pauseTarget(this);
    else
        scheduler.resumeTarget(this);
}

void CountdownClock::releaseObject() {
    if (scheduled_) engine::Director::shared().getScheduler().unscheduleAllForTarget(this);
    scheduled_ = false;
    paused_ = true;
    callback_ = nullptr;
    label_ = nullptr;
    bar_ = nullptr;
}

void CountdownClock::tick() {
    const int previous = remaining_--;
    if (previous > 0) {
        refreshLabel();
        return;
    }
    // Pausing comes before the callback, so a callback that calls startCountDown() leaves the
    // timer running.
    setPause(true);
    // The callback may release this clock; keep it alive until we are done.
    engine::RefPtr<CountdownClock> self(this);
    if (callback_) {
        // A copy is run because the callback may call releaseObject() or setCallback(), which
        // would destroy the stored function while it executes.
        std::function<void()> callback = callback_;
        callback();
    }
}

void CountdownClock::refreshLabel() {
    if (label_) label_->setString(format(remaining_));
    // The cast comes before the division: 30 of 120 gives 25%, where integer division would give
    // 0.
    if (bar_ && total_ > 0) bar_->setPercentage(static_cast<float>(remaining_) / total_ * 100.0f);
}

std::string CountdownClock::format(int r) {
    char text[32];
    // 3599 gives "59:59" and 3600 gives "01:00:00"; days are rounded down, so 172799 is still "1
    // Day".
    if (r < 3600)
        std::snprintf(text, sizeof text, "%02d:%02d", (r % 3600) / 60, r % 60);
    else if (r < 86400)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", r / 3600, (r % 3600) / 60, r % 60);
    else
        std::snprintf(text, sizeof text, "%d %s", r / 86400, r < 172800 ? "Day" : "Days");
    return text;
}
