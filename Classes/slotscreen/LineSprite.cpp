/*
 * Turns a list of point dictionaries into a coloured polyline. Coordinates travel as text:
 * pointEntry() writes them and setpointArray() reads them back, so the two must agree on keys and
 * format. The colour is looked up once, in the factory; a later setslot() or setlineID() does not
 * change it.
 */
#include "Classes/slotscreen/LineSprite.h"

#include <cstdio>

#include "Classes/slot/Slot.h"

namespace {

// A missing dictionary or key reads as 0, so a line without a colour entry comes out opaque black.
float numberAt(const engine::Dictionary* dictionary, const char* key) {
    const engine::String* value = dictionary ? dictionary->valueForKey(key) : nullptr;
    return value ? value->floatValue() : 0.0f;
}

}  // namespace

LineSprite* LineSprite::makewithPointArray(engine::Array* pointArray, int lineID, Slot* slot) {
    auto* sprite = new LineSprite();
    sprite->slot_ = slot;
    sprite->lineID_ = lineID;
    sprite->line_ = engine::LineNode::create({}, kLineWidth);
    sprite->addChild(sprite->line_);
    sprite->setAnchorPoint({0, 0});
    sprite->setName("line" + std::to_string(lineID));
    char key[32];
    std::snprintf(key, sizeof key, "Line%dColor", lineID);
    const engine::Dictionary* lines = slot ? slot->getLinesData() : nullptr;
    const engine::Dictionary* colour = lines ? lines->dictionaryForKey(key) : nullptr;
    sprite->line_->setLineColor({static_cast<uint8_t>(numberAt(colour, "Red")),
                                 static_cast<uint8_t>(numberAt(colour, "Green")),
                                 static_cast<uint8_t>(numberAt(colour, "Blue")), 255});
    // Fills line_, so it has to come after the line node is made.
    sprite->setpointArray(pointArray);
    sprite->autorelease();
    return sprite;
}

engine::Dictionary* LineSprite::pointEntry(const engine::Vec2& position) {
    engine::Dictionary* point = engine::Dictionary::create();
    char text[32];
    // Rounds to whole units: 123.6 is stored as "124".
    std::snprintf(text, sizeof text, "%0.0f", static_cast<double>(position.x));
    point->setString(text, "X");
    std::snprintf(text, sizeof text, "%0.0f", static_cast<double>(position.y));
    point->setString(text, "Y");
    return point;
}

void LineSprite::setpointArray(engine::Array* points) {
    // The array is retained but its points are copied into the line, so later changes to it show
    // only after another call.
    points_ = points;
    std::vector<engine::Vec2> drawn;
    // A payline has one symbol per reel: the first five points make the line.
    for (size_t i = 0; points && i < points->count() && i < 5; ++i) {
        const engine::Dictionary* point = points->dictionaryAt(i);
        drawn.emplace_back(numberAt(point, "X"), numberAt(point, "Y"));
    }
    line_->setPoints(std::move(drawn));
}
