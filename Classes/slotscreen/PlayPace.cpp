/*
 * Sets the pace of one slot screen by telling the director how to run its frames. pressSpin
 * decides from the machine's state what a press means; slamStop and skipCelebration both go
 * through runAheadUntil with their own end condition. SlotLayer calls update each frame, which
 * switches turbo and moves autoplay on. turboRunning_ and runningAhead_ record what the director
 * was last asked for, so that screenExited and the destructor can take it back.
 */
#include "Classes/slotscreen/PlayPace.h"

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/slot/ChestOffer.h"
#include "Classes/slot/Slot.h"
#include "Classes/slotscreen/SlotLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"

// Starting from the current pause count keeps pauses before this screen opened from counting as a
// trip to the background.
PlayPace::PlayPace(SlotLayer& screen)
    : screen_(screen), settings_(PaceSettings::load()), pausesSeen_(engine::Director::shared().getPauseCount()) {}

PlayPace::~PlayPace() {
    // The screen is going away: only the director's state is put back.
    if (turboRunning_) engine::Director::shared().setFramesPerStep(1);
    // The callbacks of a running request capture this object, so the request must not outlive it.
    if (runningAhead_) engine::Director::shared().runAhead({}, 0);
}

void PlayPace::pressSpin() {
    Slot* slot = screen_.getslot();
    if (!slot) return;
    // Tested before the idle state: between two autoplay spins the machine is idle, and a press
    // there has to stop the run, not start a spin.
    if (autoplay_.isRunning()) {
        stopAutoplay(AutoplayRun::Stop::Pressed);
        return;
    }
    if (slot->getstate() == SlotIdle) {
        screen_.spinNow();
        return;
    }
    if (runningAhead_) return;  // this frame already lands or ends it
    if (isPaceFixed()) return;  // Spin is disabled until the cycle ends
    if (slot->isDropping()) {
        slamStop();
    } else if (slot->isCycleRunning()) {
        skipCelebration();
    }
}

void PlayPace::slamStop() {
    // The grid is drawn when the old symbols have fallen out; running the frames to the
    // landing draws it exactly as the drop would have.
    runAheadUntil([this] {
        const Slot* slot = screen_.getslot();
        return !slot || !slot->isDropping() || !screen_.isRunning();
    });
}

void PlayPace::skipCelebration() {
    // The count is the mark for the next spin: if it is 12 now, a free spin that makes it 13 ends
    // the skip.
    const int spins = screen_.getslot()->getSpinsStarted();
    runAheadUntil([this, spins] {
        const Slot* slot = screen_.getslot();
        if (!slot || !screen_.isRunning() || screen_.isDialogOpen()) return true;
        // At rest, or the next free spin drops (a press lands that one).
        if (!slot->isCycleRunning() || slot->getSpinsStarted() != spins) return true;
        // A chest waits for the player's choice once its panel shows.
        const ChestOffer* chest = slot->getChestPanel();
        return slot->isChestWaiting() && chest && chest->isShown();
    });
}

void PlayPace::runAheadUntil(std::function<bool()> done) {
    // Set before the call, so that the finishing callback has the last word however soon it comes.
    runningAhead_ = true;
    engine::AudioEngine::shared().setHoldRepeatedEffects(true);
    engine::Director::shared().runAhead(std::move(done), kMaxSkipSeconds, [this] {
        runningAhead_ = false;
        engine::AudioEngine::shared().setHoldRepeatedEffects(false);
    });
}

bool PlayPace::isPaceFixed() const {
    const Slot* slot = screen_.getslot();
    return slot && slot->getplayType() == PlayTypeLuckyMode;
}

bool PlayPace::shouldRunFast() const {
    const Slot* slot = screen_.getslot();
    return settings_.turbo && slot && !isPaceFixed() && slot->isCycleRunning() && screen_.isRunning() &&
           !screen_.isDialogOpen();
}

