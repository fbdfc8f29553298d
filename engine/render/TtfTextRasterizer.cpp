/*
 * Lays out text in TrueType fonts and draws it as white RGBA pixels whose alpha holds the glyph
 * shapes. A request passes through fontFor(), which caches open fonts, then substituteMissing(),
 * splitParagraphs() and wrap(), which yield the lines; rasterize() measures these, sizes the
 * picture, and draws and aligns them one by one. layoutLines() runs the same steps without
 * drawing, so its lines are the ones rasterize() draws. The open fonts belong to this object and
 * are closed before SDL_ttf is shut down.
 */
#include "engine/render/TtfTextRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Decodes one UTF-8 code point at `i` and moves past it; malformed bytes read as U+FFFD.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    // The lead byte's high bits tell how many bytes follow: 0xE3 shifted right by 4 is 0xE, so two
    // follow. A stray continuation byte such as 0x80 matches no pattern and gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // Also catches a sequence cut off by the end of the string. Only one byte is skipped, so
    // decoding resumes at the very next byte and a caller's loop still moves forward.
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return 0xFFFD;
    }
    // The mask strips the length bits from the lead byte. For E3 80 82 this leaves 3, and the loop
    // then makes it 0xC0 and finally 0x3002.
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The plain form of a full-width or ideographic character, or 0 when it has none.
uint32_t plainForm(uint32_t cp) {
    // Full-width A, 0xFF21, becomes 0x41.
    if (cp >= 0xFF01 && cp <= 0xFF5E) return cp - 0xFEE0;  // full-width ASCII
    if (cp == 0x3000) return ' ';                          // ideographic space
    if (cp == 0x3001) return ',';
    if (cp == 0x3002) return '.';
    return 0;
}

std::vector<std::string> splitParagraphs(const std::string& text) {
    // Starts with one paragraph, so empty text still gives one empty line; a newline at the end
    // adds another. Carriage returns are dropped, which makes CRLF text split like LF text.
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == '\n')
            out.emplace_back();
        else if (c != '\r')
            out.back() += c;
    }
    return out;
}

}  // namespace

TtfTextRasterizer::TtfTextRasterizer() {
    ready_ = TTF_Init() == 0;
    if (!ready_) log("TtfTextRasterizer::TtfTextRasterizer no TrueType support: %s", TTF_GetError());
    fonts_.load();
}

TtfTextRasterizer::~TtfTextRasterizer() {
    // Fonts must be closed while SDL_ttf is still initialised, so this comes before TTF_Quit.
    for (auto& [key, font] : open_) TTF_CloseFont(font);
    if (ready_) TTF_Quit();
}

_TTF_Font* TtfTextRasterizer::fontFor(const std::string& fontName, float size) {
    if (!ready_) return nullptr;
    // Sizes are rounded to whole points, at least 1, so 17.6 and 18.2 share the font opened at 18.
    int points = std::max(1, static_cast<int>(std::lround(size)));
    auto key = std::make_pair(fontName, points);
    auto it = open_.find(key);
    if (it != open_.end()) return it->second;
    std::string path = fonts_.pathFor(fontName);
    if (path.empty()) return nullptr;
    TTF_Font* font = TTF_OpenFont(path.c_str(), points);
    if (!font) {
        log("TtfTextRasterizer::rasterize cannot open %s: %s", path.c_str(), TTF_GetError());
        return nullptr;
    }
    // Only successful opens are cached; after a failure the next request tries again. The cache
    // owns the font, and callers must not close it.
    open_.emplace(key, font);
    return font;
}

std::string TtfTextRasterizer::substituteMissing(TTF_Font* font, const std::string& text) const {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = nextCodePoint(text, i);
        // Control characters are left alone, so newlines survive for splitParagraphs(). A missing
        // character without a plain form also stays as it is.
        if (cp >= 0x20 && !TTF_GlyphIsProvided32(font, cp))
            if (uint32_t plain = plainForm(cp)) cp = plain;
        appendUtf8(out, cp);
    }
    return out;
}

