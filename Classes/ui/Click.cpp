/*
 * Runs a countdown on a repeating one-second scheduler timer that is created paused.
 * startCountDown loads the seconds and resumes it, and tick lowers the count and redraws until it
 * pauses the timer and runs the callback. After releaseObject the timer is gone, so a later start
 * changes the numbers but nothing ticks.
 */
#include "Classes/ui/Click.h"

#include <cstdio>

#include "engine/scene/Director.h"

namespace {
constexpr const char* kTickKey = "clickTick";
constexpr int kHour = 3600;
constexpr int kDay = 86400;
}  // namespace

Click* Click::makeWithLabel(engine::Label* label, engine::ProgressBar* progress) {
    auto* click = new Click();
    click->label_ = label;
    click->progress_ = progress;
    // The lambda holds a bare pointer, so the timer must be gone before the clock is destroyed;
    // the destructor sees to that through releaseObject.
    engine::Director::shared().getScheduler().schedule([click](float) { click->tick(); }, click, kTickKey, 1.0f,
                                                       engine::Scheduler::kRepeatForever, 0, true);
    click->scheduled_ = true;
    click->autorelease();
    return click;
}

Click::~Click() {
    releaseObject();
}

void Click::startCountDown(float seconds, float total) {
    remaining_ = static_cast<int>(seconds);
    total_ = static_cast<int>(total);
    setPause(false);
    refreshLabel();
}

void Click::setPause(bool paused) {
    paused_ = paused;
    if (!scheduled_) return;
    engine::Scheduler& scheduler = engine::Director::shared().getScheduler();
    if (paused)
        scheduler.pauseTarget(this);
    else
        scheduler.resumeTarget(this);
}

void Click::releaseObject() {
    if (scheduled_) engine::Director::shared().getScheduler().unscheduleAllForTarget(this);
    scheduled_ = false;
    paused_ = true;
    callback_ = nullptr;
    label_ = nullptr;
    progress_ = nullptr;
}

void Click::tick() {
    // Tests the value before the decrement: from 2 the ticks show 1, then 0, and the third calls
    // back, leaving remaining_ at -1.
    const int previous = remaining_--;
    if (previous > 0) {
        refreshLabel();
        return;
    }
    // Pausing comes first, so a callback that calls startCountDown leaves the clock running.
    setPause(true);
    // The callback may release this clock; keep it alive until the call returns.
    engine::RefPtr<Click> keep(this);
    // Runs a copy, since the callback may replace or clear callback_ meanwhile.
    if (Callback callback = callback_) callback();
}

std::string Click::format(int r) {
    char text[32];
    // 3599 gives "59:59" and 3600 "01:00:00"; from a day on the rest is dropped, so 172799 is
    // still "1 Day".
    if (r < kHour)
        std::snprintf(text, sizeof text, "%02d:%02d", (r % kHour) / 60, r % 60);
    else if (r < kDay)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", r / kHour, (r % kHour) / 60, r % 60);
    else
        std::snprintf(text, sizeof text, "%d %s", r / kDay, r < 2 * kDay ? "Day" : "Days");
    return text;
}

void Click::refreshLabel() {
    if (label_) label_->setString(format(remaining_));
    if (progress_ && total_ > 0)
        progress_->setPercentage(100.0f * static_cast<float>(remaining_) / static_cast<float>(total_));
}
