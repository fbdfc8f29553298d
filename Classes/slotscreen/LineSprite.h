#pragma once
// A winning payline drawn as an 8-wide open polyline through its five symbols, in the
// line's colour from the machine's lines data ("Line%dColor"). The slot screen makes
// one for every line of an evaluated grid, hidden; the spin cycle blinks the winners.
#include "engine/core/Value.h"
#include "engine/scene/LineNode.h"
#include "engine/scene/Sprite.h"

class Slot;

class LineSprite : public engine::Sprite {
public:
    static constexpr float kLineWidth = 8;

    // `pointArray`: dictionaries with "X" and "Y" as "%0.0f" text, left to right; a line
    // that did not win has none and draws nothing.
    static LineSprite* makewithPointArray(engine::Array* pointArray, int lineID, Slot* slot);
    // The point dictionary of a position, as the evaluation writes it.
    static engine::Dictionary* pointEntry(const engine::Vec2& position);
    const char* getTypeName() const override { return "LineSprite"; }

    virtual Slot* getslot() const { return slot_; }
    virtual void setslot(Slot* slot) { slot_ = slot; }
    virtual engine::Array* getpointArray() const { return points_.get(); }
    virtual void setpointArray(engine::Array* points);
    virtual int getlineID() const { return lineID_; }
    virtual void setlineID(int id) { lineID_ = id; }
    const engine::Color4B& getLineColor() const { return line_->getLineColor(); }
    const std::vector<engine::Vec2>& getDrawnPoints() const { return line_->getPoints(); }

private:
    LineSprite() = default;

    Slot* slot_ = nullptr;
    engine::RefPtr<engine::Array> points_;
    int lineID_ = 0;
    engine::LineNode* line_ = nullptr;  // a child, kept by the scene graph
};
