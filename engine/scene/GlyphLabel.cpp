/*
 * Draws a string as a row of equal quads cut out of one texture. create loads the sheet and hands
 * over to createWithTexture, which checks sheet and glyph size before constructing, so draw can
 * divide by the glyph size without a test of its own. setString stores the text and sizes the node
 * from it. draw works out each cell from the stored text on every call, so no geometry has to be
 * kept in step with the string.
 */
#include "engine/scene/GlyphLabel.h"

#include "engine/core/Log.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/QuadDrawing.h"
#include "engine/scene/TextureCache.h"

namespace engine {

GlyphLabel* GlyphLabel::create(const std::string& text, const std::string& sheetFile, int glyphWidth, int glyphHeight,
                               char firstCharacter) {
    Texture* sheet = TextureCache::shared().addImage(sheetFile);
    if (!sheet) {
        log("GlyphLabel::create no glyph sheet %s", sheetFile.c_str());
        return nullptr;
    }
    return createWithTexture(text, sheet, glyphWidth, glyphHeight, firstCharacter);
}

GlyphLabel* GlyphLabel::createWithTexture(const std::string& text, Texture* sheet, int glyphWidth, int glyphHeight,
                                          char firstCharacter) {
    if (!sheet || glyphWidth <= 0 || glyphHeight <= 0) {
        log("GlyphLabel::createWithTexture needs a sheet and a positive glyph size (%d x %d)", glyphWidth, glyphHeight);
        return nullptr;
    }
    auto* label = autoreleased(new GlyphLabel(sheet, glyphWidth, glyphHeight, firstCharacter));
    label->setString(text);
    return label;
}

GlyphLabel::GlyphLabel(Texture* sheet, int glyphWidth, int glyphHeight, char firstCharacter)
    : sheet_(sheet), glyphWidth_(glyphWidth), glyphHeight_(glyphHeight), first_(firstCharacter) {
    setAnchorPoint({0.5f, 0.5f});
}

void GlyphLabel::setString(const std::string& text) {
    text_ = text;
    // One cell per byte: a character of several UTF-8 bytes takes several cells. An empty string
    // gives width 0 but keeps the height.
    setContentSize({static_cast<float>(glyphWidth_ * text_.size()), static_cast<float>(glyphHeight_)});
}

void GlyphLabel::draw(Renderer& renderer, const DrawState& state) {
    // Integer division counts whole cells only: a 105-pixel sheet with 10-pixel glyphs has 10
    // columns, and the strip left over is ignored.
    int columns = sheet_->pixelWidth() / glyphWidth_;
    int rows = sheet_->pixelHeight() / glyphHeight_;
    if (columns <= 0 || rows <= 0) return;
    float texW = static_cast<float>(sheet_->pixelWidth()), texH = static_cast<float>(sheet_->pixelHeight());
    float gw = static_cast<float>(glyphWidth_), gh = static_cast<float>(glyphHeight_);
    Color4B color = quad::vertexColor(state);
    for (size_t i = 0; i < text_.size(); ++i) {
        // Going through unsigned char keeps bytes above 127 from turning negative where char is
        // signed. With '0' as first_, '7' gives cell 7 and '.' gives -2, which is skipped.
        int cell = static_cast<unsigned char>(text_[i]) - static_cast<unsigned char>(first_);
        if (cell < 0 || cell >= columns * rows) continue;  // not on the sheet: an empty cell
        // With 10 columns, cell 13 is column 3 of row 1.
        float sx = static_cast<float>(cell % columns) * gw, sy = static_cast<float>(cell / columns) * gh;
        float x = static_cast<float>(i) * gw;
        const Vec2 corners[4] = {{x, 0}, {x + gw, 0}, {x, gh}, {x + gw, gh}};
        // v runs against y: the corners at y 0 take the cell's far edge, sy + gh.
        const Vec2 uv[4] = {{sx / texW, (sy + gh) / texH},
                            {(sx + gw) / texW, (sy + gh) / texH},
                            {sx / texW, sy / texH},
                            {(sx + gw) / texW, sy / texH}};
        quad::draw(renderer, sheet_.get(), state, corners, uv, color);
    }
}

}  // namespace engine
