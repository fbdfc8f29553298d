#pragma once
// What a text label needs from the platform: a text turned into pixels. The render
// backend installs one (TrueType fonts by the game's font names); with none installed,
// labels still lay out from an estimate and draw nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

struct TextRequest {
    std::string text;      // UTF-8; '\n' breaks lines
    std::string fontName;  // the game's font name ("AardvarkBold", "Helvetica-Bold", ...)
    float fontSize = 12;   // in design units
    // The box: width 0 means one line per '\n' and no wrapping; with a width, lines
    // wrap at word boundaries to fit it. Height 0 means as tall as the text.
    Size box;
    TextHAlignment hAlign = TextHAlignment::Left;
    TextVAlignment vAlign = TextVAlignment::Top;
};

// White (255, 255, 255) pixels whose alpha is the glyph coverage, top row first,
// tightly packed RGBA8; width x height is the box (where set) or the text's extent.
// The label's colour tints it when drawn.
struct TextImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;
    // False (with a log line) when the font cannot be found or the text not drawn.
    [[nodiscard]] virtual bool rasterize(const TextRequest& request, TextImage& image) = 0;

    // The installed rasteriser, not owned; nullptr runs labels on the estimate.
    static void install(TextRasterizer* rasterizer);
    static TextRasterizer* installed();

    // The size of a text without a rasteriser: 0.55 em per character, 1.2 em per line,
    // wrapped at word boundaries to the box width when one is given.
    static Size estimateSize(const TextRequest& request);
    // The number of characters (code points) of a UTF-8 text.
    static size_t countCharacters(const std::string& utf8);
};

}  // namespace engine
