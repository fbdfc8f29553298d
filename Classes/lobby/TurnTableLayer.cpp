/*
 * Draws a bonus prize, turns a wheel to it and credits it to the player. actionSpin settles the
 * prize before the wheel moves; the animation only leads to it. The spin's end, a refused advert
 * and the advert's result all come back to showPrize, and offered_ makes it go on to the win
 * dialog after the first offer. The dialog's OK calls payout, which alone credits the user. spun_,
 * offered_ and paid_ are not cleared once set, so one layer serves one spin.
 */
#include "Classes/lobby/TurnTableLayer.h"

#include <string>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/store/RewardAD.h"
#include "Classes/store/WatchADTipsLayer.h"
#include "Classes/ui/ButtonCallback.h"
#include "Classes/ui/DialogMenu.h"
#include "Classes/ui/RemoveClean.h"
#include "Classes/ui/TipsLayer.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Sprite.h"

// The index is the sector number, and actionSpin turns the wheel 30 degrees further for each step
// of it, so the order here must match the sectors drawn in TurnTable.png.
const TurnTableLayer::Sector TurnTableLayer::kSectors[kSectorCount] = {
    {Coins, 300},  {Coins, 500}, {Coins, 200}, {Gems, 10},   {Coins, 500}, {Coins, 300},
    {Coins, 1000}, {Gems, 5},    {Coins, 200}, {Coins, 300}, {Coins, 800}, {Gems, 2},
};

namespace {
constexpr float kRestingRotation = 15;
// 1455 is 4 x 360 + 15, so a wheel started at 0 ends at 15 for sector 0; sector 3 turns 1455 + 90
// = 1545 degrees and ends at 105.
constexpr float kWholeTurns = 1455;  // four turns and a little, before the sector
}  // namespace

TurnTableLayer::TurnTableLayer() : NoTouchLayer({0, 0, 0, 50}) {}

TurnTableLayer::~TurnTableLayer() {
    // The dialog is reference-counted and its callback holds a bare this, so the callback is cut
    // in case the dialog outlives the wheel.
    if (winDialog_) winDialog_->setAllCallbackNULL();
}

TurnTableLayer* TurnTableLayer::make() {
    auto* wheel = engine::autoreleased(new TurnTableLayer());
    return wheel->buildUI() ? wheel : nullptr;
}

int TurnTableLayer::sectorForAngle(int degrees) {
    // Sector 0 takes draws 0 to 28 and also 359, where (359 + 1) / 30 is 12 and the modulo brings
    // it back to 0; sector 1 takes 29 to 58. Each sector so gets 30 draws.
    return ((degrees + 1) / 30) % kSectorCount;
}

float TurnTableLayer::spinEasing(float t) {
    // Gives 1.99 at t = 0, 1.2475 at t = 0.5 and 1 at t = 1. The end value must stay 1, or the
    // wheel would stop away from the sector already drawn.
    return 0.99f * (t - 1) * (t - 1) + 1;
}

bool TurnTableLayer::buildUI() {
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    frame_ = engine::Sprite::createFromFrameOrFile("TurnTableBg.png");
    wheel_ = engine::Sprite::createFromFrameOrFile("TurnTable.png");
    engine::Sprite* pointer = engine::Sprite::createFromFrameOrFile("TurnTablePointer.png");
    DialogMenu* spin = UtilityTools::createDialogButton("TurnTableBgSpin.png", this, &TurnTableLayer::actionSpin);
    if (!frame_ || !wheel_ || !pointer || !spin) {
        engine::log("TurnTableLayer::buildUI the wheel's pictures are missing");
        return false;
    }
    const engine::Size size = frame_->getContentSize();
    frame_->setName("wheelFrame");
    // Below the screen until popup() slides it in.
    frame_->setPosition(visible.width / 2, -visible.height / 2);
    addChild(frame_, 1);
    wheel_->setName("wheel");
    wheel_->setPosition(size.width * 0.5f, size.height * 0.48f);
    wheel_->setRotation(kRestingRotation);
    frame_->addChild(wheel_, 1);
    pointer->setName("wheelPointer");
    pointer->setPosition(size.width * 0.508f, size.height * 0.644f);
    frame_->addChild(pointer, 3);
    spin->getChildren().front()->setName("wheelSpin");
    spin->setPosition(size.width * 0.508f, size.height * 0.509f);
    frame_->addChild(spin, 2);

    // Built now but added to the layer only by showPrize. Its OK is the way to payout, so without
    // it the whole build fails.
    winDialog_ = TipsLayer::make(TipsNone, TipsOK, TipsNone);
    if (winDialog_) {
        winDialog_->setCBtCallback(ButtonCallback::createUnretained([this] { payout(nullptr); }));
    }
    return winDialog_ != nullptr;
}

