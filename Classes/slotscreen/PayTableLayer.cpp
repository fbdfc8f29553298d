/*
 * Shows a machine's help as one layer with a frame, three buttons and four page nodes, one page at
 * a time. buildUI makes the fixed parts and the empty page nodes, then loadViewByIndex puts a page
 * on the layer and has the matching loadView method fill it from the machine. prev and next share
 * index_ and maxIndex_: they move the index, switch the buttons at the ends and load the page,
 * whether a button or an arrow key called them. The pay and payline pages read slot_ while they
 * are built, so the machine has to be set before a page is loaded.
 */
#include "Classes/slotscreen/PayTableLayer.h"

#include "Classes/slot/Slot.h"
#include "Classes/slot/Symbol.h"
#include "Classes/ui/DialogKeys.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

using namespace engine;

// Keys of a symbol's pays, longest run first, so a run of n symbols stands at index 5 - n: 5 finds
// "5inaR" at 0 and 2 finds "2inaR" at 3. payText depends on this order.
constexpr const char* kKinds[4] = {"5inaR", "4inaR", "3inaR", "2inaR"};
constexpr float kButtonY = 82;
constexpr float kPayFontSize = 24;   // the pays, read at a glance beside each symbol
constexpr float kRuleFontSize = 22;  // the special symbols' rules
constexpr float kIndent = 26;        // a rule's second line stands under its words, not its bullet
const Color3B kPayColour(255, 255, 255);
const Color3B kCountColour(255, 255, 0);

void playButton() {
    AudioEngine::shared().playEffect("button.wav");
}

// Both page buttons carry the same item tag, so a button is told from the other by the tag of its
// menu or by its name. The menu holds the position; the item stays at the menu's origin.
Menu* oneItem(MenuItem* item, int menuTag, const char* name) {
    item->setTag(PayTableLayer::kButtonTag);
    item->setName(name);
    Menu* menu = Menu::create({item});
    menu->setTag(menuTag);
    return menu;
}

}  // namespace

// A colour layer's colour tints its children: the layer itself is white and draws its
// opaque black in draw(), so the pages keep their own colours.
PayTableLayer::PayTableLayer() : LayerColor(Color4B(255, 255, 255, 255), Size(kWidth, kHeight)) {}

// The caller's state is const and shared with other nodes, so the colour is changed in a copy; the
// rest of what the parent passed down still applies to the fill.
void PayTableLayer::draw(Renderer& renderer, const DrawState& state) {
    DrawState black = state;
    black.color = {0, 0, 0};
    LayerColor::draw(renderer, black);
}

// A scene comes back even when the layer could not be built; it is then empty, so a caller can
// push the result without testing it for null.
Scene* PayTableLayer::scene(Slot* slot) {
    Scene* scene = Scene::create();
    if (PayTableLayer* layer = create(slot)) scene->addChild(layer);
    return scene;
}

// The layer is handed to autorelease before buildUI runs, so the early return on failure needs no
// delete of its own.
PayTableLayer* PayTableLayer::create(Slot* slot) {
    auto* layer = new PayTableLayer();
    layer->autorelease();
    if (!layer->buildUI(slot)) return nullptr;
    return layer;
}

// Changes the machine but not the page on the screen, which keeps what it was built from until
// loadViewByIndex runs again.
void PayTableLayer::setCurSlot(Slot* slot) {
    slot_ = slot;
}

// Pages are numbered from 1 while the array starts at 0, so page 4 is views_[3]; a number outside
// 1 to 4 gives null.
Node* PayTableLayer::getPaytableView(int index) const {
    return index >= 1 && index <= 4 ? views_[index - 1].get() : nullptr;
}