// Empty text and text SDL_ttf cannot measure both count as 0 wide, so wrap() treats them as
// fitting.
int TtfTextRasterizer::widthOf(TTF_Font* font, const std::string& text) const {
    int w = 0, h = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Fills lines greedily. With characters 10 wide and a limit of 50, "ab cde fg" gives "ab", "cde"
// and "fg", since adding either next word with its blank would need 60. A limit of 0 or less means
// no wrapping.
std::vector<std::string> TtfTextRasterizer::wrap(TTF_Font* font, const std::string& paragraph, int maxWidth) const {
    if (maxWidth <= 0 || widthOf(font, paragraph) <= maxWidth) return {paragraph};
    std::vector<std::string> lines;
    std::string line;
    auto flush = [&] {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        line.clear();
    };
    size_t i = 0;
    while (i < paragraph.size()) {
        // The next word with the blanks before it.
        size_t start = i;
        while (i < paragraph.size() && paragraph[i] == ' ') ++i;
        while (i < paragraph.size() && paragraph[i] != ' ') ++i;
        std::string word = paragraph.substr(start, i - start);
        // The joined text is measured, not the sum of its parts, because kerning can change the
        // width where they meet.
        if (widthOf(font, line + word) <= maxWidth) {
            line += word;
            continue;
        }
        if (!line.empty()) {
            flush();
            // Blanks at a break would indent the new line, so they go. A word of blanks only
            // becomes empty here.
            word.erase(0, word.find_first_not_of(' '));
            if (widthOf(font, word) <= maxWidth) {
                line = word;
                continue;
            }
        }
        // A word wider than the box: break it between characters.
        for (size_t k = 0; k < word.size();) {
            size_t before = k;
            nextCodePoint(word, k);
            std::string piece = word.substr(before, k - before);
            // A break needs a non-empty line, so a character wider than the box still gets a line
            // of its own and the loop goes on.
            if (!line.empty() && widthOf(font, line + piece) > maxWidth) flush();
            line += piece;
        }
    }
    // Text made only of blanks can leave the line empty; the second test still returns one line
    // for it.
    if (!line.empty() || lines.empty()) flush();
    return lines;
}

std::vector<std::string> TtfTextRasterizer::layoutLines(const TextRequest& request) {
    TTF_Font* font = fontFor(request.fontName, request.fontSize);
    if (!font) return {};
    std::vector<std::string> lines;
    // Rounded down while rasterize() rounds the picture up: a box 100.4 wide wraps at 100 and is
    // drawn 101 wide, so wrapped lines are not measured against more room than there is.
    int maxWidth = static_cast<int>(std::floor(request.box.width));
    for (const std::string& paragraph : splitParagraphs(substituteMissing(font, request.text)))
        for (std::string& line : wrap(font, paragraph, maxWidth)) lines.push_back(std::move(line));
    return lines;
}

bool TtfTextRasterizer::rasterize(const TextRequest& request, TextImage& image) {
    TTF_Font* font = fontFor(request.fontName, request.fontSize);
    if (!font) {
        log("TtfTextRasterizer::rasterize no font for %s", request.fontName.c_str());
        return false;
    }
    std::vector<std::string> lines = layoutLines(request);
    int lineSkip = TTF_FontLineSkip(font);
    int textWidth = 0;
    for (const std::string& line : lines) textWidth = std::max(textWidth, widthOf(font, line));
    int textHeight = lineSkip * static_cast<int>(lines.size());

    // A box side of 0 or less means that side follows the text.
    image.width = request.box.width > 0 ? static_cast<int>(std::ceil(request.box.width)) : textWidth;
    image.height = request.box.height > 0 ? static_cast<int>(std::ceil(request.box.height)) : textHeight;
    // Larger than any texture a GPU takes: a wrong box, not a label.
    constexpr int kMaxSide = 8192;
    if (image.width > kMaxSide || image.height > kMaxSide) {
        log("TtfTextRasterizer::rasterize %d x %d is too large a picture for text", image.width, image.height);
        image = {};
        return false;
    }
    image.rgba.assign(static_cast<size_t>(std::max(0, image.width)) * std::max(0, image.height) * 4, 0);
    // Clear pixels are white too, so smoothing between a glyph's edge and its surroundings fades
    // alpha without darkening the colour.
    for (size_t p = 0; p < image.rgba.size(); p += 4) image.rgba[p] = image.rgba[p + 1] = image.rgba[p + 2] = 255;
    // An empty picture counts as success, with no pixels.
    if (image.width <= 0 || image.height <= 0) return true;

    int top = 0;
    if (request.vAlign == TextVAlignment::Center)
        top = (image.height - textHeight) / 2;
    else if (request.vAlign == TextVAlignment::Bottom)
        top = image.height - textHeight;

    for (size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].empty()) continue;
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, lines[n].c_str(), SDL_Color{255, 255, 255, 255});
        if (!rendered) {
            log("TtfTextRasterizer::rasterize cannot draw a line: %s", TTF_GetError());
            return false;
        }
        SDL_Surface* line = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(rendered);
        if (!line) return false;
        int left = 0;
        if (request.hAlign == TextHAlignment::Center)
            left = (image.width - line->w) / 2;
        else if (request.hAlign == TextHAlignment::Right)
            left = image.width - line->w;
        // Empty lines are skipped when drawing but still count in n, so they keep their height.
        int y0 = top + lineSkip * static_cast<int>(n);
        SDL_LockSurface(line);
        for (int y = 0; y < line->h; ++y) {
            int ty = y0 + y;
            // Rows and columns outside the picture are dropped here and below; this keeps the
            // alpha writes inside the buffer when text overflows its box.
            if (ty < 0 || ty >= image.height) continue;
            const uint8_t* src = static_cast<const uint8_t*>(line->pixels) + static_cast<size_t>(y) * line->pitch;
            for (int x = 0; x < line->w; ++x) {
                int tx = left + x;
                if (tx < 0 || tx >= image.width) continue;
                uint8_t& alpha = image.rgba[(static_cast<size_t>(ty) * image.width + tx) * 4 + 3];
                // The larger alpha wins, so where two lines overlap, the clear part of the later
                // one does not erase the glyphs of the earlier.
                alpha = std::max(alpha, src[x * 4 + 3]);
            }
        }
        SDL_UnlockSurface(line);
        SDL_FreeSurface(line);
    }
    return true;
}

}  // namespace engine
