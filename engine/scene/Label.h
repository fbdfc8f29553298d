#pragma once
// A text label in a TrueType font: font name, size, an optional box with horizontal and
// vertical alignment, coloured by the node's colour. The text is rasterised through the
// installed TextRasterizer only when the text or its style changes. Anchor at the centre.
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
    // How many times the text was rasterised (a label re-renders only on change).
    unsigned getRenderCount() const { return renders_; }
    Texture* getTexture() const { return texture_.get(); }

    void draw(Renderer& renderer, const DrawState& state) override;

protected:
    explicit Label(TextRequest request);

private:
    void render();
    TextRequest request_;
    RefPtr<Texture> texture_;
    unsigned renders_ = 0;
};

}  // namespace engine
