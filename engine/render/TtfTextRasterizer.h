#pragma once
// Text through SDL2_ttf behind the scene's TextRasterizer: fonts by the game's names
// (FontMap), lines broken at '\n' and wrapped at word boundaries to the box width (a
// word wider than the box breaks between characters), each line aligned in the box.
// A character the font lacks that has a plain form (full-width "？" -> "?") is drawn in
// its plain form rather than as a missing-glyph box.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/FontMap.h"
#include "engine/scene/TextRasterizer.h"

struct _TTF_Font;

namespace engine {

class TtfTextRasterizer : public TextRasterizer {
public:
    TtfTextRasterizer();
    ~TtfTextRasterizer() override;
    TtfTextRasterizer(const TtfTextRasterizer&) = delete;
    TtfTextRasterizer& operator=(const TtfTextRasterizer&) = delete;

    FontMap& fontMap() { return fonts_; }
    bool rasterize(const TextRequest& request, TextImage& image) override;
    // The lines a text is laid out in (after substitution and wrapping); empty when the
    // font cannot be opened.
    std::vector<std::string> layoutLines(const TextRequest& request);

private:
    _TTF_Font* fontFor(const std::string& fontName, float size);
    std::string substituteMissing(_TTF_Font* font, const std::string& text) const;
    std::vector<std::string> wrap(_TTF_Font* font, const std::string& text, int maxWidth) const;
    int widthOf(_TTF_Font* font, const std::string& text) const;

    FontMap fonts_;
    bool ready_ = false;
    std::map<std::pair<std::string, int>, _TTF_Font*> open_;
};

}  // namespace engine
