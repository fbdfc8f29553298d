#pragma once
// The board under the slot screen's top bar that slides down to tell the player how
// many free spins are left or which booster multiple is on, and slides back up when
// there is nothing to tell. A notice while it is down only changes its content.
#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/GlyphLabel.h"
#include "engine/scene/Sprite.h"

class NotifactionBox : public engine::Ref {
public:
    static constexpr float kSlideSeconds = 0.2f;
    static constexpr float kSlideFraction = 0.85f;

    static NotifactionBox* make();

    void notifactionFreeSpin(int restOfFreeSpinTimes);
    void notifactionBooster(int multiple);
    void close();
    bool isShown() const { return shown_; }

    virtual engine::Sprite* getlayer() const { return layer_.get(); }
    virtual void setlayer(engine::Sprite* layer) { layer_ = layer; }
    virtual engine::Sprite* getnotifactionWord() const { return word_; }
    virtual void setnotifactionWord(engine::Sprite* word) { word_ = word; }
    virtual engine::GlyphLabel* getnotifactionNum() const { return number_; }
    virtual void setnotifactionNum(engine::GlyphLabel* number) { number_ = number; }

private:
    NotifactionBox() = default;
    void show(const std::string& word, const std::string& font, int glyphWidth, int number);

    engine::RefPtr<engine::Sprite> layer_;
    engine::Sprite* word_ = nullptr;  // children of the board
    engine::GlyphLabel* number_ = nullptr;
    bool shown_ = false;
};
