/*
 * Turns a finger's x position into a value from 0 to 1 and back into a thumb position and fill
 * percentage. follow() converts touch to value, and place() is its inverse, run whenever the value
 * or the inset mode changes. Change and release callbacks fire only from touch handling.
 */
#include "engine/scene/Slider.h"

#include <algorithm>

#include "engine/scene/Autorelease.h"

namespace engine {

Slider* Slider::create(Sprite* track, Sprite* fill, Sprite* thumb, int touchPriority) {
    if (!track || !thumb) return nullptr;
    auto* slider = autoreleased(new Slider());
    const Size size = track->getContentSize();
    slider->setContentSize(size);
    slider->setAnchorPoint({0.5f, 0.5f});
    slider->track_ = track;
    track->setPosition(size.width / 2, size.height / 2);
    slider->addChild(track, 0);
    if (fill) {
        slider->fill_ = ProgressBar::create(fill);
        slider->fill_->setPosition(size.width / 2, size.height / 2);
        slider->addChild(slider->fill_, 1);
    }
    slider->thumb_ = thumb;
    slider->addChild(thumb, 2);
    slider->setTouchPriority(touchPriority);
    slider->setSwallowsTouches(true);
    slider->setTouchEnabled(true);
    // Needs the size and thumb_ set above, since it positions the thumb from both.
    slider->place();
    return slider;
}

void Slider::setValue(float value) {
    value_ = std::clamp(value, 0.0f, 1.0f);
    place();
}

void Slider::setThumbInside(bool inside) {
    thumbInside_ = inside;
    place();
}

float Slider::thumbInset() const {
    if (!thumbInside_) return 0;
    const float half = thumb_->getContentSize().width * thumb_->getScaleX() / 2;
    // The cap at half the track keeps the travel from going negative: a thumb 240 wide on a track
    // of 200 gets an inset of 100 and no travel.
    return std::clamp(half, 0.0f, getContentSize().width / 2);
}

void Slider::place() {
    const Size size = getContentSize();
    const float inset = thumbInset();
    // Track 200, inset 20 and value 0.25 give x = 20 + 0.25 * 160 = 60, so the fill shows 30
    // percent and ends under the thumb's centre.
    const float x = inset + value_ * (size.width - 2 * inset);
    thumb_->setPosition(x, size.height / 2);
    if (fill_) fill_->setPercentage(size.width > 0 ? x / size.width * 100 : 0);
}

bool Slider::onTouchBegan(Touch& touch) {
    if (dragging_) return false;
    // The track, widened by half the thumb on each end and as tall as the thumb.
    const Vec2 at = convertToNodeSpace(touch.location);
    const Size size = getContentSize();
    const Size thumb = thumb_->getContentSize();
    const float height = std::max(size.height, thumb.height * thumb_->getScaleY());
    const float reach = thumb.width * thumb_->getScaleX() / 2;
    // A 200 x 10 track with a 40 x 40 thumb accepts x from -20 to 220 and y within 20 of the
    // track's middle.
    if (at.x < -reach || at.x > size.width + reach) return false;
    if (std::abs(at.y - size.height / 2) > height / 2) return false;
    dragging_ = true;
    touchId_ = touch.id;
    follow(touch);
    return true;
}

void Slider::onTouchMoved(Touch& touch) {
    if (dragging_ && touch.id == touchId_) follow(touch);
}

void Slider::onTouchEnded(Touch& touch) {
    if (!dragging_ || touch.id != touchId_) return;
    // The lift position counts too, so a last change is reported before the release.
    follow(touch);
    dragging_ = false;
    touchId_ = -1;
    RefPtr<Slider> keep(this);  // the report may take the slider off the screen
    if (onRelease_) onRelease_(this, value_);
}

// The value stays where the last move put it and is still reported as released.
void Slider::onTouchCancelled(Touch& touch) {
    if (!dragging_ || touch.id != touchId_) return;
    dragging_ = false;
    touchId_ = -1;
    RefPtr<Slider> keep(this);
    if (onRelease_) onRelease_(this, value_);
}

void Slider::follow(const Touch& touch) {
    const float inset = thumbInset();
    const float travel = getContentSize().width - 2 * inset;
    const float value = travel > 0 ? (convertToNodeSpace(touch.location).x - inset) / travel : 0;
    const float before = value_;
    setValue(value);
    RefPtr<Slider> keep(this);
    // Compared after clamping, so a finger moving on beyond an end does not repeat the report.
    if (value_ != before && onChange_) onChange_(this, value_);
}

}  // namespace engine