bool PayTableLayer::buildUI(Slot* slot) {
    if (!slot) {
        log("PayTableLayer::buildUI needs a machine");
        return false;
    }
    setName("payTable");
    slot_ = slot;
    const Size win = Director::shared().getWinSize();
    // Centres the 960-wide panel: on a screen 1136 wide its left edge stands at (1136 - 960) / 2 =
    // 88. Everything added below is placed relative to that edge.
    setPosition((win.width - kWidth) / 2, 0);
    // The frame may be missing, in which case the pages stand on the layer's own black. The button
    // pictures below are required, since the pages could not be turned or left without them.
    if (NineSliceSprite* frame = NineSliceSprite::create("DialogBg.png")) {
        frame->setAnchorPoint({0, 0});
        frame->setContentSize({kWidth, kHeight});
        addChild(frame);
    }
    prev_ = MenuItemImage::create("Prev@2x.png", "PrevGray@2x.png", "PrevGray@2x.png",
                                  [this](MenuItem* sender) { prev(sender); });
    next_ = MenuItemImage::create("Next@2x.png", "NextGray@2x.png", "NextGray@2x.png",
                                  [this](MenuItem* sender) { next(sender); });
    Sprite* back = Sprite::createFromFrameOrFile("BackToGame@2x.png");
    Sprite* backPressed = Sprite::createFromFrameOrFile("BackToGame@2x.png");
    if (!prev_ || !next_ || !back || !backPressed) {
        log("PayTableLayer::buildUI missing button pictures");
        return false;
    }
    // There is no pressed picture for this button: the same one is used twice and the second is
    // darkened to 180 / 255, about 71 percent, to show the press.
    backPressed->setColor(Color3B(180, 180, 180));
    MenuItemImage* backItem =
        MenuItemImage::create(back, backPressed, nullptr, [this](MenuItem* sender) { backToGame(sender); });
    // Buttons go in at order 2 and loadViewByIndex adds the page at 1, above the frame at 0, so a
    // page's contents cannot cover the buttons.
    Menu* prevMenu = oneItem(prev_, kPrevMenuTag, "payTablePrev");
    prevMenu->setPosition(150, kButtonY);
    addChild(prevMenu, 2);
    Menu* backMenu = Menu::create({backItem});
    backItem->setName("payTableBack");
    backMenu->setPosition(kWidth / 2, kButtonY);
    addChild(backMenu, 2);
    Menu* nextMenu = oneItem(next_, kNextMenuTag, "payTableNext");
    nextMenu->setPosition(kWidth - 150, kButtonY);
    addChild(nextMenu, 2);

    // The four nodes are made once and held by views_, so a page taken off the layer survives.
    // They stay empty until loadViewByIndex first shows them.
    for (auto& view : views_) view = Node::create();
    index_ = 1;
    maxIndex_ = 4;
    // Loaded directly and not through next or prev, so opening the help makes no page-turn sound.
    // Prev is then switched off by hand, because the code that does it in prev has not run.
    loadViewByIndex(1);
    prev_->setEnabled(false);
    return true;
}

void PayTableLayer::backToGame(Ref*) {
    Director::shared().popScene();
    playButton();
}

// Switches the buttons from the page being left. From 4 to 3, old is 4 and Next comes on again;
// from 2 to 1, old is 2 and Prev goes off. With four pages Next is already on by then. On page 1
// the method returns before the sound.
void PayTableLayer::prev(Ref*) {
    if (index_ < 2) return;
    const int old = index_--;
    if (old == 2)
        prev_->setEnabled(false);
    else if (maxIndex_ >= old)
        next_->setEnabled(true);
    loadViewByIndex(index_);
    playButton();
}

// The mirror of prev. From 1 to 2 and from 2 to 3 the new index is still below 4, so Prev is
// switched on; from 3 to 4 Next goes off, and Prev is on already from the earlier steps.
void PayTableLayer::next(Ref*) {
    if (index_ >= maxIndex_) return;
    const int old = index_++;
    if (old > 0 && index_ < maxIndex_)
        prev_->setEnabled(true);
    else if (index_ >= maxIndex_)
        next_->setEnabled(false);
    loadViewByIndex(index_);
    playButton();
}

// Shows a page without touching index_ or the buttons; those are up to the caller. The contents
// are thrown away and built again each time, so a page shows the machine's values as they are now
// and never holds two copies of its labels.
void PayTableLayer::loadViewByIndex(int index) {
    if (index < 1 || index > 4) return;
    // The old page leaves first, found by the tag given below. This also frees the node when the
    // same page is loaded again, since a node can stand under one parent at a time.
    removeChildByTag(kPageTag, true);
    Node* page = views_[index - 1].get();
    page->removeAllChildren(true);
    page->setTag(kPageTag);
    page->setName("payTablePage" + std::to_string(index));
    addChild(page, 1);
    switch (index) {
        case 1:
            loadView1();
            break;
        case 2:
            loadView2();
            break;
        case 3:
            loadView3();
            break;
        default:
            loadView4();
            break;
    }
}

