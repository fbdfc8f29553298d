/*
 * Shows the daily tournament board: the player's own standing, the prize pool with a countdown,
 * and a scrolling list of ranked rows. The layer is built without results; refreshWithData later
 * parses the server's property list into members, reloads the table and starts the clock. The
 * table then pulls its rows through the delegate methods, which read cellNum_ and rankingList_, so
 * both must be current before a reload. The countdown timer runs while the board is on screen and
 * stops when it leaves. replay_ separates the board after a run from the lobby's: it decides what
 * OK does and where a new name leads.
 */
#include "Classes/tournament/RankingLayer.h"

#include <cmath>
#include <cstdio>

#include "Classes/core/Game.h"
#include "Classes/core/ZephConfig.h"
#include "Classes/slot/Slot.h"
#include "Classes/tournament/AskUserNameLayer.h"
#include "Classes/tournament/MatchModeHelpLayer.h"
#include "Classes/ui/DialogMenu.h"
#include "Classes/ui/DialogTableView.h"
#include "Classes/ui/TipsLayer.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/Director.h"
#include "engine/scene/TextureCache.h"

namespace {

constexpr const char* kValueFont = "Helvetica-Bold";
// One key for the one timer: refreshWithData and onEnter start it, tick and onExit stop it.
constexpr const char* kCountdownKey = "rankingCountdown";
const engine::Vec2 kShadow{3, -3};
constexpr engine::Color3B kBrown{96, 57, 19};
constexpr engine::Color3B kGreen{172, 245, 0};
constexpr engine::Color3B kCaption{255, 214, 90};

// Tags of a row's parts, so a reused row is found and refilled.
enum RowTag { kRowContent = 1, kRowBadge, kRowRank, kRowName, kRowScore, kRowBonus };

// Writes an amount without decimals or separators: 2500000000.0 becomes "2500000000". Amounts
// travel as double because they can exceed the range of an int.
std::string coins(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.0lf", value);
    return text;
}

void playButton() {
    engine::AudioEngine::shared().playEffect("button.wav");
}

}  // namespace

RankingLayer::RankingLayer(bool replay) : NoTouchLayer({0, 0, 0, 200}), replay_(replay) {}

// The lobby's board: its OK button simply closes it.
RankingLayer* RankingLayer::create4Home() {
    auto* layer = new RankingLayer(false);
    if (!layer->buildUI()) {
        layer->release();
        return nullptr;
    }
    return engine::autoreleased(layer);
}

// The board after a run: its OK button asks whether to replay and then drives the open machine.
RankingLayer* RankingLayer::create4Replay() {
    auto* layer = new RankingLayer(true);
    if (!layer->buildUI()) {
        layer->release();
        return nullptr;
    }
    return engine::autoreleased(layer);
}

// ==== Building ===============================================================================

