#pragma once
// A number label drawn from a glyph sheet: a picture of equal glyph cells, laid out
// left to right and then row by row, the first cell showing `firstCharacter` ("0" in
// the game) and the others the characters after it in order. Characters are drawn
// left to right, one cell wide each; a character the sheet does not hold leaves its
// cell empty. Anchor at the centre.
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Renderer.h"

namespace engine {

class GlyphLabel : public Node {
public:
    // nullptr (with a log line) when the sheet cannot be loaded or the glyph size is not
    // positive.
    [[nodiscard]] static GlyphLabel* create(const std::string& text, const std::string& sheetFile, int glyphWidth,
                                            int glyphHeight, char firstCharacter = '0');
    [[nodiscard]] static GlyphLabel* createWithTexture(const std::string& text, Texture* sheet, int glyphWidth,
                                                       int glyphHeight, char firstCharacter = '0');
    const char* getTypeName() const override { return "GlyphLabel"; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    Texture* getTexture() const { return sheet_.get(); }

    void draw(Renderer& renderer, const DrawState& state) override;

private:
    GlyphLabel(Texture* sheet, int glyphWidth, int glyphHeight, char firstCharacter);
    RefPtr<Texture> sheet_;
    int glyphWidth_, glyphHeight_;
    char first_;
    std::string text_;
};

}  // namespace engine