// The label hangs from its top left corner, so the y given is the top of the words. Callers that
// centre a title change the anchor's x and the x position afterwards and keep that y.
Label* PayTableLayer::text(Node* page, const std::string& words, float size, const Color3B& colour, const Vec2& topLeft,
                           const std::string& font, const Size& box) {
    Label* label = Label::create(words, font, size, box, TextHAlignment::Left);
    label->setColor(colour);
    label->setAnchorPoint({0, 1});
    label->setPosition(topLeft);
    page->addChild(label, 1);
    return label;
}

// Looks up the symbol first and the kind second: symbol 3 with count 4 reads "3" and then "4inaR".
// The count must be 2 to 5, as it indexes kKinds. A missing table, symbol or kind gives an empty
// string, which leaves the space beside the count blank.
std::string PayTableLayer::payText(int symbolID, int count) const {
    const Dictionary* table = slot_->getPaytable();
    const Dictionary* entry = table ? table->dictionaryForKey(std::to_string(symbolID)) : nullptr;
    const String* pay = entry ? entry->valueForKey(kKinds[5 - count]) : nullptr;
    return pay ? pay->getString() : "";
}

// The block's origin is the symbol's top left corner, and the four pay rows hang down from it at
// -4, -32, -60 and -88. Callers place the block by that corner.
Node* PayTableLayer::tableNode(int symbolID) {
    Node* block = Node::create();
    block->setName("paySymbol" + std::to_string(symbolID));
    Sprite* symbol = Symbol::spriteForFrame(std::to_string(symbolID) + ".png");
    symbol->setAnchorPoint({0, 1});
    symbol->setScale(6.0f / 7.0f);
    block->addChild(symbol);
    // The content size ignores the scale, so the 6/7 is applied again to find the drawn right
    // edge. A picture 140 wide is drawn 120 wide and the counts start at 126.
    const float x = symbol->getContentSize().width * 6.0f / 7.0f + 6;
    for (int row = 0; row < 4; ++row) {
        const int count = 5 - row;
        const float y = -4 - 28.0f * static_cast<float>(row);
        text(block, std::to_string(count), 28, kCountColour, {x, y + 6}, "Arial", {30, 40});
        Label* pay =
            text(block, payText(symbolID, count), kPayFontSize, kPayColour, {x + 30, y + 2}, "Arial-BoldMT", {100, 40});
        pay->setName("pay" + std::to_string(symbolID) + "x" + std::to_string(count));
    }
    return block;
}

void PayTableLayer::loadView1() {
    Node* page = views_[0].get();
    // The title's purple would sink into the purple panel: a light ring keeps it readable.
    Label* title = text(page, "PAYTABLE", 82, Color3B(111, 42, 149), {0, 630});
    title->setName("payTableTitle");
    title->setAnchorPoint({0.5f, 1});
    title->setPositionX(kWidth / 2);
    title->enableOutline(Color4B(255, 236, 255, 255), 2);
    Label* note = text(page, "All line pays are multiplied by the bet per line", 32, Color3B(255, 255, 0), {0, 545});
    note->setAnchorPoint({0.5f, 1});
    note->setPositionX(kWidth / 2);
    // Rows packed from under the note so the bottom row's "2" pays stay above the
    // buttons, whose row sits 82 units from the bottom edge.
    const float columns[4] = {70, 290, 510, 730};
    Node* first = tableNode(1);
    first->setPosition(400, 503);
    page->addChild(first);
    // Symbols 2 to 5 fill the upper row and 6 to 9 the lower. Symbol 7 gets column (7 - 2) % 4 =
    // 1, so x is 290, and y is 382 - 126 = 256.
    for (int s = 2; s <= 9; ++s) {
        const int row = s <= 5 ? 0 : 1;
        Node* block = tableNode(s);
        block->setPosition(columns[(s - 2) % 4], 382 - 126.0f * static_cast<float>(row));
        page->addChild(block);
    }
}

