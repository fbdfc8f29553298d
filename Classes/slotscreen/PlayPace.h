#pragma once
// How fast the machine plays for the player, on one slot screen:
//   - slam-stop: Spin pressed while the reels drop lands them at once;
//   - skip: Spin pressed while a win is celebrated (marks, cascade, banners) ends it at
//     once, coins credited and labels final;
//   - turbo: while a spin cycle runs, game time runs three times as fast;
//   - autoplay: a run of paid spins pressed for the player (AutoplayRun).
// None of them changes what happens: they run the game's own frames sooner (the
// director's run-ahead), so the grids drawn, the coins paid, every random draw and every
// dialog are those of the normal pace. With turbo off and no press, nothing differs.
//
// A press is never dropped: at rest it spins, while the reels drop it lands them, while
// a win is shown it ends the show, and during autoplay it stops the run. What the
// player must answer (a dialog, the chest) stops a skip, turbo and autoplay.
//
// Lucky Mode is a timed tournament, and its run's clock is game time: every player gets
// the same pace there. No turbo, slam-stop, skip or autoplay runs game time ahead (the
// turbo setting stays as it is for normal play); the screen disables Spin during the
// cycle instead, as a press then has nothing to do.
#include "Classes/slot/AutoplayRun.h"
#include "Classes/slotscreen/PaceSettings.h"

class SlotLayer;

class PlayPace {
public:
    static constexpr int kTurboFramesPerStep = 3;
    // Game time between the end of one autoplay spin and the next.
    static constexpr float kAutoplayPause = 0.5f;
    // Longest run-ahead of one press: the longest cycle a press can end (free spins
    // stop it at each new spin).
    static constexpr float kMaxSkipSeconds = 60;

    explicit PlayPace(SlotLayer& screen);
    ~PlayPace();
    PlayPace(const PlayPace&) = delete;
    PlayPace& operator=(const PlayPace&) = delete;

    // The Spin button (and Space or Enter).
    void pressSpin();
    // Every frame while the screen runs.
    void update(float dt);
    // The screen left the running scene (a scene pushed over it, or the machine left).
    void screenExited();

    bool isTurboOn() const { return settings_.turbo; }
    void setTurbo(bool on);
    // Turbo is making game time run ahead right now.
    bool isTurboRunning() const { return turboRunning_; }

    void startAutoplay(int spins);
    void stopAutoplay(AutoplayRun::Stop why);
    const AutoplayRun& getAutoplay() const { return autoplay_; }
    PaceSettings& settings() { return settings_; }

private:
    void slamStop();
    void skipCelebration();
    void runAheadUntil(std::function<bool()> done);
    void stepAutoplay(float dt);
    bool shouldRunFast() const;
    bool isPaceFixed() const;

    SlotLayer& screen_;
    PaceSettings settings_;
    AutoplayRun autoplay_;
    float idleFor_ = 0;
    uint64_t pausesSeen_ = 0;
    bool turboRunning_ = false;
    bool runningAhead_ = false;
};
