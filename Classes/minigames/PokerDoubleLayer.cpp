/*
 * Runs a double-or-nothing card game on top of the slot screen. buildUI sets the table and deals a
 * hidden card; a guess button leads to guess, which decides at once but hands the outcome to
 * applyResult a second later. A right guess multiplies the win and deals again, while a wrong one
 * goes through lostGuess to an advert, a gem dialog or the end. busy_ shuts out guesses during
 * these steps and left_ makes late callbacks harmless after the screen has closed. The endings
 * settle coins, Lucky Mode total and last win, then save before leave pops the scene.
 */
#include "Classes/minigames/PokerDoubleLayer.h"

#include <string>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/slot/Slot.h"
#include "Classes/store/RewardAD.h"
#include "Classes/store/WatchADTipsLayer.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"

namespace {

// The x constants here count from the left edge of a 1136 wide area; the code adds the Android
// offset to each when placing a node.
constexpr float kDesignAreaWidth = 1136;
constexpr float kHistoryY = 282;  // below the top of the screen
constexpr float kTableX = 568;
constexpr float kDeckX = 838;
constexpr float kButtonsY = 92;
constexpr float kHintsY = 172;         // what each group of buttons pays, above it
constexpr float kLeftPanelChance = 6;  // in 10: the second pair of side panels
constexpr const char* kTableCardName = "doubleTableCard";
// A table card takes this name when it joins the row, so a lookup of the table name finds the card
// still to be guessed.
constexpr const char* kHistoryCardName = "doubleHistoryCard";

// Clubs share the default branch, so a value outside the four suits would also show a club.
const char* cardImage(int value) {
    switch (value) {
        case PokerDoubleLayer::kHearts:
            return "HeartsCard.png";
        case PokerDoubleLayer::kDiamonds:
            return "DiamondCard.png";
        case PokerDoubleLayer::kSpades:
            return "SpadeCard.png";
        default:
            return "ClubCard.png";
    }
}

// Gives null after logging when the picture is missing. Each caller decides whether that ends the
// build or just leaves the decoration out.
engine::Sprite* picture(const std::string& name) {
    engine::Sprite* sprite = engine::Sprite::createFromFrameOrFile(name);
    if (!sprite) engine::log("PokerDoubleLayer::buildUI no picture %s", name.c_str());
    return sprite;
}

}  // namespace