void PayTableLayer::loadView2() {
    Node* page = views_[1].get();
    // The wild has pays of its own and so uses the same block as the ordinary symbols; scatter and
    // bonus below show just a picture and their rules.
    Node* wild = tableNode(0);
    wild->setPosition(40, 600);
    page->addChild(wild);
    const char* wildLines[] = {"Wild symbols can", "substitute for any other", "symbol except bonus", "and scatter."};
    // Each loop's bound is the length of its array and must change with it. Lines step down 28
    // from 470, so the nine lines of the bonus column end with one at 470 - 224 = 246.
    for (int i = 0; i < 4; ++i) text(page, wildLines[i], kRuleFontSize, kPayColour, {40, 470 - 28.0f * i});

    Sprite* scatter = Symbol::spriteForFrame("200.png");
    scatter->setAnchorPoint({0, 1});
    scatter->setScale(6.0f / 7.0f);
    scatter->setPosition(350, 600);
    page->addChild(scatter);
    const char* scatterLines[] = {"3 or more scatter", "symbols anywhere",  "win free spins:",
                                  "5 = 20 free spins", "4 = 10 free spins", "3 = 5 free spins"};
    for (int i = 0; i < 6; ++i) text(page, scatterLines[i], kRuleFontSize, kPayColour, {350, 470 - 28.0f * i});

    Sprite* bonus = Symbol::spriteForFrame("100.png");
    bonus->setAnchorPoint({0, 1});
    bonus->setScale(6.0f / 7.0f);
    bonus->setPosition(650, 600);
    page->addChild(bonus);
    // What the bonus game is: a number from 1 to 100 rolled, rolled again while rolls
    // are left, the one taken times the bet per line paid.
    const char* bonusLines[] = {"3 or more bonus symbols",  "on an active payline start", "the bonus game.",
                                "In the bonus game a",      "number from 1 to 100 is",    "rolled; roll again while",
                                "rolls are left. The roll", "you take times the bet",     "per line is your win."};
    for (int i = 0; i < 9; ++i) text(page, bonusLines[i], kRuleFontSize, kPayColour, {650, 470 - 28.0f * i});
}

Node* PayTableLayer::payLineNode(int lineID) {
    Node* block = Node::create();
    block->setName("payLine" + std::to_string(lineID));
    Label* number = Label::create(std::to_string(lineID), "Arial", 28, {60, 40}, TextHAlignment::Right);
    number->setAnchorPoint({0, 1});
    // The number is right-aligned in a box 60 wide from -20, so its digits end at 40 whether there
    // are one or two, 5 short of the thumbnail at 45.
    number->setPosition(-20, 28);
    block->addChild(number);
    // A thumbnail is a frame of the machine's sheet or a file of its folder; asking the
    // application's folder first would only log a miss for every line.
    const std::string name = "linethumbnail" + std::to_string(lineID) + ".png";
    Sprite* thumbnail = nullptr;
    if (SpriteFrameCache::shared().hasSpriteFrame(name)) {
        thumbnail = Sprite::createWithSpriteFrameName(name);
    } else if (const std::string file = slot_->machineFile(name); FileUtils::shared().isFileExist(file)) {
        thumbnail = Sprite::create(file);
    } else {
        log("PayTableLayer::payLineNode machine %d has no %s", slot_->getslotID(), name.c_str());
    }
    if (thumbnail) {
        thumbnail->setName("payLineThumbnail" + std::to_string(lineID));
        thumbnail->setAnchorPoint({0, 1});
        thumbnail->setPosition(45, 28);
        const float width = thumbnail->getContentSize().width;
        // Brings a thumbnail to the width loadPayTable3ByKind chose, height in proportion: 200
        // wide on a page of 15 lines gives 115 / 200 = 0.575. A picture without width keeps scale
        // 1, which avoids dividing by zero.
        thumbnail->setScale(width > 0 ? thumbnailWidth_ / width : 1);
        block->addChild(thumbnail);
    }
    return block;
}

