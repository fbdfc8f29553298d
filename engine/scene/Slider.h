#pragma once
// A horizontal slider: a track, a fill that shows the value from the track's left end,
// and a thumb that stands at the value. A touch that begins on the track or the thumb
// puts the value where the finger is and follows it until it lifts. The value runs from
// 0 (left end) to 1 (right end).
//
// The node is as large as the track and anchored at its centre. It takes touches at the
// priority it is given (swallowing); `onChange` hears every change a finger makes, and
// `onRelease` the value when the finger lifts (the moment to store it). setValue moves
// the slider without a report.
//
// By default the thumb's centre runs from one end of the track to the other, so at 0 and
// 1 half the thumb stands beyond the track. setThumbInside(true) keeps the whole thumb on
// the track: its centre runs between half a thumb from each end, a finger there means 0
// or 1, and the fill ends under the thumb's centre.
#include <functional>

#include "engine/scene/Layer.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"

namespace engine {

class Slider : public Layer {
public:
    using Callback = std::function<void(Slider* slider, float value)>;
    // nullptr without a track or a thumb; without a fill only the thumb shows the value.
    [[nodiscard]] static Slider* create(Sprite* track, Sprite* fill, Sprite* thumb, int touchPriority);
    const char* getTypeName() const override { return "Slider"; }

    float getValue() const { return value_; }
    // Clamped to 0..1.
    void setValue(float value);
    void setOnChange(Callback callback) { onChange_ = std::move(callback); }
    void setOnRelease(Callback callback) { onRelease_ = std::move(callback); }
    Sprite* getThumb() const { return thumb_; }
    void setThumbInside(bool inside);
    bool isThumbInside() const { return thumbInside_; }
    bool isDragging() const { return dragging_; }

    bool onTouchBegan(Touch& touch) override;
    void onTouchMoved(Touch& touch) override;
    void onTouchEnded(Touch& touch) override;
    void onTouchCancelled(Touch& touch) override;

private:
    Slider() = default;
    void follow(const Touch& touch);
    void place();
    // How far the thumb's centre stays from each end of the track.
    float thumbInset() const;

    Sprite* track_ = nullptr;  // children: kept by the scene graph
    ProgressBar* fill_ = nullptr;
    Sprite* thumb_ = nullptr;
    float value_ = 0;
    bool dragging_ = false;
    bool thumbInside_ = false;
    int touchId_ = -1;
    Callback onChange_, onRelease_;
};

}  // namespace engine
