#pragma once
// The one-second countdown clock of the whole game: whole seconds counted down on a
// text label and, when given, on a progress bar; calls back one second after it shows
// 0. The slot screen's Lucky Mode clock, the diamond pool, the lobby's free bonus and
// the offers each run one.
//
// The timer belongs to the director's scheduler, not to a node, so it keeps counting
// while its screen is covered by a pushed scene. Screens call releaseObject() when
// they are left, so that the clock lets go of their label, bar and callback.
#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressBar.h"

class Click : public engine::Ref {
public:
    using Callback = std::function<void()>;

    // Created paused with nothing to count; `progress` may be null.
    static Click* makeWithLabel(engine::Label* label, engine::ProgressBar* progress = nullptr);
    ~Click() override;

    // Counts down from `seconds` (of `total`, for the bar; fractions dropped) and
    // resumes the timer.
    void startCountDown(float seconds, float total);
    void setPause(bool paused);
    bool isPaused() const { return paused_; }
    void releaseObject();

    virtual void setCallback(Callback callback) { callback_ = std::move(callback); }
    virtual const Callback& getCallback() const { return callback_; }
    virtual void setlabel(engine::Label* label) { label_ = label; }
    virtual engine::Label* getlabel() const { return label_.get(); }
    virtual void setprogress(engine::ProgressBar* progress) { progress_ = progress; }
    virtual engine::ProgressBar* getprogress() const { return progress_.get(); }
    int getRemaining() const { return remaining_; }
    int getTotal() const { return total_; }

    // "mm:ss" below an hour, "hh:mm:ss" below a day, then "1 Day" / "n Days".
    static std::string format(int remaining);
    // One second of the clock (the scheduler calls it; tests may too).
    void tick();

private:
    Click() = default;
    void refreshLabel();

    engine::RefPtr<engine::Label> label_;
    engine::RefPtr<engine::ProgressBar> progress_;
    Callback callback_;
    int remaining_ = 0;
    int total_ = 0;
    bool paused_ = true;
    bool scheduled_ = false;
};