// Null when the layer could not be built, so the caller must check before pushing the scene.
engine::Scene* PokerDoubleLayer::scene(int win) {
    PokerDoubleLayer* layer = create(win);
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

// The layer is autoreleased before buildUI runs, so a failed build can simply return null and
// leave the half-built layer to the pool.
PokerDoubleLayer* PokerDoubleLayer::create(int win) {
    auto* layer = new PokerDoubleLayer(win);
    layer->autorelease();
    if (!layer->buildUI()) return nullptr;
    return layer;
}

// The dialog's callbacks hold a bare pointer to this layer, so they are cut in case something else
// still keeps the dialog.
PokerDoubleLayer::~PokerDoubleLayer() {
    if (continueDialog_) continueDialog_->setAllCallbackNULL();
}

// One random bit picks the size and another the sign, which makes the four values equally likely.
// Two odd draws give size 2 and a minus, so -2, clubs.
int PokerDoubleLayer::dealCardValue() {
    const uint32_t r1 = engine::Random::next32();
    const uint32_t r2 = engine::Random::next32();
    const int magnitude = static_cast<int>(r1 & 1) + 1;
    return (r2 & 1) ? -magnitude : magnitude;
}

// The product of two values is positive just when their signs agree, which works because no card
// is 0. Red passes hearts (1): against diamonds 1 * 2 = 2 wins, against spades 1 * -1 = -1 loses.
// A multiplier other than the two known ones loses.
bool PokerDoubleLayer::guessWins(int guessedValue, int multiplier, int cardValue) {
    if (multiplier == kSuitMultiplier) return guessedValue == cardValue;
    return multiplier == kColourMultiplier && guessedValue * cardValue > 0;
}

// ---- Building ---------------------------------------------------------------------------

bool PokerDoubleLayer::buildUI() {
    using namespace engine;
    // The advert coordinator is shared and outlives this screen, so the mark left by an earlier
    // game must be cleared or lostGuess would not offer an advert in this one.
    RewardAD* adverts = RewardAD::sharedRewardAD();
    adverts->setisDoubleGameWatchAD(false);
    // The number of lost guesses that may be bought back, fixed here for the whole game even if an
    // advert loads or runs out later.
    chances_ = adverts->isADLoaded() ? 2 : 1;
    setName("pokerDoubleLayer");

    const Size win = Director::shared().getWinSize();
    const float offX = static_cast<float>(UtilityTools::getAndroidFullScreenOffX());
    // The background may be a jpg or a png; without either the build fails. The side panels below
    // are optional.
    Sprite* background = picture("DoubleBg_1136.jpg");
    if (!background) background = picture("DoubleBg_1136.png");
    if (!background) return false;
    background->setName("doubleBackground");
    background->setPosition(win.width / 2, win.height / 2);
    addChild(background, -1);

    // One draw picks both panels, so left and right come from the same pair. below(10) gives 0 to
    // 9, and 0 to 5 choose the second pair.
    const bool second = Random::below(10) < kLeftPanelChance;
    Sprite* left = picture(second ? "androidFS2Left.jpg" : "androidFS1Left.jpg");
    Sprite* right = picture(second ? "androidFS2Right.jpg" : "androidFS1Right.jpg");
    if (left && right) {
        left->setName("doubleSideLeft");
        left->setAnchorPoint(Vec2(1, 0.5f));
        left->setPosition(offX, win.height / 2);
        // The panels meet the design area at its edges. Their high draw order puts them above the
        // cards, so a history card sliding out to the left passes behind the panel.
        addChild(left, kSidePanelDrawOrder);
        right->setName("doubleSideRight");
        right->setAnchorPoint(Vec2(0, 0.5f));
        right->setPosition(offX + kDesignAreaWidth, win.height / 2);
        addChild(right, kSidePanelDrawOrder);
    }

    Sprite* base = picture("CardBase.png");
    Sprite* deck = picture("CardPile.png");
    Sprite* deckTop = picture("CardBack.png");
    if (!base || !deck || !deckTop) return false;
    base->setName("doubleCardBase");
    base->setPosition(tablePlace());
    addChild(base, 0);
    deck->setName("doubleDeck");
    // The pile sits 4 units right of and below the top card, so its edge shows and the deck looks
    // thick.
    deck->setPosition(deckPlace() + Vec2(4, -4));
    addChild(deck, 0);
    deckTop->setName("doubleDeckTop");
    deckTop->setPosition(deckPlace());
    addChild(deckTop, 1);

    Menu* menu = Menu::create();
    menu->setName("doubleButtons");
    addChild(menu, 3);
    struct Guess {
        const char* image;
        const char* name;
        void (PokerDoubleLayer::*action)(Ref*);
        float x;
    };
    // The x values are button centres inside the design area. The hints below repeat the outer
    // ones of each group to find its middle, (193 + 413) / 2 = 303 and (603 + 993) / 2 = 798, so a
    // moved button needs its hint changed too.
    const Guess guesses[] = {
        {"RedButton.png", "doubleRed", &PokerDoubleLayer::actionRed, 193},
        {"BlackButton.png", "doubleBlack", &PokerDoubleLayer::actionBlack, 413},
        {"HeartButton.png", "doubleHearts", &PokerDoubleLayer::actionHearts, 603},
        {"DiamondButton.png", "doubleDiamonds", &PokerDoubleLayer::actionDiamond, 733},
        {"SpadeButton.png", "doubleSpades", &PokerDoubleLayer::actionSpade, 863},
        {"ClubButton.png", "doubleClubs", &PokerDoubleLayer::actionClub, 993},
    };
    for (const Guess& g : guesses) {
        MenuItem* button = UtilityTools::createButtonItem(g.image, g.name, Vec2(offX + g.x, kButtonsY), this, g.action);
        if (!button) return false;
        menu->addItem(button);
        guessButtons_.push_back(button);
    }
    // What a right guess pays, over each group: the colours and the suits.
    const struct {
        const char* text;
        const char* name;
        float x;
    } hints[] = {{"COLOUR PAYS x2", "doubleColourHint", (193 + 413) / 2.0f},
                 {"SUIT PAYS x4", "doubleSuitHint", (603 + 993) / 2.0f}};
    for (const auto& hint : hints) {
        ShadowLabelTTF* label =
            ShadowLabelTTF::create(hint.text, "AardvarkBold", 28, Color3B(255, 222, 60), Vec2(2, -2), Color3B::black());
        label->setName(hint.name);
        label->setPosition(offX + hint.x, kHintsY);
        addChild(label, 2);
    }

    take_ = UtilityTools::createButtonItem("TakeWinButton.png", "doubleTake", Vec2(offX + 990, win.height - 70), this,
                                           &PokerDoubleLayer::actionTake);
    if (!take_) return false;
    menu->addItem(take_);
    // Taking opens only after a right guess; applyResult switches it on.
    take_->setEnabled(false);

    winLabel_ = ShadowLabelTTF::create("", "Helvetica-Bold", 40, Color3B::white(), Vec2(2, -2), Color3B::black());
    winLabel_->setName("doubleWinLabel");
    winLabel_->setPosition(offX + kTableX, win.height - 70);
    addChild(winLabel_, 2);
    refreshWinLabel();

    // Left is cancel and gives the game up, right is OK and pays gems. A dialog that cannot be
    // made does not stop the build: showContinueDialog then treats the loss as final.
    continueDialog_ = TipsLayer::make(TipsCancel, TipsNone, TipsOK);
    if (continueDialog_) {
        continueDialog_->setName("doubleContinueDialog");
        continueDialog_->setTitle("Keep Doubling?");
        continueDialog_->setTips("Use 5 gems for one more card!");
        // The dialog is this screen's own: its callbacks must not keep the screen alive.
        continueDialog_->setLBtCallback(ButtonCallback::createUnretained([this] { giveUp(); }));
        continueDialog_->setRBtCallback(ButtonCallback::createUnretained([this] { continueWithGems(); }));
    }

    dealDecoration();
    dealTableCard(false);
    // busy_ starts out true, so guesses are refused until the table is complete.
    busy_ = false;
    return true;
}

// The table, the deck and the history row share one height measured from the top of the window: in
// a window 640 high, y is 640 - 282 = 358.
engine::Vec2 PokerDoubleLayer::tablePlace() const {
    const float offX = static_cast<float>(UtilityTools::getAndroidFullScreenOffX());
    return {offX + kTableX, engine::Director::shared().getWinSize().height - kHistoryY};
}

engine::Vec2 PokerDoubleLayer::deckPlace() const {
    const float offX = static_cast<float>(UtilityTools::getAndroidFullScreenOffX());
    return {offX + kDeckX, engine::Director::shared().getWinSize().height - kHistoryY};
}

// The place of the newest card, at the right end of the row; older cards lie to the left of it.
engine::Vec2 PokerDoubleLayer::historyPlace() const {
    const float offX = static_cast<float>(UtilityTools::getAndroidFullScreenOffX());
    return {offX + 282, engine::Director::shared().getWinSize().height - kHistoryY};
}

// A card is a node holding its face and, while face down, its back above the face.
engine::Node* PokerDoubleLayer::makeCard(int value, bool faceDown) {
    using namespace engine;
    // The node takes its size from the face, and both pictures are centred in it, so scaling and
    // flipping the node moves them as one. Without a face picture the size stays zero and the
    // spacing worked out from it is zero too.
    Node* card = Node::create();
    Sprite* face = picture(cardImage(value));
    if (face) {
        face->setName("cardFace");
        card->setContentSize(face->getContentSize());
        card->setAnchorPoint(Vec2(0.5f, 0.5f));
        face->setPosition(face->getContentSize().width / 2, face->getContentSize().height / 2);
        face->setVisible(!faceDown);
        card->addChild(face, 0);
    }
    if (faceDown) {
        if (Sprite* back = picture("CardBack.png")) {
            // guess looks up this name, and "cardFace" above, to turn the card over, so the names
            // must match there.
            back->setName("cardBack");
            back->setPosition(card->getContentSize().width / 2, card->getContentSize().height / 2);
            card->addChild(back, 1);
        }
    }
    card->setUserTag(value);
    return card;
}

void PokerDoubleLayer::dealDecoration() {
    // Five cards dressing the row; they are not earlier draws.
    for (int i = 0; i < kDecorationCards; ++i) {
        engine::Node* card = makeCard(dealCardValue(), false);
        card->setName(kHistoryCardName);
        card->setScale(kSmallCardScale);
        addChild(card, 1);
        history_.push_back(card);
    }
    // Neighbours are half a shrunken card apart, so they overlap. For a card 200 wide the step is
    // 200 * 0.55 / 2 = 55, which puts the oldest of five 220 left of the newest.
    const float step = history_.front()->getContentSize().width * kSmallCardScale / 2;
    const engine::Vec2 newest = historyPlace();
    for (size_t i = 0; i < history_.size(); ++i)
        history_[i]->setPosition(newest.x - step * static_cast<float>(history_.size() - 1 - i), newest.y);
}

void PokerDoubleLayer::dealTableCard(bool animated) {
    using namespace engine;
    // The value is drawn when the card is dealt, before the player chooses, so the choice has no
    // influence on it.
    cardValue_ = dealCardValue();
    // This overwrites the pointer to the previous card, so that card must have gone to the history
    // first.
    tableCard_ = makeCard(cardValue_, true);
    tableCard_->setName(kTableCardName);
    addChild(tableCard_, 2);
    if (!animated) {
        tableCard_->setPosition(tablePlace());
        return;
    }
    // The new card starts at the deck in the small size and grows to full size on its way to the
    // table.
    tableCard_->setPosition(deckPlace());
    tableCard_->setScale(kSmallCardScale);
    tableCard_->runAction(
        Spawn::create({MoveTo::create(kMoveSeconds, tablePlace()), ScaleTo::create(kMoveSeconds, 1)}));
}

void PokerDoubleLayer::moveTableCardToHistory() {
    using namespace engine;
    if (!tableCard_) return;
    // The same spacing as in dealDecoration, so the row keeps even gaps as it shifts.
    const float step = tableCard_->getContentSize().width * kSmallCardScale / 2;
    const float leftEdge = -tableCard_->getContentSize().width;
    for (auto it = history_.begin(); it != history_.end();) {
        Node* old = it->get();
        // A shift still running would be added to the new one and spoil the spacing.
        old->stopAllActions();
        // A card pushed past the left edge is gone for good: the row never grows unbounded.
        if (old->getPositionX() - step < leftEdge) {
            old->removeFromParent();
            it = history_.erase(it);
            continue;
        }
        // The older cards make room before the table card is appended, so the newcomer is not
        // shifted along with them.
        old->runAction(MoveBy::create(kMoveSeconds, Vec2(-step, 0)));
        ++it;
    }
    tableCard_->stopAllActions();
    tableCard_->setName(kHistoryCardName);
    // Down to the row's draw order, so the next table card, at 2, passes over it.
    reorderChild(tableCard_, 1);
    tableCard_->runAction(
        Spawn::create({ScaleTo::create(kMoveSeconds, kSmallCardScale), MoveTo::create(kMoveSeconds, historyPlace())}));
    history_.push_back(tableCard_);
    // The row owns a reference now. With the pointer cleared, guess refuses to run until another
    // card is dealt.
    tableCard_ = nullptr;
}

// ---- Guessing ---------------------------------------------------------------------------

void PokerDoubleLayer::actionRed(engine::Ref*) {
    // Hearts stands for both red suits here, since a colour guess compares signs only. Black does
    // the same with spades.
    guess(kHearts, kColourMultiplier);
}
void PokerDoubleLayer::actionBlack(engine::Ref*) {
    guess(kSpades, kColourMultiplier);
}
void PokerDoubleLayer::actionHearts(engine::Ref*) {
    guess(kHearts, kSuitMultiplier);
}
void PokerDoubleLayer::actionDiamond(engine::Ref*) {
    guess(kDiamonds, kSuitMultiplier);
}
void PokerDoubleLayer::actionSpade(engine::Ref*) {
    guess(kSpades, kSuitMultiplier);
}
void PokerDoubleLayer::actionClub(engine::Ref*) {
    guess(kClubs, kSuitMultiplier);
}

void PokerDoubleLayer::guess(int guessedValue, int multiplier) {
    using namespace engine;
    // The buttons stay enabled between rounds, so it is this check that drops a second press while
    // a card turns or a dialog is open.
    if (busy_ || !tableCard_) return;
    busy_ = true;
    take_->setEnabled(false);
    guessedMultiplier_ = multiplier;
    // The outcome is settled here; the flip, the sound and the delay only present it.
    const bool won = guessWins(guessedValue, multiplier, cardValue_);

    Node* card = tableCard_;
    // After a buy-back, guessing reopens after the same half second the card needs to reach the
    // table, so a last bit of the move may still be pending. Snapping the card into place keeps
    // the flip from starting off centre or too small.
    card->stopAllActions();
    card->setPosition(tablePlace());
    card->setScale(1);
    card->runAction(CardFlip::create(kFlipSeconds, [card] {
        if (Node* back = card->getChildByName("cardBack")) back->removeFromParent();
        if (Node* face = card->getChildByName("cardFace")) face->setVisible(true);
    }));
    AudioEngine::shared().playEffect(won ? "double_win.wav" : "double_lose.wav");
    // The pending action holds a reference, so the layer still exists when the result is applied.
    // The delay of 1 second must stay longer than the flip of 0.5, or moving the card to the row
    // could stop the flip before the face shows.
    RefPtr<PokerDoubleLayer> self(this);
    runAction(
        Sequence::create({DelayTime::create(kResultDelay), CallFunc::create([self, won] { self->applyResult(won); })}));
}

void PokerDoubleLayer::applyResult(bool won) {
    using namespace engine;
    if (left_) return;
    if (!won) {
        lostGuess();
        return;
    }
    // The win grows from its current value, not from the stake: a stake of 100 becomes 200 after a
    // right colour and 800 after a right suit.
    currentWin_ *= guessedMultiplier_;
    refreshWinLabel();
    // Before the deal, which replaces tableCard_.
    moveTableCardToHistory();
    dealTableCard(true);
    RefPtr<PokerDoubleLayer> self(this);
    // Taking and guessing stay shut until the cards have settled: the moves last half a second,
    // this wait a full one.
    runAction(Sequence::create({DelayTime::create(kResultDelay), CallFunc::create([self] {
                                    if (self->left_) return;
                                    self->take_->setEnabled(true);
                                    self->busy_ = false;
                                })}));
}

void PokerDoubleLayer::lostGuess() {
    take_->setEnabled(false);
    // Compared with the count before this loss. With one chance the first loss compares 0 with 1
    // and can be bought back, the second compares 1 with 1 and ends the game.
    const int earlierLosses = losses_++;
    if (earlierLosses >= chances_) {
        gameLost();
        return;
    }
    RewardAD* adverts = RewardAD::sharedRewardAD();
    // An advert comes first, but once one has been watched to its end a later loss in this game
    // offers gems. busy_ stays true from the guess onwards, so the table is locked while the
    // player decides.
    if (!adverts->getisDoubleGameWatchAD() && adverts->isADLoaded())
        offerAdvert();
    else
        showContinueDialog();
}

void PokerDoubleLayer::offerAdvert() {
    RewardAD* adverts = RewardAD::sharedRewardAD();
    // Refusing the advert gives up the whole game; it does not lead on to the gem offer.
    ButtonCallback* refuse = ButtonCallback::createUnretained([this] { giveUp(); });
    ButtonCallback* watch = ButtonCallback::createUnretained([this] {
        // The coordinator gets this layer to report to, and the game goes on in watchADCallback,
        // not here.
        RewardAD::sharedRewardAD()->doubleGameWatchAD(this);
        RewardAD::sharedRewardAD()->cleanWatchADTipsLayer();
    });
    WatchADTipsLayer* offer = adverts->buildWatchADTipsLayer(RewardADDoubleGame, refuse, watch);
    if (!offer) {
        engine::log("PokerDoubleLayer::offerAdvert no advert offer; offering gems instead");
        showContinueDialog();
        return;
    }
    offer->setName("doubleAdvertOffer");
    addChild(offer, kDialogDrawOrder);
}

void PokerDoubleLayer::showContinueDialog() {
    if (!continueDialog_) {
        engine::log("PokerDoubleLayer::showContinueDialog no dialog; the game is lost");
        gameLost();
        return;
    }
    // A dialog already on screen is not added a second time.
    if (!continueDialog_->getParent()) addChild(continueDialog_.get(), kDialogDrawOrder);
}

void PokerDoubleLayer::continueWithGems() {
    User* user = Game::sharedGame()->getUser();
    if (user && user->getGems() >= kGemsToContinue) {
        user->consumeGems(kGemsToContinue);
        // Saved right after the gems are spent, so closing the game now does not bring them back.
        // Exactly 5 gems are enough.
        Game::sharedGame()->save();
        Game::sharedGame()->refreshUserLabel();
        if (continueDialog_) continueDialog_->shutOff();
        continueAfterBuyBack();
        return;
    }
    // With too few gems the shop opens and the game stays locked, its loss undecided. The shop is
    // built on first need and reused after that.
    if (!buyLayer_) buyLayer_ = BuyLayer::make();
    if (!buyLayer_) {
        engine::log("PokerDoubleLayer::continueWithGems the shop could not be built");
        return;
    }
    if (!buyLayer_->getLayer()->getParent()) addChild(buyLayer_->getLayer(), kDialogDrawOrder);
    buyLayer_->showBuyGemsLayer();
}

// Shared by the gem and advert paths. The win keeps its value from before the wrong guess, but
// taking stays off, so the player must guess right once more before cashing in.
void PokerDoubleLayer::continueAfterBuyBack() {
    using namespace engine;
    moveTableCardToHistory();
    dealTableCard(true);
    take_->setEnabled(false);
    // Guessing opens again once the new card lies on the table.
    RefPtr<PokerDoubleLayer> self(this);
    runAction(Sequence::create({DelayTime::create(kMoveSeconds), CallFunc::create([self] {
                                    if (!self->left_) self->busy_ = false;
                                })}));
}

void PokerDoubleLayer::watchADCallback(bool completed) {
    // Recorded even when the screen has already left. An advert broken off leaves the mark false
    // and counts as giving up.
    RewardAD::sharedRewardAD()->setisDoubleGameWatchAD(completed);
    if (left_) return;
    if (!completed) {
        giveUp();
        return;
    }
    removeOwnOffer();
    continueAfterBuyBack();
}

// ---- Ending -----------------------------------------------------------------------------

void PokerDoubleLayer::gameLost() {
    using namespace engine;
    // First of all, so that no guess or take can slip in during the two seconds before the screen
    // closes.
    switchOffButtons();
    AudioEngine::shared().playEffect("lose_voice.wav");
    if (User* user = Game::sharedGame()->getUser()) user->payCoins(stake_);
    adjustLuckyModeWin(-static_cast<float>(stake_));
    handBackWin(0);
    // Stored at once, so closing the game now cannot bring the lost coins back.
    Game::sharedGame()->save();
    RefPtr<PokerDoubleLayer> self(this);
    runAction(Sequence::create({DelayTime::create(kLeaveDelay), CallFunc::create([self] { self->leave(); })}));
}

// Settles the loss as gameLost does, but without the sound or the wait, since the player chose to
// stop. The check keeps a late callback from charging the stake twice.
void PokerDoubleLayer::giveUp() {
    if (left_) return;
    switchOffButtons();
    if (User* user = Game::sharedGame()->getUser()) user->payCoins(stake_);
    adjustLuckyModeWin(-static_cast<float>(stake_));
    handBackWin(0);
    Game::sharedGame()->save();
    leave();
}

void PokerDoubleLayer::actionTake(engine::Ref*) {
    using namespace engine;
    // switchOffButtons disables the button before the coins are paid, so a second call during the
    // closing delay ends here and the win is paid once.
    if (left_ || !take_->isEnabled()) return;
    switchOffButtons();
    AudioEngine::shared().playEffect("win_voice.wav");
    // With a stake of 100 and a win of 400 this adds 300. The machine's last win below gets the
    // full 400.
    const long long gain = currentWin_ - stake_;
    if (User* user = Game::sharedGame()->getUser()) user->earnCoins(static_cast<double>(gain));
    adjustLuckyModeWin(static_cast<float>(gain));
    handBackWin(currentWin_);
    Game::sharedGame()->save();
    Game::sharedGame()->refreshUserLabel();
    RefPtr<PokerDoubleLayer> self(this);
    runAction(Sequence::create({DelayTime::create(kLeaveDelay), CallFunc::create([self] { self->leave(); })}));
}

void PokerDoubleLayer::switchOffButtons() {
    // Setting busy_ as well makes guess refuse calls that do not come through a disabled button.
    busy_ = true;
    take_->setEnabled(false);
    setGuessButtonsEnabled(false);
}

void PokerDoubleLayer::setGuessButtonsEnabled(bool enabled) {
    for (engine::MenuItem* button : guessButtons_) button->setEnabled(enabled);
}

void PokerDoubleLayer::leave() {
    // Popping twice would also remove the slot screen underneath, so the first call sets the flag
    // and later ones stop here.
    if (left_) return;
    left_ = true;
    busy_ = true;
    closeDialogs();
    Game::sharedGame()->refreshUserLabel();
    engine::Director::shared().popScene();
}

void PokerDoubleLayer::closeDialogs() {
    if (continueDialog_) {
        // The callbacks go first, so that shutting the dialog cannot call back into a game that is
        // ending.
        continueDialog_->setAllCallbackNULL();
        continueDialog_->shutOff();
    }
    removeOwnOffer();
    if (buyLayer_ && buyLayer_->getLayer()) buyLayer_->getLayer()->removeFromParent();
}

void PokerDoubleLayer::removeOwnOffer() {
    WatchADTipsLayer* offer = RewardAD::sharedRewardAD()->getWatchADTipsLayer();
    // The coordinator is shared, so an offer that hangs on another screen is left alone.
    if (offer && offer->getParent() == this) RewardAD::sharedRewardAD()->cleanWatchADTipsLayer();
}

void PokerDoubleLayer::refreshWinLabel() {
    winLabel_->setString("WINS: " + std::to_string(currentWin_));
}

Slot* PokerDoubleLayer::currentSlot() {
    // A null or different kind of current machine gives null here, and both callers then do
    // nothing.
    return dynamic_cast<Slot*>(Game::sharedGame()->getCurSlot());
}

// The endings call this and handBackWin together and leave the choice to them: this one acts in
// Lucky Mode, the other in normal play, and other play types change neither value.
void PokerDoubleLayer::adjustLuckyModeWin(float delta) {
    Slot* slot = currentSlot();
    if (slot && slot->getplayType() == PlayTypeLuckyMode)
        slot->setMatchModeWinCoins(slot->getMatchModeWinCoins() + delta);
}

void PokerDoubleLayer::handBackWin(long long win) {
    // The machine's LAST WIN shows what the spin came to: the doubled win, or nothing.
    Slot* slot = currentSlot();
    if (slot && slot->getplayType() == PlayTypeNormal) slot->setlastWin(static_cast<float>(win));
}

// ---- Music ------------------------------------------------------------------------------

void PokerDoubleLayer::onEnter() {
    engine::AudioEngine::shared().playBackgroundMusic("double_bgm.mp3", true);
}

void PokerDoubleLayer::onExit() {
    // Stops the looping track, so it does not play on over the screen that follows.
    engine::AudioEngine::shared().stopBackgroundMusic();
}
