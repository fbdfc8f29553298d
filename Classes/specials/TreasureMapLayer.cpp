/*
 * Runs the chest-picking game that follows a completed map: touches open chests, their multipliers
 * are summed, and sum times bet is the prize. When the picks are used up the remaining chests are
 * revealed and an advert may be offered to double the prize. All ways out of that meet in
 * showPrize, which pays once and shows the win dialog. actionLeave then pops the scene and tells
 * the machine that the map is over. The multipliers must be set before the screen is built,
 * because the labels are made from them.
 */
#include "Classes/specials/TreasureMapLayer.h"

#include <cstdio>
#include <string>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/slot/Slot.h"
#include "Classes/slot/Symbol.h"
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
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

// The play area is this wide and starts at the full-screen offset; the side panels cover what lies
// outside it.
constexpr float kPlayWidth = 1136;
constexpr float kChestScale = 0.6f;
constexpr float kChestGap = 180;
constexpr float kTopRowY = 355;
constexpr float kBottomRowY = 195;
const engine::Color3B kPicked(255, 255, 0);
const engine::Color3B kMissed(255, 0, 0);
constexpr const char* kFont = "Helvetica-Bold";

// Text beyond 95 characters is cut off, so patterns must stay short.
std::string format(const char* pattern, int value) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

