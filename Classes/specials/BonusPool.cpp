/*
 * Runs the diamond pool of a machine: diamonds are collected against a count-down, and a full set
 * pays the jackpot. The diamond count, start time, bets and spin count live in the player's
 * profile, so `initWithSlot` can resume a pool begun earlier. `findOneDiamond` fills the pool and
 * hands the last diamond to `diamondComplete`, which pays, empties the pool and then offers an
 * advert for a second payment. Both answers to the offer end in `showWinBonusPool`, which reads
 * the jackpot and then clears the bets. If the clock runs out first, `timeup` drops everything
 * unpaid.
 */
#include "Classes/specials/BonusPool.h"

#include <algorithm>
#include <string>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/slot/Slot.h"
#include "Classes/slot/SlotScreen.h"
#include "Classes/slot/Symbol.h"
#include "Classes/store/RewardAD.h"
#include "Classes/store/WatchADTipsLayer.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"

namespace {

// Positions are fractions of the background's size: on a background 200 wide the first diamond
// sits at x 44.4.
constexpr float kDiamondX[BonusPool::kDiamonds] = {0.222f, 0.361f, 0.501f, 0.660f, 0.804f};
constexpr float kDiamondY = 0.134f;

User* profile() {
    return Game::sharedGame()->getUser();
}

}  // namespace

BonusPool* BonusPool::make(Slot* slot) {
    auto* pool = new BonusPool();
    if (!pool->initWithSlot(slot)) {
        delete pool;
        return nullptr;
    }
    pool->autorelease();
    return pool;
}

BonusPool::~BonusPool() {
    releaseObject();
}

bool BonusPool::initWithSlot(Slot* slot) {
    using namespace engine;
    User* user = profile();
    if (!slot || !user) {
        log("BonusPool::initWithSlot needs a machine and a player profile");
        return false;
    }
    slot_ = slot;
    setName("bonusPool");
    if (!setSpriteFrame("BonusPoolBg.png")) log("BonusPool::initWithSlot no BonusPoolBg.png");
    const Size size = getContentSize();
    for (int i = 0; i < kDiamonds; ++i) {
        Sprite* diamond = Symbol::spriteForFrame("DiamondIcon.png");
        diamond->setName("poolDiamond" + std::to_string(i + 1));
        diamond->setPosition(kDiamondX[i] * size.width, kDiamondY * size.height);
        diamond->setVisible(false);
        addChild(diamond, 1);
    }
    amountLabel_ = Label::create("10000", "AardvarkBold", 18);
    amountLabel_->setName("poolAmount");
    amountLabel_->setColor(Color3B(255, 255, 0));
    amountLabel_->setPosition(0.5f * size.width, 0.361f * size.height);
    addChild(amountLabel_.get(), 1);
    timeLabel_ = Label::create("0000", "AardvarkBold", 14);
    timeLabel_->setName("poolTime");
    timeLabel_->setPosition(0.568f * size.width, 0.807f * size.height);
    addChild(timeLabel_.get(), 1);

    clock_ = Click::makeWithLabel(timeLabel_.get());
    clock_->setCallback([this] { timeup(); });

    if (user->getnumOfDiamond() > 0) {
        // The time left follows from the stored start, so the pool keeps ageing while no machine
        // is open: one begun two hours ago resumes with three of its five hours.
        const long long left = user->getbeginCollectDiamondTime() + kPoolSeconds - static_cast<long long>(Clock::now());
        if (left <= 0) {
            // Expired while no machine was open: the diamonds and the bets are lost.
            startClock(kPoolSeconds, false);
            user->setnumOfDiamond(0);
            user->setuserBetInDiamondBonus(0);
            user->setuserBonusPoolSpinCount(0);
            Game::sharedGame()->save();
        } else {
            // The cap matters when the device clock was set back: the start then lies in the
            // future and `left` would exceed a full period.
            startClock(static_cast<int>(std::min<long long>(left, kPoolSeconds)), true);
        }
    } else {
        // Without diamonds the clock shows the full period but stands still until `findOneDiamond`
        // sets it running.
        startClock(kPoolSeconds, false);
        user->setuserBonusPoolSpinCount(0);
    }
    showDiamonds(user->getnumOfDiamond());
    updateUI();
    return true;
}

engine::Sprite* BonusPool::getDiamond(int index) const {
    return dynamic_cast<engine::Sprite*>(getChildByName("poolDiamond" + std::to_string(index + 1)));
}

void BonusPool::showDiamonds(int count) {
    for (int i = 0; i < kDiamonds; ++i)
        if (engine::Sprite* diamond = getDiamond(i)) diamond->setVisible(i < count);
}

void BonusPool::updateUI() {
    const User* user = profile();
    const bool collecting = user && user->getnumOfDiamond() >= 1;
    // The jackpot stays hidden as 0 until a first diamond is held; after that its fraction is cut
    // off for display.
    amountLabel_->setString(collecting ? std::to_string(static_cast<long long>(slot_->getBonusCoins())) : "0");
}

// ---- The clock ------------------------------------------------------------------------

void BonusPool::startClock(int seconds, bool running) {
    if (!clock_) return;  // released with the machine
    clock_->startCountDown(static_cast<float>(seconds), static_cast<float>(kPoolSeconds));
    setClockRunning(running);
}

