#pragma once
// A plain coloured text label that carries an edge size and colour. The labels in use
// are made without an edge, so the edge values are stored and never drawn.
#include <string>

#include "engine/core/Color.h"
#include "engine/scene/Label.h"

class EdgeLabelTTF : public engine::Label {
public:
    // No box, centred, top aligned, in the text colour.
    static EdgeLabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                                const engine::Color3B& textColor, float edgeSize, const engine::Color3B& edgeColor);
    const char* getTypeName() const override { return "EdgeLabelTTF"; }

    virtual float getedgeSize() const { return edgeSize_; }
    virtual void setedgeSize(float size) { edgeSize_ = size; }
    virtual engine::Color3B getedgeColor() const { return edgeColor_; }
    virtual void setedgeColor(const engine::Color3B& color) { edgeColor_ = color; }

private:
    explicit EdgeLabelTTF(const engine::TextRequest& request) : engine::Label(request) {}
    float edgeSize_ = 0;
    engine::Color3B edgeColor_;
};