// Returns nullptr when the machine is missing or lists too few multipliers; PuzzleGame then ends
// the map without the game.
engine::Scene* TreasureMapLayer::scene(Slot* slot) {
    TreasureMapLayer* layer = make(slot);
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

TreasureMapLayer* TreasureMapLayer::make(Slot* slot) {
    auto* layer = new TreasureMapLayer();
    if (!layer->initWithSlot(slot)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

TreasureMapLayer::~TreasureMapLayer() {
    // The dialog's callback holds a plain pointer to this layer, and the dialog can outlive it if
    // something else still refers to it.
    if (winDialog_) winDialog_->setAllCallbackNULL();
}

bool TreasureMapLayer::initWithSlot(Slot* slot) {
    if (!slot) {
        engine::log("TreasureMapLayer::initWithSlot no machine");
        return false;
    }
    slot_ = slot;
    // The bet is read once here, so the prize is worked out with the same bet throughout the game.
    bet_ = static_cast<int>(slot->getbetPerLine());
    if (!setChests()) return false;
    buildUI();
    setTouchEnabled(true);
    return true;
}

// Copies the machine's list and shuffles the copy, leaving the machine's data as it was. A longer
// list is allowed: all its entries are shuffled and the first kChests of them are used. The length
// check also keeps size() - 1 below from wrapping round on an empty list.
bool TreasureMapLayer::setChests() {
    const engine::Array* data = slot_->getTreasureMapData();
    if (!data || data->count() < kChests) {
        engine::log("TreasureMapLayer::setChests machine %d lists %zu multipliers, nine are needed", slot_->getslotID(),
                    data ? data->count() : size_t{0});
        return false;
    }
    for (const auto& entry : *data) {
        const auto* text = dynamic_cast<const engine::String*>(entry.get());
        // An entry that is not a string becomes "0": its chest shows 0 and adds nothing to the
        // sum.
        multipliers_.push_back(text ? text->getString() : "0");
    }
    // Every chest gets a different entry; a seed replays the same board.
    for (size_t i = multipliers_.size() - 1; i >= 1; --i)
        std::swap(multipliers_[i], multipliers_[engine::Random::next32() % i]);
    return true;
}

void TreasureMapLayer::buildUI() {
    using namespace engine;
    const Size win = Director::shared().getWinSize();
    const float offsetX = static_cast<float>(UtilityTools::getAndroidFullScreenOffX());
    const Vec2 centre(offsetX + kPlayWidth / 2, win.height / 2);

    // The shared sprite frame is preferred, and the machine's own picture is the fallback. If
    // neither loads, the game goes on without a backdrop.
    Sprite* background = SpriteFrameCache::shared().hasSpriteFrame("TreasureMapBg.png")
                             ? Sprite::createWithSpriteFrameName("TreasureMapBg.png")
                             : Sprite::create(slot_->machineFile("TreasureMapBg_1136.jpg"));
    if (background) {
        background->setPosition(centre);
        addChild(background, 0);
    }
    addSidePanels(offsetX);
    if (Sprite* border = Sprite::createFromFrameOrFile("DoubleBorder.png")) {
        border->setPosition(centre);
        addChild(border, 1);
    }

    Label* title = Label::create("You have completed the treasure map!", kFont, 35);
    title->setPosition(centre.x, 565);
    addChild(title, 2);
    // The number stands in the gap at the end of the line, two spaces in.
    const std::string askWords = "Find the treasure! Chests to open:  ";
    Label* ask = Label::create(askWords + "  ", kFont, 35);
    ask->setPosition(centre.x, 505);
    addChild(ask, 2);
    // Left edge of the centred line plus the width of its words gives the start of the gap. The
    // width is measured with a label that is never added to the screen, so a change of font or
    // size must be made in both.
    const float gapX = ask->getPositionX() - ask->getContentSize().width / 2 +
                       Label::create(askWords, kFont, 35)->getContentSize().width;
    picksLabel_ = Label::create("5", kFont, 40);
    picksLabel_->setName("treasurePicksLeft");
    picksLabel_->setColor(kPicked);
    picksLabel_->setPosition(gapX + 4, 507);
    addChild(picksLabel_.get(), 2);

    for (int k = 0; k < kChests; ++k) {
        const bool top = k < 4;
        // Four chests stand above and five below, both rows centred: k = 0 is 1.5 * 180 = 270 left
        // of the centre, k = 4 is 2 * 180 = 360 left of it.
        const float column = top ? static_cast<float>(k) - 1.5f : static_cast<float>(k - 4) - 2.0f;
        Sprite* chest = Symbol::spriteForFrame("BigChestSymbol.png");
        chest->setName("treasureChest" + std::to_string(k));
        chest->setScale(kChestScale);
        chest->setPosition(centre.x + column * kChestGap, top ? kTopRowY : kBottomRowY);
        addChild(chest, 3);
        Label* value = Label::create(multipliers_[static_cast<size_t>(k)], kFont, 75);
        value->setName("treasureValue" + std::to_string(k));
        value->enableShadow(Color4B(0, 0, 0, 200), Vec2(3, -3));
        value->setPosition(chest->getPosition());
        value->setVisible(false);
        addChild(value, 4);
        // Ties the chest to its number for getValueLabel, revealChest and openChest. The number is
        // a sibling and not a child of the chest, so the chest's 0.6 scale does not shrink it.
        chest->setUserObject(value);
        chests_.emplace_back(chest);
        // chests_ keeps all chests for lookup by index, while closed_ lists those a touch may
        // still open and shrinks as they are opened.
        closed_.push_back(chest);
    }
    addFormulaRow(offsetX);
}

void TreasureMapLayer::addSidePanels(float offsetX) {
    using namespace engine;
    // One draw decides both sides, so left and right come from the same set; the second set comes
    // up for 0 to 5, six times in ten.
    const bool second = Random::next32() % 10 < 6;
    Sprite* left = Sprite::create(second ? "androidFS2Left.jpg" : "androidFS1Left.jpg");
    Sprite* right = Sprite::create(second ? "androidFS2Right.jpg" : "androidFS1Right.jpg");
    if (left) {
        // The anchors put the inner edges exactly on the borders of the play area, whatever the
        // width of the pictures.
        left->setAnchorPoint(Vec2(1, 0));
        left->setPosition(offsetX, 0);
        addChild(left, 99);
    }
    if (right) {
        right->setAnchorPoint(Vec2(0, 0));
        right->setPosition(offsetX + kPlayWidth, 0);
        addChild(right, 99);
    }
}

void TreasureMapLayer::addFormulaRow(float offsetX) {
    using namespace engine;
    // sum x bet = prize, each number under its caption.
    struct Part {
        const char* picture;
        float x;
        // Points at the member that will hold the number; null marks a sign such as "x" that has
        // none.
        RefPtr<Label>* number;
    };
    const Part parts[] = {{"WinWord.png", 330, &sumLabel_},
                          {"XWord.png", 450, nullptr},
                          {"BetWord.png", 570, &betLabel_},
                          {"EqualWord.png", 690, nullptr},
                          {"TotalWord.png", 830, &prizeLabel_}};
    // Runs parallel to parts by index, so an entry added to one needs its counterpart in the
    // other.
    const char* names[] = {"treasureSum", "", "treasureBet", "", "treasurePrize"};
    for (size_t i = 0; i < std::size(parts); ++i) {
        const Part& part = parts[i];
        Sprite* picture = Sprite::createFromFrameOrFile(part.picture);
        if (picture) {
            // The words stand above the backdrop's floor line (at 90), the numbers below it.
            picture->setPosition(offsetX + part.x, part.number ? 110 : 62);
            if (part.number) picture->setScale(0.7f);
            addChild(picture, 2);
        }
        if (!part.number) continue;
        *part.number = Label::create("0", kFont, 40);
        (*part.number)->setName(names[i]);
        (*part.number)->setColor(kPicked);
        (*part.number)->setPosition(offsetX + part.x, 55);
        addChild(part.number->get(), 2);
    }
    // The bet stays the same for the whole game, so it is written here and updateNumbers leaves it
    // out.
    betLabel_->setString(std::to_string(bet_));
}

void TreasureMapLayer::onEnter() {
    using namespace engine;
    // Starts fully white and fades, taking over from the white flash under which the board opened
    // this scene.
    LayerColor* flash = LayerColor::create(Color4B(255, 255, 255, 255));
    flash->setName("treasureFlash");
    addChild(flash, 5);
    flash->runAction(Sequence::create({FadeOut::create(0.5f), RemoveSelf::create()}));
}

engine::Sprite* TreasureMapLayer::getChest(int index) const {
    return index >= 0 && index < static_cast<int>(chests_.size()) ? chests_[static_cast<size_t>(index)].get() : nullptr;
}

engine::Label* TreasureMapLayer::getValueLabel(int index) const {
    engine::Sprite* chest = getChest(index);
    return chest ? static_cast<engine::Label*>(chest->getUserObject()) : nullptr;
}

void TreasureMapLayer::onTouchEnded(engine::Touch& touch) {
    // The chests are direct children of this layer, so their bounding boxes are in the same space
    // as the converted point.
    const engine::Vec2 point = convertToNodeSpace(touch.location);
    for (engine::Sprite* chest : closed_) {
        if (chest->getBoundingBox().containsPoint(point)) {
            openChest(chest);
            // openChest removes the chest from closed_, or empties the list, so the loop must not
            // go on after it.
            return;
        }
    }
}

// Serves both picked and missed chests, so the number's colour is left to the caller.
void TreasureMapLayer::revealChest(engine::Sprite* chest) {
    using namespace engine;
    auto* value = static_cast<Label*>(chest->getUserObject());
    value->setVisible(true);
    value->setOpacity(0);
    value->runAction(FadeIn::create(0.5f));
    (void)chest->setSpriteFrame("ChestOpenCoins.png");
    AudioEngine::shared().playEffect("double_win.wav");
}

// With a bet of 10, opening 3 gives sum 3 and prize 30; opening 5 next gives sum 8 and prize 80.
// The prize is recalculated from the whole sum each time and not added up.
void TreasureMapLayer::openChest(engine::Sprite* chest) {
    --picksLeft_;
    revealChest(chest);
    auto* value = static_cast<engine::Label*>(chest->getUserObject());
    sum_ += engine::textToInt(value->getString());
    prize_ = bet_ * sum_;
    value->setColor(kPicked);
    // Must come before revealTheRest, or the last picked chest would turn red and be revealed a
    // second time.
    std::erase(closed_, chest);
    updateNumbers();
    if (picksLeft_ == 0) revealTheRest();
}

void TreasureMapLayer::updateNumbers() {
    picksLabel_->setString(std::to_string(picksLeft_));
    sumLabel_->setString(std::to_string(sum_));
    prizeLabel_->setString(std::to_string(prize_));
}

// The missed chests open together after 1.5 s and have faded in by 2.0 s, which leaves half a
// second to read them before the offer or prize at 2.5 s. The delayed steps hold a reference to
// the layer, which in turn keeps the chests.
void TreasureMapLayer::revealTheRest() {
    using namespace engine;
    for (Sprite* chest : closed_) {
        static_cast<Label*>(chest->getUserObject())->setColor(kMissed);
        RefPtr<TreasureMapLayer> self(this);
        chest->runAction(
            Sequence::create({DelayTime::create(1.5f), CallFunc::create([self, chest] { self->revealChest(chest); })}));
    }
    // Forgotten: no touch opens anything from now on.
    closed_.clear();
    RefPtr<TreasureMapLayer> self(this);
    runAction(Sequence::create({DelayTime::create(2.5f), CallFunc::create([self] { self->offerAdvertOrPrize(); })}));
}

void TreasureMapLayer::offerAdvertOrPrize() {
    RewardAD* adverts = RewardAD::sharedRewardAD();
    if (!adverts->isADLoaded()) {
        showPrize();
        return;
    }
    // The callbacks hold the layer by plain pointer; the offer becomes a child of the layer below.
    // With no advert loaded or no offer built, the prize is paid directly.
    WatchADTipsLayer* offer =
        adverts->buildWatchADTipsLayer(RewardADPuzzleGame, ButtonCallback::createUnretained([this] { noWatch(); }),
                                       ButtonCallback::createUnretained([this] { watchAd(); }));
    if (!offer) {
        showPrize();
        return;
    }
    offer->setPrizeText("Your prize: " + std::to_string(prize_) + (prize_ == 1 ? " coin" : " coins"));
    addChild(offer, kOfferDrawOrder);
}

void TreasureMapLayer::noWatch() {
    showPrize();
    RewardAD::sharedRewardAD()->cleanWatchADTipsLayer();
}

void TreasureMapLayer::watchAd() {
    RewardAD::sharedRewardAD()->puzzleGameWatchAD(this);
    RewardAD::sharedRewardAD()->cleanWatchADTipsLayer();
}

// Doubling must come before showPrize, which reads prize_ for both the text and the payment: 80
// becomes 160. A report of an advert not completed still pays the plain prize. One that comes
// after the payment is dropped, so the number on screen keeps matching the coins paid.
void TreasureMapLayer::watchADCallback(bool completed) {
    if (prizeShown_) return;
    if (completed) {
        prize_ *= 2;
        updateNumbers();
    }
    showPrize();
}

void TreasureMapLayer::showPrize() {
    // One prize per game, whatever reports arrive.
    if (prizeShown_) return;
    // Set before anything else happens, so a further call from noWatch or watchADCallback cannot
    // pay again.
    prizeShown_ = true;
    winDialog_ = TipsLayer::make(TipsNone, TipsOK, TipsNone);
    if (winDialog_) {
        winDialog_->setName("treasureWin");
        winDialog_->setTitle("Congratulations!");
        winDialog_->setTips(format("You have won %d coins!", prize_));
        winDialog_->setCBtCallback(ButtonCallback::createUnretained([this] { actionLeave(); }));
        addChild(winDialog_.get(), kDialogDrawOrder);
    }
    // The coins are paid as the dialog opens and not when OK is pressed; OK just leaves the game.
    if (User* user = Game::sharedGame()->getUser()) user->earnCoins(prize_);
    Game::sharedGame()->refreshUserLabel();
    engine::AudioEngine::shared().playEffect("win_voice.wav");
    if (!winDialog_) {
        engine::log("TreasureMapLayer::showPrize no win dialog; leaving with the prize paid");
        // Without a dialog there is no OK button to leave by, so the game has to close itself.
        actionLeave();
    }
}

void TreasureMapLayer::actionLeave() {
    // The callbacks go first, so another press of OK cannot pop a second scene.
    if (winDialog_) winDialog_->setAllCallbackNULL();
    engine::Director::shared().popScene();
    if (slot_) slot_->changeState2(SlotTreasureMapOver);
    // Clearing the pointer means the machine is told just once that the map is over.
    slot_ = nullptr;
}