void TurnTableLayer::popup() {
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    frame_->setPosition(visible.width / 2, -visible.height / 2);
    frame_->runAction(
        engine::EaseBackOut::create(engine::MoveTo::create(0.5f, {visible.width / 2, visible.height / 2})));
    runAction(
        engine::Sequence::create({engine::DelayTime::create(0.7f), engine::CallFunc::create([this] { showHint(); })}));
}

void TurnTableLayer::showHint() {
    using namespace engine;
    const Size window = Director::shared().getWinSize();
    Sprite* hint = Sprite::createFromFrameOrFile("SpinIt.png");
    if (!hint) return;
    hint->setName("wheelHint");
    hint->setAnchorPoint({1, 0.25f});
    hint->setPosition(window.width / 2.5f, window.height / 1.8f);
    // The two moves cancel out, so the three repeats do not drift; the hint removes itself after 3
    // x 0.8 = 2.4 s.
    auto* bob = Sequence::create(
        {EaseBackIn::create(MoveBy::create(0.3f, {20, -20})), EaseBackOut::create(MoveBy::create(0.5f, {-20, 20}))});
    hint->runAction(Sequence::create({Repeat::create(bob, 3), RemoveClean::create()}));
    addChild(hint, 4);
}

void TurnTableLayer::actionSpin(engine::Ref*) {
    using namespace engine;
    if (spun_) return;
    spun_ = true;
    const int angle = static_cast<int>(Random::next32() % 360);
    sector_ = sectorForAngle(angle);
    kind_ = kSectors[sector_].kind;
    amount_ = kSectors[sector_].amount;

    wheel_->stopAllActions();
    // RotateBy adds to the present angle, so the wheel has to start from 0. Left at its resting
    // 15, it would stop 15 degrees too far, on the line between two sectors.
    wheel_->setRotation(0);
    const float turn = kWholeTurns + 30.0f * sector_;
    wheel_->runAction(Sequence::create({EaseCurve::create(RotateBy::create(kSpinSeconds, turn), &spinEasing),
                                        DelayTime::create(1.0f), CallFunc::create([this] { showPrize(); })}));
    AudioEngine::shared().playEffect("wheel.wav");
}

void TurnTableLayer::showPrize() {
    RewardAD* adverts = RewardAD::sharedRewardAD();
    // offered_ is set even if no offer can be built; the code then falls through to the win
    // dialog.
    if (!offered_ && adverts->isADLoaded()) {
        offered_ = true;
        WatchADTipsLayer* offer = adverts->buildWatchADTipsLayer(
            RewardADLuckyWheel, ButtonCallback::createUnretained([this] { refuseAdvert(nullptr); }),
            ButtonCallback::createUnretained([this] { watchAdvert(nullptr); }));
        if (offer) {
            offer->setPrizeText("Your prize: " + prizeText());
            addChild(offer, 99);
            return;
        }
    }
    if (!winDialog_ || winDialog_->getParent()) return;
    engine::AudioEngine::shared().playEffect("win_voice.wav");
    winDialog_->setTitle("Congratulations!");
    winDialog_->setTips("You have won " + prizeText() + "!");
    addChild(winDialog_.get(), 6);
}

std::string TurnTableLayer::prizeText() const {
    const char* unit = kind_ == Gems ? (amount_ == 1 ? " gem" : " gems") : (amount_ == 1 ? " coin" : " coins");
    return std::to_string(amount_) + unit;
}

void TurnTableLayer::refuseAdvert(engine::Ref*) {
    RewardAD::sharedRewardAD()->cleanWatchADTipsLayer();
    showPrize();
}

void TurnTableLayer::watchAdvert(engine::Ref*) {
    RewardAD* adverts = RewardAD::sharedRewardAD();
    adverts->cleanWatchADTipsLayer();
    adverts->luckyWheelWatchAD(this);
}

void TurnTableLayer::collectBonusWatchADCallback(bool completed) {
    // Doubled before showPrize, so that the dialog's text and payout both use the new amount: 300
    // becomes 600.
    if (completed) amount_ *= 2;
    showPrize();
}

void TurnTableLayer::payout(engine::Ref*) {
    // The OK can only be pressed once, but a stray second call must never pay twice.
    if (paid_) return;
    paid_ = true;
    Game* game = Game::sharedGame();
    if (User* user = game->getUser()) {
        if (kind_ == Gems) {
            user->addGems(amount_);
            user->settotalCollectBonusGems(user->gettotalCollectBonusGems() + amount_);
        } else {
            user->earnCoins(amount_);
            user->setTotalCollectBonusCoins(user->getTotalCollectBonusCoins() + amount_);
        }
        user->setTotalCollectBonusCount(user->getTotalCollectBonusCount() + 1);
    }
    game->refreshUserLabel();
    game->save();
    engine::AudioEngine::shared().playEffect("win_coins.wav");
    // Removing the layer from its parent may drop the last reference to it; self keeps it alive
    // until this method returns.
    engine::RefPtr<TurnTableLayer> self(this);
    if (winDialog_) {
        winDialog_->setAllCallbackNULL();
        winDialog_->shutOff();
    }
    removeFromParent();
}
