/*
 * Draws one text twice, as a tinted shadow by the label itself and in the text colour by a child
 * label. Both create overloads end in the longer one, which passes the text request to the
 * constructor and then runs init to build the child from the font, size, box and alignment the
 * base label now holds. Later text changes go through setString, which keeps the two copies equal.
 */
#include "Classes/ui/ShadowLabelTTF.h"

#include "engine/scene/Autorelease.h"

ShadowLabelTTF::ShadowLabelTTF(const engine::TextRequest& request) : engine::Label(request) {}

ShadowLabelTTF* ShadowLabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                                       const engine::Size& dimensions, engine::TextHAlignment hAlign,
                                       engine::TextVAlignment vAlign, const engine::Color3B& textColor,
                                       const engine::Vec2& shadowV, const engine::Color3B& shadowColor) {
    engine::TextRequest request;
    request.text = text;
    request.fontName = fontName;
    request.fontSize = fontSize;
    request.box = dimensions;
    request.hAlign = hAlign;
    request.vAlign = vAlign;
    auto* label = engine::autoreleased(new ShadowLabelTTF(request));
    label->init(textColor, shadowV, shadowColor);
    return label;
}

ShadowLabelTTF* ShadowLabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                                       const engine::Color3B& textColor, const engine::Vec2& shadowV,
                                       const engine::Color3B& shadowColor) {
    return create(text, fontName, fontSize, {}, engine::TextHAlignment::Center, engine::TextVAlignment::Top, textColor,
                  shadowV, shadowColor);
}

void ShadowLabelTTF::init(const engine::Color3B& textColor, const engine::Vec2& shadowV,
                          const engine::Color3B& shadowColor) {
    drawnShadow_ = shadowColor;
    shadowV_ = shadowV;
    shadowColor_ = shadowColor;
    text_ = engine::Label::create(getString(), getFontName(), getFontSize(), getDimensions(), getHorizontalAlignment(),
                                  getVerticalAlignment());
    text_->setColor(textColor);
    addChild(text_);
    text_->setAnchorPoint({0, 0});
    // The child moves against the shadow: with shadowV (4, -4) it stands at (-4, 4), left of and
    // above the label's own drawing.
    text_->setPosition(-shadowV.x, -shadowV.y);
    setString(getString());
}

void ShadowLabelTTF::setString(const std::string& text) {
    engine::Label::setString(text);
    // text_ is null until init has made the child.
    if (text_) text_->setString(text);
}

void ShadowLabelTTF::draw(engine::Renderer& renderer, const engine::DrawState& state) {
    // Scales one channel by another with 255 as one: 200 and 128 give 25600 / 255 = 100, rounded
    // down. The product is computed as int, so 255 * 255 does not overflow.
    auto times = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a * b / 255); };
    engine::DrawState shadow = state;
    shadow.color = {times(state.color.r, drawnShadow_.r), times(state.color.g, drawnShadow_.g),
                    times(state.color.b, drawnShadow_.b)};
    engine::Label::draw(renderer, shadow);
}
