#pragma once
// A countdown of whole seconds on a text label, and optionally on a progress bar,
// that calls back when the time is up. The lobby's free bonus and the starter-pack
// offer run one each.
//
// The timer belongs to the director's scheduler, not to a node, so it keeps counting
// while its screen is covered by a pushed scene. Each tick takes one second off; the
// label shows s, s - 1, ... 0, and one second after 0 the clock pauses at -1 and runs
// the callback. Screens call releaseObject() when they are left, so that the clock
// lets go of their label, bar and callback.
#include <functional>
#include <string>

#include "engine/core/Ref.h"

namespace engine {
class Label;
class ProgressBar;
}  // namespace engine

class CountdownClock : public engine::Ref {
public:
    // Created paused with nothing to count; `bar` may be null.
    static CountdownClock* makeWithLabel(engine::Label* label, engine::ProgressBar* bar);
    ~CountdownClock() override;

    // Counts down from `seconds` (of `total`, for the bar) and resumes the timer.
    void startCountDown(int seconds, int total);
    void setPause(bool paused);
    bool isPaused() const { return paused_; }
    void setCallback(std::function<void()> callback) { callback_ = std::move(callback); }
    void releaseObject();

    int getRemaining() const { return remaining_; }
    int getTotal() const { return total_; }

    // "mm:ss" below an hour, "hh:mm:ss" below a day, then "1 Day" / "n Days".
    static std::string format(int seconds);

private:
    CountdownClock(engine::Label* label, engine::ProgressBar* bar);
    void tick();
    void refreshLabel();

    engine::RefPtr<engine::Label> label_;
    engine::RefPtr<engine::ProgressBar> bar_;
    std::function<void()> callback_;
    int remaining_ = 0;
    int total_ = 0;
    bool paused_ = true;
    bool scheduled_ = false;
};
