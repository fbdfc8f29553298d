/*
 * Plays the big-win banner as a chain in which each stage starts the next. animationStart pops the
 * pictures up and schedules tick, which raises the count and sends out a coin; the last coin to
 * land once the count is over calls animationEnd, which shrinks the pictures and runs onClosed_.
 * The win must be set before animationStart, because the count step is worked out there. running_
 * refuses a second start, and counting_ keeps landing coins from closing the banner early.
 */
#include "Classes/slotscreen/AnimationBigWin.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"

namespace {
constexpr const char* kTickKey = "bigWinCount";
}

AnimationBigWin* AnimationBigWin::animationOnLayer(engine::Node* screen) {
    using namespace engine;
    auto* banner = new AnimationBigWin();
    banner->autorelease();
    banner->screen_ = screen;
    const Size design = Director::shared().getWinSize();
    const Vec2 centre(design.width / 2, design.height / 2);
    banner->shine_ = Sprite::createFromFrameOrFile("shine.png");
    banner->bigWin_ = Sprite::createFromFrameOrFile("BigWin.png");
    // A missing picture becomes an empty sprite, so the other methods use both pointers without a
    // null check. countLabel_ may stay null and is checked at each use.
    if (!banner->shine_) banner->shine_ = Sprite::create();
    if (!banner->bigWin_) banner->bigWin_ = Sprite::create();
    banner->shine_->setName("bigWinShine");
    banner->bigWin_->setName("bigWin");
    for (Sprite* picture : {banner->shine_.get(), banner->bigWin_.get()}) {
        picture->setPosition(centre);
        picture->setVisible(false);
        if (screen) screen->addChild(picture, kDrawOrder);
    }
    banner->countLabel_ = GlyphLabel::create("99999", "BigWinFont.png", 69, 91, '0');
    if (banner->countLabel_) {
        const Size size = banner->bigWin_->getContentSize();
        banner->countLabel_->setName("bigWinAmount");
        banner->countLabel_->setPosition(0.477f * size.width, 0.354f * size.height);
        banner->bigWin_->addChild(banner->countLabel_, 2);
    }
    return banner;
}

int AnimationBigWin::stepFor(int winCoins) {
    // The integer division comes first: 504 / 5 is 100, which is not above the limit, so the step
    // is 5. A win of 1000 gives 200 and a step of 10.
    return (winCoins / 5) * 0.01 > 1 ? winCoins / 100 : 5;
}

void AnimationBigWin::animationStart() {
    using namespace engine;
    if (running_) return;
    running_ = true;
    // Drops a shrink left over from the last close, whose final step would hide the picture again.
    bigWin_->stopAllActions();
    shine_->stopAllActions();
    bigWin_->setVisible(true);
    shine_->setVisible(true);
    bigWin_->setScale(0.1f);
    if (countLabel_) countLabel_->setString("0");
    bigWin_->runAction(EaseBackOut::create(ScaleTo::create(0.5f, 1.0f)));
    shine_->setScale(0.1f);
    shine_->runAction(ScaleTo::create(0.5f, 1.0f));
    shine_->runAction(RotateBy::create(10.0f, 3600));
    current_ = 0;
    step_ = stepFor(winCoins_);
    counting_ = true;
    // The banner is no node of the scene, so its timer lives on the director itself.
    Director::shared().getScheduler().schedule([this](float) { tick(); }, this, kTickKey, kTickSeconds);
}

void AnimationBigWin::tick() {
    if (!counting_) return;
    current_ += step_;
    if (current_ >= winCoins_) {
        // The last step may overshoot: a win of 1234 counts by 12 and reaches 1236 on tick 103, so
        // the label is set back to 1234.
        current_ = winCoins_;
        counting_ = false;
        engine::Director::shared().getScheduler().unschedule(kTickKey, this);
    }
    if (countLabel_) countLabel_->setString(std::to_string(current_));
    flyOneCoin();
}

void AnimationBigWin::flyOneCoin() {
    using namespace engine;
    Sprite* coin = Sprite::createFromFrameOrFile("GoldenCoin.png");
    if (!coin || !screen_) return;
    const Size design = Director::shared().getWinSize();
    const Vec2 centre(design.width / 2, design.height / 2);
    // A direction from 0 to 6.27 radians, almost a full turn, in steps of 0.01.
    const float theta = static_cast<float>(Random::next32() % 628) / 100.0f;
    coin->setName("bigWinCoin");
    coin->setPosition(centre);
    screen_->addChild(coin, kCoinDrawOrder);
    ++flyingCoins_;
    // Keeps the banner alive until this coin has landed, as the callback changes its counters.
    RefPtr<AnimationBigWin> self(this);
    coin->runAction(
        Sequence::create({MoveTo::create(0.5f, centre + Vec2(std::cos(theta), std::sin(theta)) * kBurstDistance),
                          CallFunc::create([self](Node* node) {
                              node->removeFromParent(true);
                              if (--self->flyingCoins_ == 0 && !self->counting_) self->animationEnd();
                          })}));
}

void AnimationBigWin::animationEnd() {
    using namespace engine;
    RefPtr<AnimationBigWin> self(this);
    bigWin_->runAction(Sequence::create(
        {DelayTime::create(0.8f), EaseBackIn::create(ScaleTo::create(0.5f, 0.01f)), CallFunc::create([self] {
             self->bigWin_->setVisible(false);
             self->bigWin_->setScale(1.0f);
             if (self->onClosed_) self->onClosed_();
         })}));
    shine_->runAction(Sequence::create(
        {DelayTime::create(0.8f), EaseBackIn::create(ScaleTo::create(0.5f, 0.01f)), CallFunc::create([self] {
             // Ends the endless-looking turn too, which runs for ten seconds and usually outlasts
             // the count.
             self->shine_->stopAllActions();
             self->shine_->setVisible(false);
             self->shine_->setScale(1.0f);
         })}));
    running_ = false;
}

AnimationBigWin::~AnimationBigWin() {
    // The timer's lambda holds a bare this, so it must not outlive the banner.
    engine::Director::shared().getScheduler().unscheduleAllForTarget(this);
}