void BonusPool::setClockRunning(bool running) {
    if (clock_) clock_->setPause(!running);
}

void BonusPool::releaseObject() {
    // May be called more than once, as the destructor calls it too; the null `clock_` turns later
    // calls into no-ops.
    if (!clock_) return;
    clock_->releaseObject();
    clock_ = nullptr;
}

// ---- Diamonds and the payout --------------------------------------------------------------

void BonusPool::findOneDiamond() {
    User* user = profile();
    if (!user) return;
    // Forgets an advert watched for an earlier pool, which would otherwise double the amount shown
    // for this one.
    doubled_ = false;
    // Keeps a bad stored count usable: 7 becomes 4, so this diamond completes the pool, and a
    // negative count starts again at 0. `held` is also the index of the diamond to light up.
    const int held = std::clamp(user->getnumOfDiamond(), 0, kDiamonds - 1);
    user->setnumOfDiamond(held + 1);
    if (engine::Sprite* diamond = getDiamond(held)) diamond->setVisible(true);
    if (held + 1 == kDiamonds) {
        diamondComplete();
        return;
    }
    if (held == 0) {
        // The first diamond of a pool starts its five hours.
        user->setbeginCollectDiamondTime(static_cast<long long>(engine::Clock::now()));
        setClockRunning(true);
        updateUI();
        user->setuserBonusPoolSpinCount(1);
    }
}

// Leaves the bets untouched, so each caller decides about them: `timeup` clears them itself, while
// `diamondComplete` leaves that to `showWinBonusPool`.
void BonusPool::emptyPool() {
    User* user = profile();
    startClock(kPoolSeconds, false);
    if (user) {
        user->setnumOfDiamond(0);
        user->setuserBonusPoolSpinCount(0);
    }
    amountLabel_->setString("0");
    showDiamonds(0);
}

void BonusPool::diamondComplete() {
    using namespace engine;
    User* user = profile();
    // The jackpot is credited before any offer appears, so declining or breaking off the advert
    // costs the player nothing; the advert only adds a second payment.
    if (user) user->earnCoins(slot_->getBonusCoins());
    // The offer waits a moment; the pool itself is empty again at once. The bets stay
    // until the win dialog has read the jackpot, so a second payment sees the same.
    RefPtr<BonusPool> self(this);
    Node* screen = slot_->getSlotLayer() ? slot_->getSlotLayer()->getSlotScreenNode() : nullptr;
    auto offer = [self] {
        if (RewardAD::sharedRewardAD()->isADLoaded()) {
            self->askWatchAD();
        } else {
            self->showWinBonusPool();
        }
    };
    if (screen) {
        screen->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create(offer)}));
    } else {
        offer();
    }
    emptyPool();
    Game::sharedGame()->refreshUserLabel();
}

void BonusPool::askWatchAD() {
    RewardAD* adverts = RewardAD::sharedRewardAD();
    WatchADTipsLayer* offer =
        adverts->buildWatchADTipsLayer(RewardADCollectDiamond, ButtonCallback::createUnretained([this] { noWatch(); }),
                                       ButtonCallback::createUnretained([this] { watchAd(); }));
    engine::Node* screen = slot_->getSlotLayer() ? slot_->getSlotLayer()->getSlotScreenNode() : nullptr;
    // Without an offer to show, the win dialog comes at once; skipping it would leave the bets
    // uncleared for the next pool.
    if (!offer || !screen) {
        showWinBonusPool();
        return;
    }
    const long long coins = static_cast<long long>(slot_->getBonusCoins());
    offer->setPrizeText("Your prize: " + std::to_string(coins) + (coins == 1 ? " coin" : " coins"));
    screen->addChild(offer, kOfferDrawOrder);
}

void BonusPool::noWatch() {
    doubled_ = false;
    showWinBonusPool();
    RewardAD::sharedRewardAD()->cleanWatchADTipsLayer();
}

void BonusPool::watchAd() {
    RewardAD::sharedRewardAD()->collectDiamondWatchAD(this);
    RewardAD::sharedRewardAD()->cleanWatchADTipsLayer();
}

void BonusPool::watchADCallback(bool completed) {
    if (completed) {
        doubled_ = true;
        // Pays the same jackpot again, since the bets are still in place. With a jackpot of 1200
        // the player has received 2400, which is also what the dialog shows through `doubled_`.
        if (User* user = profile()) user->earnCoins(slot_->getBonusCoins());
        Game::sharedGame()->refreshUserLabel();
    }
    showWinBonusPool();
}

void BonusPool::showWinBonusPool() {
    // Read before the bets are cleared below. This method only reports the win; the coins were
    // credited earlier by `diamondComplete` and, after a completed advert, by `watchADCallback`.
    const long long jackpot = static_cast<long long>(slot_->getBonusCoins());
    if (SlotScreen* screen = slot_->getSlotLayer())
        screen->showWinBonusPool(static_cast<int>(doubled_ ? 2 * jackpot : jackpot));
    if (User* user = profile()) user->setuserBetInDiamondBonus(0);
}

void BonusPool::timeup() {
    // The pool is lost: nothing is paid and nothing is shown.
    if (User* user = profile()) user->setuserBetInDiamondBonus(0);
    emptyPool();
}