bool RankingLayer::buildUI() {
    background_ = engine::Sprite::create("LeaderBoardBg.jpg");
    // The background may be supplied as either file type; the board fails only when neither loads.
    if (!background_) background_ = engine::Sprite::create("LeaderBoardBg.png");
    // Loaded to be measured and to prove the picture exists; it is never attached. Each row
    // creates its own bar in tableCellAtIndex, which relies on this check.
    engine::Sprite* bar = engine::Sprite::create("RankCellBar.png");
    if (!background_ || !bar) {
        engine::log("RankingLayer::buildUI the board's pictures are missing");
        return false;
    }
    const engine::Size win = engine::Director::shared().getWinSize();
    background_->setName("rankingBackground");
    background_->setPosition(win.width / 2, win.height / 2);
    addChild(background_);
    const float w = background_->getContentSize().width, h = background_->getContentSize().height;

    // The board's title and the player's standing down the left, the pool and the
    // clock along the top.
    engine::Label* title =
        engine::Label::create("DAILY\nTOURNAMENT", kValueFont, 36, {}, engine::TextHAlignment::Center);
    title->setName("rankingTitle");
    title->setColor({255, 232, 120});
    title->enableShadow({60, 20, 0, 255}, {3, -3});
    title->setPosition(0.185f * w, 0.885f * h);
    background_->addChild(title);
    addCaption("BEST SCORE", {0.185f * w, 0.735f * h});
    bestScoreLabel_ = addValueLabel("rankingBestScore", 45, {0.185f * w, 0.665f * h});
    addCaption("RANK", {0.185f * w, 0.58f * h});
    rankLabel_ = addValueLabel("rankingRank", 45, {0.185f * w, 0.51f * h});
    addCaption("PRIZE", {0.185f * w, 0.425f * h});
    prizeLabel_ = addValueLabel("rankingPrize", 45, {0.185f * w, 0.355f * h});
    // This caption is kept in a member because showName hides it together with the name; the other
    // captions stay visible.
    nameCaption_ = addCaption("YOUR NAME", {0.185f * w, 0.285f * h});
    nameCaption_->setName("rankingNameCaption");
    nameLabel_ = addValueLabel("rankingName", 34, {0.185f * w, 0.225f * h});
    addCaption("PRIZE POOL", {0.50f * w, 0.935f * h});
    poolLabel_ = addValueLabel("rankingPool", 34, {0.50f * w, 0.875f * h});
    addCaption("ENDS IN", {0.84f * w, 0.935f * h});
    countdownLabel_ = addValueLabel("rankingCountdown", 34, {0.84f * w, 0.875f * h});
    countdownLabel_->setString(formatCountdown(0));

    engine::Label* hint = engine::Label::create("Play more to win a big prize!", kValueFont, 30, {600, 44},
                                                engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    hint->setName("rankingHint");
    hint->setColor(kCaption);
    hint->setPosition(0.6715f * w, 0.79f * h);
    background_->addChild(hint);

    struct Button {
        const char* image;
        const char* name;
        void (RankingLayer::*action)(engine::Ref*);
        engine::Vec2 at;
    };
    // Each entry ties a picture, a node name, a handler and a position together, so another button
    // needs just one more entry.
    for (const Button& b :
         {Button{"HelpButton@2x.png", "rankingHelp", &RankingLayer::actionHelp, {0.93f * w, 0.09f * h}},
          Button{"NewName.png", "rankingNewName", &RankingLayer::actionNewName, {0.17f * w, 0.09f * h}},
          Button{"OK.png", "rankingOK", &RankingLayer::actionOK, {0.67f * w, 0.09f * h}}}) {
        DialogMenu* menu = UtilityTools::createDialogButton(b.image, this, b.action);
        if (!menu) return false;
        menu->getChildren().front()->setName(b.name);
        menu->setPosition(b.at);
        background_->addChild(menu);
    }

    // Rows are the bar's picture scaled to the table's width.
    const engine::Size tableSize(0.599f * w, 0.54f * h);
    // A bar of 1200 x 80 in a table 600 wide gives a scale of 0.5 and cells of 600 x 40. Both
    // values must be set before the reload below, which asks this layer for the cell size.
    rowScale_ = tableSize.width / bar->getContentSize().width;
    cellSize_ = engine::Size(tableSize.width, bar->getContentSize().height * rowScale_);
    table_ = DialogTableView::create(this, tableSize);
    table_->setName("rankingTable");
    table_->setDirection(engine::ScrollDirection::Vertical);
    table_->setVerticalFillOrder(engine::VerticalFillOrder::TopDown);
    table_->setTableDelegate(this);
    // The position is the table's lower left corner. Its top edge lies at 0.745 of the height,
    // just under the hint, and its bottom edge at 0.205, above the buttons.
    table_->setPosition(0.372f * w, h - 0.255f * h - tableSize.height);
    background_->addChild(table_);
    table_->reloadData();
    // An empty board says why it is empty.
    emptyNote_ = engine::Label::create("No scores yet today.\nPlay Lucky Mode to be the first!", kValueFont, 30,
                                       {tableSize.width, 0}, engine::TextHAlignment::Center);
    emptyNote_->setName("rankingEmpty");
    emptyNote_->setColor(kCaption);
    emptyNote_->enableShadow({40, 12, 60, 255}, {2, -2});
    emptyNote_->setPosition(table_->getPositionX() + tableSize.width / 2,
                            table_->getPositionY() + tableSize.height / 2);
    background_->addChild(emptyNote_, 1);

    // Made now and not when OK is pressed, so a question that cannot be built makes the whole
    // board fail instead of leaving actionOK with a null pointer.
    question_ = TipsLayer::make(TipsCancel, TipsNone, TipsOK);
    if (!question_) return false;
    question_->setTitle("Lucky Mode");
    // Comes last because it writes to the value labels and the empty note, which must all exist by
    // then.
    showValues();
    return true;
}

// The label hangs on background_, so the background has to be created first. The "0" stands until
// showValues or showName replaces it.
ShadowLabelTTF* RankingLayer::addValueLabel(const char* name, float size, const engine::Vec2& at) {
    ShadowLabelTTF* label =
        ShadowLabelTTF::create("0", kValueFont, size, engine::Color3B::white(), kShadow, engine::Color3B::black());
    label->setName(name);
    label->setPosition(at);
    background_->addChild(label);
    return label;
}

engine::Label* RankingLayer::addCaption(const std::string& text, const engine::Vec2& at) {
    engine::Label* caption = engine::Label::create(text, kValueFont, 22);
    caption->setColor(kCaption);
    caption->setPosition(at);
    background_->addChild(caption);
    return caption;
}

engine::TableView* RankingLayer::getTable() const {
    return table_;
}

// ==== Data ===================================================================================

void RankingLayer::refreshWithData(const std::string& text) {
    // Text that does not parse gives a null root, and the tests below carry that down level by
    // level: figures become 0, the list null and the row count 0. A previous answer is therefore
    // wiped and not left standing.
    engine::Dictionary* root = engine::plist::readDictionaryFromText(text);
    if (!root) engine::log("RankingLayer::refreshWithData the answer is no property list; the board stays empty");
    setRankDict(root);
    const engine::Dictionary* rank = root ? root->dictionaryForKey("RankData") : nullptr;
    const engine::Dictionary* user = rank ? rank->dictionaryForKey("UserData") : nullptr;
    bestScore_ = user ? user->valueForKey("UserTodayBestScore")->doubleValue() : 0;
    bonus_ = user ? user->valueForKey("UserBonus")->doubleValue() : 0;
    rank_ = user ? user->valueForKey("UserRanking")->intValue() : 0;
    remain_ = rank ? rank->valueForKey("RemainTime")->intValue() : 0;
    prizePool_ = rank ? rank->valueForKey("PrizePool")->doubleValue() : 0;
    // The list is read again whenever a row scrolls into view, long after this call has returned,
    // so it must stay alive as long as the table does.
    rankingList_ = rank ? rank->arrayForKey("RankingList") : nullptr;
    setCellNum(rankingList_ ? static_cast<int>(rankingList_->count()) : 0);

    // The row count and the list have both been replaced above; reloading earlier would pair the
    // old count with the new list.
    table_->reloadData();
    showValues();
    // Records that an answer has arrived. If the board is not on screen yet, no timer starts here,
    // and onEnter starts it instead.
    counting_ = true;
    if (isRunning()) schedule([this](float) { tick(); }, kCountdownKey, 1.0f);
}

void RankingLayer::showValues() {
    // Shown both before the first answer and after an answer without rows.
    emptyNote_->setVisible(cellNum_ == 0);
    bestScoreLabel_->setString(coins(bestScore_));
    prizeLabel_->setString(coins(bonus_));
    poolLabel_->setString(coins(prizePool_));
    // A player with no run today has no place on the board yet; rank 0 would read as a place.
    rankLabel_->setString(rank_ > 0 ? std::to_string(rank_) : kNotRanked);
    // The wording for an unranked player is drawn at 0.62 of the size used for a number. The scale
    // is set both ways because a later refresh may turn one into the other.
    rankLabel_->setScale(rank_ > 0 ? 1.0f : 0.62f);
    countdownLabel_->setString(formatCountdown(remain_));
    showName();
}

void RankingLayer::showName() {
    // No stored name and an empty one are treated alike: the label and its caption both disappear.
    const engine::String* stored = ZephConfig::sharedConfig()->getUserName();
    const std::string name = stored ? stored->getString() : std::string();
    nameLabel_->setString(name);
    nameLabel_->setVisible(!name.empty());
    nameCaption_->setVisible(!name.empty());
}

// 3725 seconds become "01:02:05". Hours are not wrapped into days, so 90000 gives "25:00:00", and
// a negative value counts as 0.
std::string RankingLayer::formatCountdown(long seconds) {
    if (seconds < 0) seconds = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

void RankingLayer::tick() {
    // The tick that takes the value from 1 to 0 still draws "00:00:00" and then stops the timer.
    if (remain_ > 0) --remain_;
    countdownLabel_->setString(formatCountdown(remain_));
    if (remain_ == 0) unschedule(kCountdownKey);
}

void RankingLayer::onEnter() {
    // Read again on entering, so a name stored since the board was built shows up.
    showName();
    // The first rows in view.
    const float rows = static_cast<float>(cellNum_);
    // The content is measured from its bottom, so the offset is minus the height that does not
    // fit. With 20 rows of 50 in a view of 300 it is -(20 - 6) * 50 = -700, which brings row 0 to
    // the top. With 3 rows it is +150, which lifts the short list to the top edge.
    table_->setContentOffset({0, -(rows - table_->getViewSize().height / cellSize_.height) * cellSize_.height});
    // Starts the clock when the answer came before the board was shown, or resumes it after an
    // absence; a countdown that has reached 0 is left alone.
    if (counting_ && remain_ > 0) schedule([this](float) { tick(); }, kCountdownKey, 1.0f);
}

void RankingLayer::onExit() {
    // remain_ keeps its value while the timer is stopped, and onEnter goes on from there.
    unschedule(kCountdownKey);
}

bool RankingLayer::closeByBackKey() {
    actionOK(nullptr);
    return true;
}

void RankingLayer::releaseObject() {
    // The question's callbacks hold this layer as a plain pointer. Clearing them keeps a question
    // that outlives the board from calling into it. question_ is still null if buildUI failed
    // early.
    if (question_) question_->setAllCallbackNULL();
}

// ==== Table ==================================================================================

engine::Size RankingLayer::cellSizeForTable(engine::TableView*) {
    return cellSize_;
}

long RankingLayer::numberOfCellsInTableView(engine::TableView*) {
    return cellNum_;
}

// The row is counted from 0, so row 0 gets "rank1.png" and row 3 is the first with the shared
// badge. The choice follows the position in the list, not the "Ranking" value.
std::string RankingLayer::badgeForRow(long row) {
    switch (row) {
        case 0:
            return "rank1.png";
        case 1:
            return "rank2.png";
        case 2:
            return "rank3.png";
        default:
            return "rankN.png";
    }
}

engine::TableViewCell* RankingLayer::tableCellAtIndex(engine::TableView* table, long index) {
    // Gives a cell that has scrolled out of view, or null when none is free. A new cell gets its
    // parts once below; a reused one goes straight to fillCell.
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) {
        cell = engine::TableViewCell::create();
        // The row is laid out at the bar's own size and scaled as a whole.
        engine::Node* content = engine::Node::create();
        content->setTag(kRowContent);
        // Positions and font sizes inside the row stay in the bar's own units; this one scale fits
        // them to the table.
        content->setScale(rowScale_);
        cell->addChild(content);
        engine::Sprite* bar = engine::Sprite::create("RankCellBar.png");
        const engine::Size size = bar->getContentSize();
        // With the anchor in the corner, the bar starts at the content's origin, and the fractions
        // of its size used below land on the picture.
        bar->setAnchorPoint({0, 0});
        content->addChild(bar);
        const float mid = size.height / 2;
        engine::Sprite* badge = engine::Sprite::create("rankN.png");
        badge->setTag(kRowBadge);
        badge->setName("rankBadge");
        badge->setPosition(0.045f * size.width, mid);
        content->addChild(badge);
        ShadowLabelTTF* number =
            ShadowLabelTTF::create("", kValueFont, 30, engine::Color3B::white(), kShadow, engine::Color3B::black());
        number->setTag(kRowRank);
        number->setName("rankNumber");
        // Same spot as the badge, and added after it, so the number is drawn on top.
        number->setPosition(0.045f * size.width, mid);
        content->addChild(number);
        struct Column {
            int tag;
            const char* name;
            float width, x;
            engine::Color3B color;
        };
        // Each x is the centre of its column as a fraction of the bar's width. The text is centred
        // in a fixed box, so names and scores of different lengths stay in line.
        for (const Column& c :
             {Column{kRowName, "rankName", 390, 0.255f, kBrown}, Column{kRowScore, "rankScore", 300, 0.555f, kBrown},
              Column{kRowBonus, "rankBonus", 300, 0.874f, kGreen}}) {
            engine::Label* label = engine::Label::create(
                "", kValueFont, 30, {c.width, 44}, engine::TextHAlignment::Center, engine::TextVAlignment::Center);
            label->setTag(c.tag);
            label->setName(c.name);
            label->setColor(c.color);
            label->setPosition(c.x * size.width, mid);
            // The bright green prize reads on the row's light bar only with a dark rim.
            if (c.tag == kRowBonus) label->enableOutline({30, 70, 0, 255}, 2);
            content->addChild(label);
        }
    }
    fillCell(cell, index);
    return cell;
}

// Rewrites each part that differs between rows, since a reused cell still shows the row it held
// before; without data the texts are blanked. The casts rely on tableCellAtIndex giving each tag
// to a node of the matching type, so the two must be changed together.
void RankingLayer::fillCell(engine::TableViewCell* cell, long index) {
    engine::Node* content = cell->getChildByTag(kRowContent);
    const engine::Dictionary* row = rankingList_ ? rankingList_->dictionaryAt(static_cast<size_t>(index)) : nullptr;
    if (!content) return;
    // If the picture cannot be loaded, the badge keeps the one it has.
    if (engine::Texture* badge = engine::TextureCache::shared().addImage(badgeForRow(index)))
        static_cast<engine::Sprite*>(content->getChildByTag(kRowBadge))->setTexture(badge);
    // The first three badges carry their own figures; later rows show the rank on theirs.
    auto* rank = static_cast<ShadowLabelTTF*>(content->getChildByTag(kRowRank));
    rank->setString(row ? std::to_string(row->valueForKey("Ranking")->intValue()) : std::string());
    // Goes by position, as badgeForRow does: index 3, the fourth row, is the first to show its
    // number.
    rank->setVisible(index >= 3);
    static_cast<engine::Label*>(content->getChildByTag(kRowName))
        ->setString(row ? row->valueForKey("name")->getString() : "");
    static_cast<engine::Label*>(content->getChildByTag(kRowScore))
        ->setString(row ? coins(row->valueForKey("score")->doubleValue()) : "");
    static_cast<engine::Label*>(content->getChildByTag(kRowBonus))
        ->setString(row ? coins(row->valueForKey("Bonus")->doubleValue()) : "");
}

// ==== Buttons ================================================================================

void RankingLayer::actionHelp(engine::Ref*) {
    // The help is a child of the board and disappears with it; if it cannot be built, the button
    // merely clicks.
    if (MatchModeHelpLayer* help = MatchModeHelpLayer::create()) addChild(help, kHelpDrawOrder);
    playButton();
}

void RankingLayer::actionNewName(engine::Ref*) {
    // Fetched before the board is removed, because the name entry takes the board's place on the
    // same parent.
    engine::Node* parent = getParent();
    if (!parent) return;
    engine::RefPtr<RankingLayer> keep(this);
    // The second argument says whether the lobby's board is asking. From there the entry leads to
    // waiting mode 3, and from the board after a run to mode 4.
    if (AskUserNameLayer* ask = AskUserNameLayer::create(true, !replay_)) parent->addChild(ask, kNameEntryDrawOrder);
    removeFromParent(true);
    playButton();
}

void RankingLayer::actionOK(engine::Ref*) {
    playButton();
    if (!replay_) {
        // Removal may drop the last reference to the board while its own handler is still running.
        engine::RefPtr<RankingLayer> keep(this);
        removeFromParent(true);
        return;
    }
    question_->setTips("Do you want to replay?");
    // The question belongs to the board, so its buttons hold the board without a cycle.
    question_->setRBtCallback(ButtonCallback::createUnretained([this] { replayAnswered(true); }));
    question_->setLBtCallback(ButtonCallback::createUnretained([this] { replayAnswered(false); }));
    // OK can be pressed while the question is already up; it is taken off first because a node can
    // have just one parent.
    if (question_->getParent()) question_->removeFromParent(true);
    addChild(question_.get(), kQuestionDrawOrder);
}

void RankingLayer::replayAnswered(bool replay) {
    // The running callback belongs to question_, which belongs to the board; holding the board
    // keeps both alive after it has left its parent.
    engine::RefPtr<RankingLayer> keep(this);
    question_->shutOff();
    // The board goes before the machine is told anything, so the machine restarts or exits without
    // the board on top.
    removeFromParent(true);
    // The cast gives null both when no machine is open and when the current one is of another
    // type; the board is closed in either case.
    auto* slot = dynamic_cast<Slot*>(Game::sharedGame()->getCurSlot());
    if (!slot) {
        engine::log("RankingLayer::replayAnswered no machine is open");
        return;
    }
    if (replay) {
        slot->matchModeReplay();
    } else {
        // Declining the replay leaves the machine altogether; it does not return to normal play.
        slot->slotExit();
    }
}