void PlayPace::update(float dt) {
    const bool fast = shouldRunFast();
    if (fast != turboRunning_) {
        turboRunning_ = fast;
        // The director is told just when the answer changes, so a steady frame makes no call.
        engine::Director::shared().setFramesPerStep(fast ? kTurboFramesPerStep : 1);
    }
    stepAutoplay(dt);
}

// Clearing turboRunning_ as well lets update switch turbo on again if the player comes back to
// this screen.
void PlayPace::screenExited() {
    stopAutoplay(AutoplayRun::Stop::Left);
    if (turboRunning_) {
        turboRunning_ = false;
        engine::Director::shared().setFramesPerStep(1);
    }
    // A run-ahead of this screen ends with it.
    if (runningAhead_) engine::Director::shared().runAhead({}, 0);
}

void PlayPace::setTurbo(bool on) {
    settings_.turbo = on;
    settings_.save();
}

void PlayPace::startAutoplay(int spins) {
    if (isPaceFixed()) return;
    const User* player = Game::sharedGame()->getUser();
    AutoplayRules rules;
    rules.stopOnFeature = settings_.stopOnFeature;
    rules.stopOnWinTimes = settings_.stopOnWinTimes;
    // The limit is fixed at the start and does not follow later wins: 20000 coins at 50 percent
    // stop the run below 10000.
    if (player && settings_.stopBelowPercent > 0)
        rules.stopBelowBalance = player->getUserCoins() * settings_.stopBelowPercent / 100.0;
    autoplay_.start(spins, rules);
    idleFor_ = kAutoplayPause;  // the first spin starts at once
    pausesSeen_ = engine::Director::shared().getPauseCount();
    screen_.showAutoplayLeft();
}

void PlayPace::stopAutoplay(AutoplayRun::Stop why) {
    // A later stop leaves the reason of the first one in place.
    if (!autoplay_.isRunning()) return;
    autoplay_.stop(why);
    screen_.showAutoplayLeft();
}

void PlayPace::stepAutoplay(float dt) {
    const uint64_t pauses = engine::Director::shared().getPauseCount();
    const bool wasInBackground = pauses != pausesSeen_;
    // Updated even without a run, so an old pause cannot stop the next one.
    pausesSeen_ = pauses;
    if (!autoplay_.isRunning()) return;
    if (wasInBackground) {
        stopAutoplay(AutoplayRun::Stop::Background);
        return;
    }
    if (screen_.isDialogOpen()) {
        stopAutoplay(AutoplayRun::Stop::Dialog);
        return;
    }
    Slot* slot = screen_.getslot();
    if (!slot || slot->getstate() != SlotIdle) {
        // The pause is counted from the moment the machine comes to rest.
        idleFor_ = 0;
        return;
    }
    idleFor_ += dt;
    if (idleFor_ < kAutoplayPause) return;
    idleFor_ = 0;
    const User* player = Game::sharedGame()->getUser();
    const double balance = player ? player->getUserCoins() : 0;
    const bool coinsEnough = balance >= slot->getTotalBet() || slot->isNextSpinPaidByAdvert();
    if (!autoplay_.mayGoOn(slot->getCycleReport(), balance, slot->getTotalBet(), coinsEnough)) {
        if (autoplay_.getLastStop() == AutoplayRun::Stop::CoinsShort)
            screen_.showFloatingText("Not enough coins. Please buy more");
        screen_.showAutoplayLeft();
        return;
    }
    const int started = slot->getSpinsStarted();
    screen_.spinNow();
    // spinNow returns nothing, so an unchanged count is the sign that no spin began; such a try is
    // not taken off the run.
    if (slot->getSpinsStarted() == started) {
        // Something the player must see (gems for the booster) stopped the spin.
        stopAutoplay(AutoplayRun::Stop::Dialog);
        return;
    }
    autoplay_.spinStarted();
    screen_.showAutoplayLeft();
}
