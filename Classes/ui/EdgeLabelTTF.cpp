/*
 * Builds a text label from a filled-in text request, then sets its colour and keeps the edge
 * values beside it.
 */
#include "Classes/ui/EdgeLabelTTF.h"

#include "engine/scene/Autorelease.h"

EdgeLabelTTF* EdgeLabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                                   const engine::Color3B& textColor, float edgeSize, const engine::Color3B& edgeColor) {
    engine::TextRequest request;
    request.text = text;
    request.fontName = fontName;
    request.fontSize = fontSize;
    request.hAlign = engine::TextHAlignment::Center;
    request.vAlign = engine::TextVAlignment::Top;
    auto* label = engine::autoreleased(new EdgeLabelTTF(request));
    // The colour is set on the label, not in the request, so setColor can change it later.
    label->setColor(textColor);
    label->edgeSize_ = edgeSize;
    label->edgeColor_ = edgeColor;
    return label;
}
