/*
 * Keeps a text field's string, its label and its blinking cursor in step, and tracks which single
 * box has the keyboard. A tap or open() moves that focus through one shared pointer, and keyboard
 * input to a box without it is ignored. Edits change text_ first, then the label and cursor are
 * laid out again, and the delegate hears last. Leaving the scene ends editing and removes the
 * touch handler.
 */
#include "engine/scene/EditBox.h"

#include "engine/scene/Autorelease.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"

namespace engine {
namespace {

// Returns a reference so callers can assign the focus. The pointer does not own the box, so the
// destructor has to clear it.
EditBox*& focusedBox() {
    static EditBox* box = nullptr;
    return box;
}

// Drops the last UTF-8 character of a text.
void popCharacter(std::string& text) {
    while (!text.empty()) {
        unsigned char c = static_cast<unsigned char>(text.back());
        text.pop_back();
        // Bytes of the form 10xxxxxx continue a character, so removal goes on until the lead byte
        // is gone: for the two bytes C3 A9, both are dropped.
        if ((c & 0xC0) != 0x80) break;
    }
}

// The byte length of the UTF-8 character starting at `i`.
size_t characterLength(const std::string& text, size_t i) {
    // Starts at 1, so loops that step by this length move on even from a stray continuation byte.
    size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    return n;
}

constexpr float kDefaultFontSize = 30;
constexpr float kTextInset = 12;
constexpr float kCursorWidth = 3;
constexpr const char* kBlinkKey = "EditBox::blink";

}  // namespace

EditBox* EditBox::create(const Size& size, NineSliceSprite* background) {
    return autoreleased(new EditBox(size, background));
}

EditBox::EditBox(const Size& size, NineSliceSprite* background) : background_(background) {
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(size);
    if (background_) {
        background_->setContentSize(size);
        background_->setAnchorPoint({0, 0});
        background_->setPosition(0, 0);
        addChild(background_, -1);
    }
    // One line as wide as its text, so the cursor can stand right after it.
    label_ = Label::create("", "Arial", kDefaultFontSize);
    label_->setAnchorPoint({0, 0.5f});
    label_->setPosition(kTextInset, size.height / 2);
    addChild(label_);
    // The height of 1 is temporary; refreshLabel below sets the real size and position.
    cursor_ = LayerColor::create(Color4B{fontColor_.r, fontColor_.g, fontColor_.b, 255}, {kCursorWidth, 1});
    cursor_->setVisible(false);
    addChild(cursor_, 1);
    refreshLabel();
}

EditBox::~EditBox() {
    if (focusedBox() == this) focusedBox() = nullptr;
}

EditBox* EditBox::getFocused() {
    return focusedBox();
}

void EditBox::refreshLabel() {
    bool empty = text_.empty();
    label_->setString(empty ? placeholder_ : text_);
    label_->setColor(empty ? placeholderColor_ : fontColor_);
    // The cursor: a bar of the font's height after the text, in the text's colour.
    const float height = label_->getFontSize();
    // Measured after setString, so the width is that of the new text: 80 wide puts the cursor at
    // 93. A placeholder's width is ignored, which leaves the cursor at 13.
    const float x = kTextInset + (empty ? 0 : label_->getContentSize().width) + 1;
    cursor_->setContentSize({kCursorWidth, height});
    cursor_->setPosition(x, (getContentSize().height - height) / 2);
    cursor_->setColor(fontColor_);
}

void EditBox::showCursor(bool editing) {
    // Dropping the old timer first restarts the blink, so after each edit the cursor stays visible
    // for a full interval.
    unschedule(kBlinkKey);
    cursor_->setVisible(editing);
    if (!editing) return;
    schedule([this](float) { cursor_->setVisible(!cursor_->isVisible()); }, kBlinkKey, kBlinkSeconds);
}

void EditBox::setText(const std::string& text) {
    text_.clear();
    for (size_t i = 0; i < text.size();) {
        size_t n = characterLength(text, i);
        // Checked before each append, so the cut falls between characters, never inside one: a
        // limit of 3 turns "héllo" into "hél". The delegate is not told of text set this way.
        if (maxLength_ > 0 && TextRasterizer::countCharacters(text_) >= size_t(maxLength_)) break;
        text_.append(text, i, n);
        i += n;
    }
    refreshLabel();
}

void EditBox::setPlaceholder(const std::string& placeholder) {
    placeholder_ = placeholder;
    refreshLabel();
}

void EditBox::setMaxLength(int characters) {
    maxLength_ = characters;
    // The copy is needed: setText takes a reference and clears text_ before reading it, so passing
    // text_ itself would lose the text.
    setText(std::string(text_));
}

void EditBox::setFont(const std::string& fontName, float fontSize) {
    label_->setFontName(fontName);
    label_->setFontSize(fontSize);
    refreshLabel();
}

void EditBox::setFontColor(const Color3B& color) {
    fontColor_ = color;
    refreshLabel();
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    placeholderColor_ = color;
    refreshLabel();
}

void EditBox::open() {
    if (focusedBox() == this) return;
    // The other box closes first, so its delegate hears the end of editing before this one's hears
    // the beginning.
    if (EditBox* other = focusedBox()) other->close();
    focusedBox() = this;
    showCursor(true);
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::close() {
    if (focusedBox() != this) return;
    endEditing(false);
}

void EditBox::endEditing(bool returnKey) {
    RefPtr<EditBox> keep(this);  // the delegate may remove the box
    // Cleared before any delegate call, so a close() or done() made from inside one finds the box
    // unfocused and does not end editing twice.
    focusedBox() = nullptr;
    showCursor(false);
    if (returnKey && delegate_) delegate_->editBoxReturn(this);
    // The delegate is tested again because editBoxReturn may have replaced or removed it.
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
    if (returnKey && doneCallback_) {
        // Calls a copy, so the callback may set a new done callback without destroying the one
        // that is running.
        auto callback = doneCallback_;
        callback(this);
    }
}

void EditBox::insertText(const std::string& utf8) {
    if (!isEditing() || utf8.empty()) return;
    std::string before = text_;
    for (size_t i = 0; i < utf8.size();) {
        size_t n = characterLength(utf8, i);
        // The keyboard's return key arrives as a line break on some hosts.
        if (utf8[i] == '\n' || utf8[i] == '\r') {
            done();
            return;
        }
        // Characters over the limit are skipped, but the scan goes on, so a later line break still
        // ends editing. With limit 5, "abcd" plus "xyz" becomes "abcdx".
        if (maxLength_ <= 0 || TextRasterizer::countCharacters(text_) < size_t(maxLength_)) text_.append(utf8, i, n);
        i += n;
    }
    // When nothing fitted, the delegate gets no change event.
    if (text_ == before) return;
    refreshLabel();
    showCursor(true);  // typing keeps the cursor steady
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::deleteBackward() {
    if (!isEditing() || text_.empty()) return;
    popCharacter(text_);
    refreshLabel();
    showCursor(true);
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::done() {
    if (!isEditing()) return;
    endEditing(true);
}

bool EditBox::onTouchBegan(Touch& touch) {
    // Tested in the box's own space, where its rectangle starts at (0, 0) wherever the node
    // stands.
    Rect box(0, 0, getContentSize().width, getContentSize().height);
    return box.containsPoint(convertToNodeSpace(touch.location));
}

void EditBox::onTouchEnded(Touch& touch) {
    Rect box(0, 0, getContentSize().width, getContentSize().height);
    // Tested again on release, so sliding off the box before letting go does not open it.
    if (box.containsPoint(convertToNodeSpace(touch.location))) open();
}

void EditBox::enterEngine() {
    Node::enterEngine();
    Director::shared().getTouchDispatcher().addHandler(this, kTouchPriority, true, this);
    registered_ = true;
}

void EditBox::exitEngine() {
    Node::exitEngine();
    // A box leaving the scene must not keep the keyboard; if it was being edited, its delegate
    // gets editBoxEditingDidEnd here.
    close();
    if (registered_) Director::shared().getTouchDispatcher().removeHandler(this);
    registered_ = false;
}

}  // namespace engine
