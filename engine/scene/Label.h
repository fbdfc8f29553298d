#pragma once
// A text label in a TrueType font: font name, size, an optional box with horizontal and
// vertical alignment, coloured by the node's colour. The text is rasterised through the
// installed TextRasterizer only when the text or its style changes. Anchor at the centre.
// A drop shadow and an outline are drawn from the same picture (it is white, so it takes
// any colour), behind the text, without rendering the text again.
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/TextRasterizer.h"

namespace engine {

class Label : public Node {
public:
    static Label* create(const std::string& text, const std::string& fontName, float fontSize,
                         const Size& dimensions = {}, TextHAlignment hAlign = TextHAlignment::Center,
                         TextVAlignment vAlign = TextVAlignment::Top);
    const char* getTypeName() const override { return "Label"; }

    void setString(const std::string& text);
    const std::string& getString() const { return request_.text; }
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return request_.fontName; }
    void setFontSize(float size);
    float getFontSize() const { return request_.fontSize; }
    // The box; (0, 0) for a label as large as its text.
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return request_.box; }
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return request_.hAlign; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return request_.vAlign; }
    // A copy of the text in `color`, displaced by `offset`, behind it.
    void enableShadow(const Color4B& color, const Vec2& offset);
    void disableShadow() { shadow_ = false; }
    // A ring of `width` units in `color` around the glyphs.
    void enableOutline(const Color4B& color, float width);
    void disableOutline() { outlineWidth_ = 0; }
    // How many times the text was rasterised (a label re-renders only on change).
    unsigned getRenderCount() const { return renders_; }
    Texture* getTexture() const { return texture_.get(); }

    void draw(Renderer& renderer, const DrawState& state) override;

protected:
    explicit Label(TextRequest request);

private:
    void render();
    void drawCopy(Renderer& renderer, const DrawState& state, const Vec2& offset, Color4B color);
    TextRequest request_;
    bool shadow_ = false;
    Color4B shadowColor_{0, 0, 0, 255};
    Vec2 shadowOffset_;
    float outlineWidth_ = 0;
    Color4B outlineColor_{0, 0, 0, 255};
    RefPtr<Texture> texture_;
    unsigned renders_ = 0;
};

}  // namespace engine
