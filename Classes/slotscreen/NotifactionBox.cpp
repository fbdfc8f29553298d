/*
 * Puts one of two notices on a board and slides the board by a distance relative to where it
 * stands. Both notices go through show(), which rebuilds the content and slides down only if the
 * board is up. shown_ pairs a slide down with one slide up; without it repeated notices would push
 * the board further each time.
 */
#include "Classes/slotscreen/NotifactionBox.h"

#include "engine/scene/IntervalActions.h"

NotifactionBox* NotifactionBox::make() {
    auto* box = new NotifactionBox();
    box->layer_ = engine::Sprite::createFromFrameOrFile("NotifactionBoard.png");
    if (!box->layer_) box->layer_ = engine::Sprite::create();
    box->layer_->setName("notificationBoard");
    box->autorelease();
    return box;
}

void NotifactionBox::notifactionFreeSpin(int restOfFreeSpinTimes) {
    show("FreeSpinWord.png", "FreeSpinFont.png", 56, restOfFreeSpinTimes);
}

void NotifactionBox::notifactionBooster(int multiple) {
    show("BoosterXWord.png", "BoosterXFont.png", 61, multiple);
}

void NotifactionBox::show(const std::string& word, const std::string& font, int glyphWidth, int number) {
    layer_->removeAllChildren(true);
    const float top = layer_->getContentSize().height - 23;
    // The old children are gone, so word_ and number_ are both set anew, to null if creation
    // fails.
    word_ = engine::Sprite::createFromFrameOrFile(word);
    if (word_) {
        word_->setPosition(151, top);
        layer_->addChild(word_);
    }
    number_ = engine::GlyphLabel::create("0", font, glyphWidth, 80, '0');
    if (number_) {
        number_->setName("notificationNumber");
        number_->setPosition(276, top);
        number_->setScale(0.4f);
        number_->setString(std::to_string(number));
        layer_->addChild(number_);
    }
    if (shown_) return;
    shown_ = true;
    // A board 100 high moves 85 down here and 85 up in close().
    layer_->runAction(engine::MoveBy::create(kSlideSeconds, {0, -kSlideFraction * layer_->getContentSize().height}));
}

void NotifactionBox::close() {
    if (!shown_) return;
    shown_ = false;
    layer_->runAction(engine::MoveBy::create(kSlideSeconds, {0, kSlideFraction * layer_->getContentSize().height}));
}
