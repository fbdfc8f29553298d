/*
 * Builds a sprite whose single child is a horizontal red line; the end points are worked out once,
 * so centre (100, 40) and width 60 give 70 to 130.
 */
#include "Classes/slotscreen/DelLineSprite.h"

DelLineSprite* DelLineSprite::makewithPointArray(const engine::Vec2& centre, float width) {
    auto* sprite = new DelLineSprite();
    sprite->centre_ = centre;
    sprite->width_ = width;
    sprite->setAnchorPoint({0, 0});
    sprite->line_ = engine::LineNode::create({{centre.x - width / 2, centre.y}, {centre.x + width / 2, centre.y}},
                                             kLineWidth, {255, 0, 0, 255});
    sprite->addChild(sprite->line_);
    sprite->autorelease();
    return sprite;
}
