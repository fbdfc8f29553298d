/*
 * Runs a bonus round in which the numbers from 1 to kNumbers flash by in random order and the last
 * one stands as the result. setupRisk shuffles them, step shows one and schedules the next, and
 * rollFinished decides which buttons come back. Once the given rolls are used up, another costs
 * gems or an advert. A new roll throws the old result away, so the player chooses between taking
 * the prize and risking it. rolling_, taken_ and left_ guard against presses and advert results
 * that come at the wrong moment.
 */
#include "Classes/minigames/BonusGameLayer.h"

#include <cstdio>
#include <utility>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/slot/Slot.h"
#include "Classes/store/RewardAD.h"
#include "Classes/store/WatchADTipsLayer.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"

namespace {

// The layout is made in a 960 x 640 box that buildUI centres in the window. The two button columns
// lie 280 either side of its middle, 480.
constexpr float kContainerWidth = 960;
constexpr float kContainerHeight = 640;
constexpr float kCentreX = kContainerWidth / 2;
constexpr float kFormulaY = 360;
constexpr float kWordsY = 425;
constexpr float kButtonsY = 88;
constexpr float kRollX = 200;
constexpr float kTakeX = 760;
constexpr const char* kFont = "Helvetica-Bold";
constexpr const char* kTriesText = "Rolls left:    ";
constexpr const char* kStepKey = "riskStep";
const engine::Color3B kGold(255, 214, 64);
const engine::Color3B kEdge(90, 30, 0);

engine::Sprite* picture(const std::string& name) {
    engine::Sprite* sprite = engine::Sprite::createFromFrameOrFile(name);
    if (!sprite) engine::log("BonusGameLayer::buildUI no picture %s", name.c_str());
    return sprite;
}

}  // namespace

