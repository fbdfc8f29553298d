#pragma once
// A text label with a drop shadow. The label itself draws the text in the shadow
// colour; a child label draws the same text in the text colour, anchored at its
// bottom left and placed at -shadowV, so the shadow shows displaced by shadowV
// ((4, -4): four units right of and below the text).
//
// Changing shadowV or shadowColor after creation only stores the new values: the
// child keeps its place and the shadow its colour, as every screen expects of it.
//
// The shadow colour is applied when the label draws itself, not as the node's colour:
// a node's colour cascades to its children and would paint the text child in it too.
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/scene/Label.h"

class ShadowLabelTTF : public engine::Label {
public:
    static ShadowLabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                                  const engine::Size& dimensions, engine::TextHAlignment hAlign,
                                  engine::TextVAlignment vAlign, const engine::Color3B& textColor,
                                  const engine::Vec2& shadowV, const engine::Color3B& shadowColor);
    // No box: one line per '\n', centred, top aligned.
    static ShadowLabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                                  const engine::Color3B& textColor, const engine::Vec2& shadowV,
                                  const engine::Color3B& shadowColor);
    const char* getTypeName() const override { return "ShadowLabelTTF"; }

    // Sets the text of both the shadow and the text child.
    void setString(const std::string& text);

    virtual engine::Vec2 getshadowV() const { return shadowV_; }
    virtual void setshadowV(const engine::Vec2& offset) { shadowV_ = offset; }
    virtual engine::Color3B getshadowColor() const { return shadowColor_; }
    virtual void setshadowColor(const engine::Color3B& color) { shadowColor_ = color; }
    // The label in the text colour.
    engine::Label* getTextLabel() const { return text_; }
    // The colour the shadow is drawn in (the one given at creation).
    const engine::Color3B& getDrawnShadowColor() const { return drawnShadow_; }
    void draw(engine::Renderer& renderer, const engine::DrawState& state) override;

private:
    ShadowLabelTTF(const engine::TextRequest& request);
    void init(const engine::Color3B& textColor, const engine::Vec2& shadowV, const engine::Color3B& shadowColor);

    engine::Vec2 shadowV_;
    engine::Color3B shadowColor_;
    engine::Color3B drawnShadow_;
    engine::Label* text_ = nullptr;  // a child, kept by the scene graph
};
