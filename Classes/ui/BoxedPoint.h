#pragma once
// A point that can be kept in the engine's arrays (the coin paths of the win shower).
#include "engine/core/Ref.h"

class BoxedPoint : public engine::Ref {
public:
    static BoxedPoint* create(float x, float y);
    BoxedPoint(float x, float y) : x_(x), y_(y) {}

    virtual float getX() const { return x_; }
    virtual void setX(float x) { x_ = x; }
    virtual float getY() const { return y_; }
    virtual void setY(float y) { y_ = y; }

private:
    float x_;
    float y_;
};