// Takes the stake from the machine being played; with none, the round still opens, at a bet of 0.
// Returns nullptr when the layer cannot be built.
engine::Scene* BonusGameLayer::scene(int tries) {
    int bet = 0;
    if (auto* slot = dynamic_cast<Slot*>(Game::sharedGame()->getCurSlot()))
        bet = static_cast<int>(slot->getbetPerLine());
    else
        engine::log("BonusGameLayer::scene no machine on screen; the bet per line is 0");
    BonusGameLayer* layer = create(tries, bet);
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

BonusGameLayer* BonusGameLayer::create(int tries, int betPerLine) {
    auto* layer = new BonusGameLayer(tries, betPerLine);
    layer->autorelease();
    if (!layer->buildUI()) return nullptr;
    return layer;
}

BonusGameLayer::~BonusGameLayer() {
    // The callbacks hold a bare this and the dialogs may outlive the layer, so they are cut here
    // too, in case leave() never ran.
    if (winDialog_) winDialog_->setAllCallbackNULL();
    if (continueDialog_) continueDialog_->setAllCallbackNULL();
}

// Seconds to wait once that many numbers have been shown; the roll slows towards its end. The
// limits are tested from the highest down, so 80 stops at the 76 case and waits 0.05 s. A run of
// 100 numbers has 99 such waits, 2.975 s together.
float BonusGameLayer::stepDelay(int shown) {
    if (shown >= 96) return 0.15f;
    if (shown >= 86) return 0.075f;
    if (shown >= 76) return 0.05f;
    if (shown >= 51) return 0.025f;
    return 0.01f;
}

std::vector<std::string> BonusGameLayer::shuffledNumbers() {
    std::vector<std::string> numbers;
    numbers.reserve(kNumbers);
    for (int i = 1; i <= kNumbers; ++i) numbers.push_back(std::to_string(i));
    // A Fisher-Yates shuffle, from the last place down. The bound i + 1 lets a number stay where
    // it is; without that, some orders could not occur. The loop stops at 1, so the unsigned i
    // does not wrap round.
    for (uint32_t i = kNumbers - 1; i >= 1; --i) std::swap(numbers[i], numbers[engine::Random::below(i + 1)]);
    return numbers;
}

// ---- Building ---------------------------------------------------------------------------

bool BonusGameLayer::buildUI() {
    using namespace engine;
    setName("bonusGameLayer");
    const Size win = Director::shared().getWinSize();
    Sprite* background = picture("BonusGameBg1136.jpg");
    if (!background) background = picture("BonusGameBg1136.png");
    // Only the background and the four buttons are required; other missing pictures are logged and
    // left out.
    if (!background) return false;
    background->setName("bonusBackground");
    background->setPosition(win.width / 2, win.height / 2);
    addChild(background, -1);

    Node* box = Node::create();
    box->setName("bonusContainer");
    box->setContentSize(Size(kContainerWidth, kContainerHeight));
    box->setAnchorPoint(Vec2(0.5f, 0.5f));
    box->setPosition(win.width / 2, win.height / 2);
    addChild(box, 0);

    if (Sprite* border = picture("DoubleBorder.png")) {
        border->setName("bonusBorder");
        border->setScale(0.9f);
        border->setPosition(kCentreX, kContainerHeight / 2);
        box->addChild(border, 0);
    }
    addText(box, "Win between 1 and 100!", 35, Vec2(kCentreX, 545), "bonusTitle");
    Label* triesText = addText(box, kTriesText, 35, Vec2(kCentreX, 492), "bonusTriesText");
    // The count stands in the gap the text leaves after "Rolls left:".
    Label* before = Label::create("Rolls left:  ", kFont, 35);
    // Labels are placed by their centre, so half the full text's width is taken off to find its
    // left edge, then the shorter text's width is added to reach the gap. Widths of 240 and 200
    // would give 480 - 120 + 200 = 560. The shorter label is only measured.
    const float gapX = kCentreX - triesText->getContentSize().width / 2 + before->getContentSize().width;
    triesLabel_ = addText(box, "", 40, Vec2(gapX, 494), "bonusTries");
    triesLabel_->setColor(kGold);
    refreshTries();

    const struct {
        const char* image;
        float x, y;
    } words[] = {{"WinWord.png", 200, kWordsY},
                 {"BetWord.png", kCentreX, kWordsY},
                 {"TotalWord.png", 760, kWordsY},
                 {"XWord.png", 340, kFormulaY},
                 {"EqualWord.png", 620, kFormulaY}};
    for (const auto& word : words) {
        Sprite* sprite = picture(word.image);
        if (!sprite) continue;
        sprite->setPosition(word.x, word.y);
        box->addChild(sprite, 1);
    }
    numberLabel_ = addText(box, "0", 40, Vec2(200, kFormulaY), "bonusNumber");
    Label* bet = addText(box, std::to_string(bet_), 40, Vec2(kCentreX, kFormulaY), "bonusBet");
    prizeLabel_ = addText(box, "0", 40, Vec2(760, kFormulaY), "bonusPrize");
    for (Label* label : {numberLabel_, bet, prizeLabel_}) label->setColor(kGold);

    bigNumber_ = EdgeLabelTTF::create("0", kFont, 160, kGold, 4, kEdge);
    bigNumber_->setName("bonusBigNumber");
    bigNumber_->enableOutline(Color4B(kEdge.r, kEdge.g, kEdge.b, 255), 4);
    bigNumber_->setPosition(kCentreX, 215);
    box->addChild(bigNumber_, 2);

    Menu* menu = Menu::create();
    menu->setName("bonusButtons");
    menu->setContentSize(Size(kContainerWidth, kContainerHeight));
    box->addChild(menu, 3);
    // The roll button and the gem button share one place, so only one of them may be visible at a
    // time; the advert button stands 96 above.
    risk_ = UtilityTools::createButtonItem("ButtonRisk.png", "bonusRisk", Vec2(kRollX, kButtonsY), this,
                                           &BonusGameLayer::actionRisk);
    gem_ = UtilityTools::createButtonItem("ButtonRiskGem.png", "bonusRiskGem", Vec2(kRollX, kButtonsY), this,
                                          &BonusGameLayer::actionUseGem);
    advert_ = UtilityTools::createButtonItem("ButtonRiskAD.png", "bonusRiskAD", Vec2(kRollX, kButtonsY + 96), this,
                                             &BonusGameLayer::actionWatchAD);
    take_ = UtilityTools::createButtonItem("ButtonTake.png", "bonusTake", Vec2(kTakeX, kButtonsY), this,
                                           &BonusGameLayer::actionTake);
    if (!risk_ || !gem_ || !advert_ || !take_) return false;
    for (MenuItem* item : {risk_, gem_, advert_, take_}) menu->addItem(item);
    gem_->setVisible(false);
    advert_->setVisible(false);
    take_->setEnabled(false);
    risk_->setEnabled(tries_ > 0);
    if (tries_ == 0) rollFinished();  // nothing to roll with: straight to the bought rolls

    // Both dialogs are added to the layer only when needed. The round can do without either:
    // actionTake then leaves at once, and actionUseGem buys without asking.
    winDialog_ = TipsLayer::make(TipsNone, TipsOK, TipsNone);
    if (winDialog_) {
        winDialog_->setName("bonusWinDialog");
        winDialog_->setTitle("Congratulations!");
        winDialog_->setCBtCallback(ButtonCallback::createUnretained([this] { leave(); }));
    }
    continueDialog_ = TipsLayer::make(TipsCancel, TipsNone, TipsOK);
    if (continueDialog_) {
        continueDialog_->setName("bonusContinueDialog");
        continueDialog_->setTitle("Roll Again?");
        // The price is written out in this text while the charge is kGemsPerRoll, so the two have
        // to be changed together.
        continueDialog_->setTips("Use 5 gems to roll once more!");
        TipsLayer* dialog = continueDialog_.get();
        continueDialog_->setLBtCallback(ButtonCallback::createUnretained([dialog] { dialog->shutOff(); }));
        continueDialog_->setRBtCallback(ButtonCallback::createUnretained([this] { buyRollWithGems(); }));
    }
    return true;
}

engine::Label* BonusGameLayer::addText(engine::Node* parent, const std::string& text, float size,
                                       const engine::Vec2& position, const char* name) {
    engine::Label* label = engine::Label::create(text, kFont, size);
    label->setName(name);
    label->setPosition(position);
    label->enableShadow(engine::Color4B(0, 0, 0, 160), engine::Vec2(2, -2));
    parent->addChild(label, 2);
    return label;
}

// ---- Rolling ----------------------------------------------------------------------------

void BonusGameLayer::actionRisk(engine::Ref*) {
    if (rolling_ || taken_ || !risk_->isEnabled()) return;
    engine::AudioEngine::shared().playEffect("button.wav");
    setupRisk();
}

// Starts a roll, whether from the roll button or bought with gems. The previous result is given up
// here, before the first new number appears.
void BonusGameLayer::setupRisk() {
    riskNumberArray_ = shuffledNumbers();
    currentNumber_ = 0;
    showNumber("0");
    // A bought roll arrives with the count at 0 and must not take it below.
    if (tries_ > 0) --tries_;
    refreshTries();
    shown_ = 0;
    rolling_ = true;
    take_->setEnabled(false);
    risk_->setEnabled(false);
    if (tries_ == 0) {
        gem_->setEnabled(false);
        advert_->setEnabled(false);
    }
    scheduleOnce([this](float) { step(); }, kFirstStepDelay, kStepKey);
}

// Shows one number and schedules itself again until the array is used up, so shown_ stays a valid
// index. Whatever comes last in the shuffled order is the result: an array ending in 37 leaves the
// player with 37.
void BonusGameLayer::step() {
    const std::string& number = riskNumberArray_[static_cast<size_t>(shown_)];
    currentNumber_ = std::stoi(number);
    showNumber(number);
    ++shown_;
    engine::AudioEngine::shared().playEffect("number_change.wav");
    if (shown_ < kNumbers) {
        scheduleOnce([this](float) { step(); }, stepDelay(shown_), kStepKey);
        return;
    }
    rolling_ = false;
    rollFinished();
}

// Runs after the last step, and from buildUI when the round opens without rolls. With rolls left
// it frees the roll button; otherwise the gem and advert buttons replace it. Taking needs a number
// above 0.
void BonusGameLayer::rollFinished() {
    take_->setEnabled(currentNumber_ > 0);
    if (tries_ > 0) {
        risk_->setEnabled(true);
        return;
    }
    risk_->setEnabled(false);
    risk_->setVisible(false);
    gem_->setVisible(true);
    gem_->setEnabled(true);
    advert_->setVisible(true);
    advert_->setEnabled(true);
}

void BonusGameLayer::showNumber(const std::string& number) {
    bigNumber_->setString(number);
    numberLabel_->setString(number);
    prizeLabel_->setString(std::to_string(getPrize()));
}

void BonusGameLayer::refreshTries() {
    triesLabel_->setString(std::to_string(tries_));
}

// ---- Bought rolls -----------------------------------------------------------------------

void BonusGameLayer::actionUseGem(engine::Ref*) {
    if (rolling_ || taken_) return;
    // The question is asked once per round. After a Cancel, the next press of the gem button
    // spends the gems straight away.
    if (!gemConfirmShown_ && continueDialog_) {
        gemConfirmShown_ = true;
        if (!continueDialog_->getParent()) addChild(continueDialog_.get(), kDialogDrawOrder);
        return;
    }
    buyRollWithGems();
}

void BonusGameLayer::buyRollWithGems() {
    // Checked again, as this also runs from the dialog's OK, some time after the button press.
    if (rolling_ || taken_) return;
    User* user = Game::sharedGame()->getUser();
    if (user && user->getGems() >= kGemsPerRoll) {
        user->consumeGems(kGemsPerRoll);
        Game::sharedGame()->refreshUserLabel();
        if (continueDialog_) continueDialog_->shutOff();
        gem_->setVisible(false);
        advert_->setVisible(false);
        risk_->setVisible(true);
        setupRisk();
        return;
    }
    // Too few gems: the shop opens and no roll starts, so the player has to ask again after
    // buying. The shop is built once and reused.
    if (!buyLayer_) buyLayer_ = BuyLayer::make();
    if (!buyLayer_) {
        engine::log("BonusGameLayer::buyRollWithGems the shop could not be built");
        return;
    }
    if (!buyLayer_->getLayer()->getParent()) addChild(buyLayer_->getLayer(), kDialogDrawOrder);
    buyLayer_->showBuyGemsLayer();
}

void BonusGameLayer::actionWatchAD(engine::Ref*) {
    if (rolling_ || taken_) return;
    RewardAD* adverts = RewardAD::sharedRewardAD();
    ButtonCallback* refuse =
        ButtonCallback::createUnretained([] { RewardAD::sharedRewardAD()->cleanWatchADTipsLayer(); });
    ButtonCallback* watch = ButtonCallback::createUnretained([this] {
        RewardAD::sharedRewardAD()->bonusGameWatchAD(this);
        RewardAD::sharedRewardAD()->cleanWatchADTipsLayer();
    });
    WatchADTipsLayer* offer = adverts->buildWatchADTipsLayer(RewardADBonusGame, refuse, watch);
    if (!offer) {
        engine::log("BonusGameLayer::actionWatchAD no advert offer");
        return;
    }
    offer->setName("bonusAdvertOffer");
    addChild(offer, kDialogDrawOrder);
}

// A gem roll starts at once, but this only gives the roll button back, so an earlier result can
// still be taken instead. tries_ is not raised. An advert not completed, or a round that has moved
// on, changes nothing.
void BonusGameLayer::bonusGameWatchADCallback(bool completed) {
    if (!completed || left_ || taken_ || rolling_) return;
    gem_->setVisible(false);
    advert_->setVisible(false);
    risk_->setVisible(true);
    risk_->setEnabled(true);
}

// ---- Taking and leaving -----------------------------------------------------------------

void BonusGameLayer::actionTake(engine::Ref*) {
    if (rolling_ || taken_ || !take_->isEnabled()) return;
    // Set first, so that no later press or advert result can start another roll or pay twice.
    taken_ = true;
    engine::AudioEngine::shared().playEffect("button.wav");
    const int prize = getPrize();
    for (engine::MenuItem* item : {risk_, gem_, advert_, take_}) item->setEnabled(false);
    // Paid here, not on the dialog's OK, which only leaves.
    if (User* user = Game::sharedGame()->getUser()) user->earnCoins(prize);
    Game::sharedGame()->refreshUserLabel();
    if (!winDialog_) {
        engine::log("BonusGameLayer::actionTake no win dialog; leaving");
        leave();
        return;
    }
    char text[64];
    // The fixed words need 20 characters and a 32-bit int at most 11, so the text fits in 64.
    std::snprintf(text, sizeof text, "You have won %d coins!", prize);
    winDialog_->setTips(text);
    addChild(winDialog_.get(), kDialogDrawOrder);
    engine::AudioEngine::shared().playEffect("congrats_voice.wav");
}

// Reached from the win dialog's OK, or straight from actionTake when there is no dialog. left_
// lets the scene be popped only once; a second pop would take away the screen beneath.
void BonusGameLayer::leave() {
    if (left_) return;
    left_ = true;
    unschedule(kStepKey);
    if (continueDialog_) continueDialog_->setAllCallbackNULL();
    if (winDialog_) winDialog_->setAllCallbackNULL();
    engine::Director::shared().popScene();
}

// ---- Music ------------------------------------------------------------------------------

void BonusGameLayer::onEnter() {
    engine::AudioEngine::shared().playBackgroundMusic("bonus_bgm.mp3", true);
}

void BonusGameLayer::onExit() {
    engine::AudioEngine::shared().stopBackgroundMusic();
}