// Lays out 10, 15 or 20 lines; for other counts it adds nothing and the page keeps just its title
// and note. thumbnailWidth_ has to be set before payLineNode is called, which scales its picture
// by it.
void PayTableLayer::loadPayTable3ByKind(Node* page, int lines) {
    // Rows of blocks from the top, every block of a page the same size.
    std::vector<int> rows;
    float gapX = 300, gapY = 130;
    if (lines == 10) {
        rows = {3, 3, 4};
        thumbnailWidth_ = 150;
    } else if (lines == 15) {
        rows = {5, 5, 5};
        gapX = 175;
        gapY = 120;
        thumbnailWidth_ = 115;
    } else if (lines == 20) {
        rows = {5, 5, 5, 5};
        gapX = 175;
        gapY = 94;
        thumbnailWidth_ = 115;
    } else {
        return;
    }
    // A block reaches from its number (20 left of its origin) to its thumbnail's right edge.
    const float blockLeft = -20, blockRight = 45 + thumbnailWidth_;
    int line = 1;
    for (size_t row = 0; row < rows.size(); ++row) {
        // Centres each row by what is really drawn. With 15 lines a block spans -20 to 160, so a
        // row is 175 * 4 + 180 = 880 wide and firstX is 40 + 20 = 60: numbers begin at 40 and the
        // last thumbnail ends at 920.
        const float width = gapX * static_cast<float>(rows[row] - 1) + (blockRight - blockLeft);
        const float firstX = (kWidth - width) / 2 - blockLeft;
        for (int column = 0; column < rows[row]; ++column, ++line) {
            Node* block = payLineNode(line);
            block->setPosition(firstX + gapX * static_cast<float>(column), 462 - gapY * static_cast<float>(row));
            page->addChild(block);
        }
    }
}

void PayTableLayer::loadView3() {
    Node* page = views_[2].get();
    Label* title = text(page, "PAYLINES", 82, Color3B(255, 255, 0), {0, 630}, "Arial", {900, 162});
    title->setAnchorPoint({0.5f, 1});
    title->setHorizontalAlignment(TextHAlignment::Center);
    title->setPositionX(kWidth / 2);
    Label* note = text(page, "Active lines pay left to right, except scatter and bonus", 32, Color3B(122, 251, 35),
                       {0, 545}, "Arial");
    note->setAnchorPoint({0.5f, 1});
    note->setPositionX(kWidth / 2);
    loadPayTable3ByKind(page, slot_->getLines());
}

void PayTableLayer::loadView4() {
    Node* page = views_[3].get();
    Label* title = text(page, "GAME RULES", 82, Color3B(255, 255, 0), {0, 630}, "Verdana-Bold");
    title->setAnchorPoint({0.5f, 1});
    title->setPositionX(kWidth / 2);
    const char* lines[] = {"\u2022 All active lines pay left to right, except",
                           "scatter and bonus symbols",
                           "\u2022 Wild symbols can substitute for any other",
                           "symbol except bonus and scatter",
                           "\u2022 All line pays are multiplied by the bet per line",
                           "\u2022 Only the highest win is paid on",
                           "each payline"};
    for (int i = 0; i < 7; ++i) {
        // The bullet U+2022 starts with the byte E2 in UTF-8, which marks the first line of a
        // rule. Lines without it continue the rule above and start at 90 + 26 = 116 instead of 90.
        const bool bullet = lines[i][0] == '\xe2';
        text(page, lines[i], 30, Color3B(255, 255, 255), {(bullet ? 90 : 90 + kIndent), 500 - 46.0f * i},
             "Verdana-Bold");
    }
}

// ==== Keys ===================================================================================

void PayTableLayer::onEnter() {
    // Keys are taken while the layer is on the screen and given up in onExit, so the two calls
    // must stay paired.
    Director::shared().getKeypadDispatcher().addDelegate(this);
    DialogKeys::install();
}

void PayTableLayer::onExit() {
    Director::shared().getKeypadDispatcher().removeDelegate(this);
}

// An arrow key counts as handled even on the first or last page, where prev or next does nothing,
// so it goes no further.
bool PayTableLayer::keyPressed(Key key) {
    if (key == Key::Left) {
        prev();
        return true;
    }
    if (key == Key::Right) {
        next();
        return true;
    }
    return false;
}

bool PayTableLayer::closeByBackKey() {
    backToGame();
    return true;
}
