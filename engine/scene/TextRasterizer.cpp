/*
 * Holds the one installed rasteriser and estimates text sizes from fixed em ratios, without real
 * glyph metrics. The estimate splits the text at '\n', counts code points per line and, for a line
 * wider than the box, simulates word wrapping to get the number of lines.
 */
#include "engine/scene/TextRasterizer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

TextRasterizer*& installedRasterizer() {
    static TextRasterizer* rasterizer = nullptr;
    return rasterizer;
}

constexpr float kCharacterWidthEm = 0.55f;
constexpr float kLineHeightEm = 1.2f;

}  // namespace

void TextRasterizer::install(TextRasterizer* rasterizer) {
    installedRasterizer() = rasterizer;
}

TextRasterizer* TextRasterizer::installed() {
    return installedRasterizer();
}

size_t TextRasterizer::countCharacters(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;  // continuation bytes do not start a character
    return n;
}

Size TextRasterizer::estimateSize(const TextRequest& request) {
    float charWidth = kCharacterWidthEm * request.fontSize;
    float maxWidth = request.box.width;
    size_t lines = 0;
    float widest = 0;
    size_t start = 0;
    const std::string& text = request.text;
    // The <= gives an empty text, or one ending in '\n', a last empty line that counts towards the
    // height.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        float width = countCharacters(line) * charWidth;
        if (maxWidth > 0 && width > maxWidth) {
            // Wrap word by word; a word longer than the box takes its own lines.
            float current = 0;
            size_t lineCount = 1;
            size_t pos = 0;
            while (pos < line.size()) {
                size_t space = line.find(' ', pos);
                if (space == std::string::npos) space = line.size();
                float word = countCharacters(line.substr(pos, space - pos)) * charWidth;
                // At font size 20 a character is 11 wide. In a box of 60, "hello world" needs 55 +
                // 11 + 55 = 121, so "world" opens a second line.
                float needed = current > 0 ? current + charWidth + word : word;
                if (needed > maxWidth && current > 0) {
                    ++lineCount;
                    current = word;
                } else {
                    current = needed;
                }
                // A word of 12 characters there is 132 wide and shrinks to 72, then 12: two extra
                // lines, with the remaining 12 starting the line that the next word may join.
                while (current > maxWidth && word > maxWidth) {
                    ++lineCount;
                    current -= maxWidth;
                    word -= maxWidth;
                }
                pos = space + 1;
            }
            lines += lineCount;
            widest = maxWidth;
        } else {
            lines += 1;
            widest = std::max(widest, width);
        }
        start = end + 1;
    }
    float height = std::ceil(lines * kLineHeightEm * request.fontSize);
    // A side set in the box is returned as it is, even when the lines need more height.
    return {request.box.width > 0 ? request.box.width : std::ceil(widest),
            request.box.height > 0 ? request.box.height : height};
}

}  // namespace engine
