/*
 * Fills an SVG template from a picture's parameters and has Raster draw the result. svgFor works
 * on a copy of the entry's parameters and adds to it in a fixed order: motif bodies, word size and
 * escaping, the fragments of the generator named by `gen`, and last the template itself. The
 * generators meet only in that map: each reads its keys, stores the texts and sizes it computed,
 * and returns false after a log line when a key it needs is out of range. A failure comes back
 * from svgFor as empty text, which make turns into nullptr.
 */
#include "tools/assetgen/PictureMaker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>

#include "engine/core/Log.h"

namespace assetgen {
namespace {

// Two fixed decimals keep exponents out of the SVG, and paramNumber can read the text back.
std::string num(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Counts UTF-8 characters, so the fitted size of a word does not depend on bytes.
size_t characters(const std::string& text) {
    // Bytes of the form 10xxxxxx continue a character, so a two-byte accented letter counts once.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

std::string PictureMaker::svgFor(const PictureEntry& entry) const {
    Params params = entry.params;
    params["NAME"] = entry.name;
    // Motifs are filled first and in this order, so they see WORD unescaped and no generated keys,
    // and MOTIF2 can already use BODY.
    for (const char* key : {"MOTIF", "MOTIF2", "MOTIF3"}) {
        auto it = params.find(key);
        if (it == params.end()) continue;
        auto body = library_.motif(it->second, params);
        if (!body) return {};
        // The sixth character is the terminating zero in MOTIF, giving BODY, and the digit in
        // MOTIF2, giving BODY2.
        std::string target = std::string("BODY") + (key[5] ? std::string(1, key[5]) : "");
        params[target] = *body;
    }
    if (params.count("WORD")) {
        double w = paramNumber(params, "W", 100), h = paramNumber(params, "H", 40);
        double boxW = w * paramNumber(params, "TEXTW", 0.82);
        // With W=220 H=86 WORD=OK the box is 180.4 wide and would allow 128.86, so the height
        // limit of 43.00 wins; a nine-letter word gets 180.4 / 6.3 = 28.63. The characters are
        // counted before the escaping, which makes a single & several characters long.
        double fit = boxW / (std::max<size_t>(1, characters(params["WORD"])) * paramNumber(params, "CHARW", 0.7));
        if (!params.count("FS")) params["FS"] = num(std::min(h * paramNumber(params, "FSMAX", 0.5), fit));
        params["WORD"] = xmlEscape(params["WORD"]);
    }
    for (const char* key : {"WORD2", "WORD3"}) {
        if (params.count(key)) params[key] = xmlEscape(params[key]);
    }
    // Runs after the word is fitted, since addGlyphs puts its own FS in place of the fitted one.
    if (!addGenerated(params)) return {};
    auto svg = library_.expand(entry.templateName, params);
    if (!svg) {
        engine::log("PictureMaker::make %s: template %s cannot be filled", entry.name.c_str(),
                    entry.templateName.c_str());
        return {};
    }
    return *svg;
}

std::unique_ptr<Raster> PictureMaker::make(const PictureEntry& entry) const {
    int w = static_cast<int>(paramNumber(entry.params, "W", 0));
    int h = static_cast<int>(paramNumber(entry.params, "H", 0));
    // Checked on the entry itself: a W or H set by a generator reaches only the template, so glyph
    // rows and wheels must state their picture size too.
    if (w <= 0 || h <= 0) {
        engine::log("PictureMaker::make %s has no size W x H", entry.name.c_str());
        return nullptr;
    }
    std::string svg = svgFor(entry);
    if (svg.empty()) return nullptr;
    return Raster::fromSvg(svg, w, h, entry.name);
}

bool PictureMaker::addGenerated(Params& params) const {
    std::string gen = paramText(params, "gen");
    if (gen.empty()) return true;
    if (gen == "glyphs") return addGlyphs(params);
    if (gen == "wheel") return addWheel(params);
    if (gen == "line") return addLine(params);
    if (gen == "patch") return addPatch(params);
    engine::log("PictureMaker::addGenerated unknown generator %s", gen.c_str());
    return false;
}

// One row of glyphs from "0": the bitmap-font labels cut the sheet into cells of
// exactly GW x GH, so every character is centred in its own cell.
bool PictureMaker::addGlyphs(Params& params) const {
    std::string chars = paramText(params, "CHARS", "0123456789");
    double gw = paramNumber(params, "GW", 0), gh = paramNumber(params, "GH", 0);
    if (gw <= 0 || gh <= 0) {
        engine::log("PictureMaker::addGlyphs needs GW and GH");
        return false;
    }
    double fs = gh * paramNumber(params, "GFS", 0.86);
    std::ostringstream out;
    // One byte makes one cell, so CHARS takes single-byte characters only. With GW=20 and GH=30
    // the font size is 25.80, the second character sits at x 30.00 and the baseline at y 24.29,
    // below the middle because letters stand on it.
    for (size_t i = 0; i < chars.size(); ++i) {
        out << "<text x=\"" << num(gw * (i + 0.5)) << "\" y=\"" << num(gh * 0.5 + fs * 0.36) << "\">"
            << xmlEscape(std::string(1, chars[i])) << "</text>";
    }
    params["W"] = num(gw * chars.size());
    params["H"] = num(gh);
    params["FS"] = num(fs);
    params["GLYPHS"] = out.str();
    return true;
}

// Twelve 30-degree sectors; sector s spans [30 s, 30 s + 30] degrees counter-clockwise
// from the top, so the wheel at rest (turned 15 degrees clockwise) shows sector 0
// under the pointer and a spin that ends at 15 + 30 s shows sector s.
bool PictureMaker::addWheel(Params& params) const {
    std::vector<std::string> prizes;
    std::stringstream list(paramText(params, "PRIZES"));
    for (std::string item; std::getline(list, item, ',');) prizes.push_back(item);
    if (prizes.size() != 12) {
        engine::log("PictureMaker::addWheel needs 12 PRIZES, got %zu", prizes.size());
        return false;
    }
    double size = paramNumber(params, "W", 400);
    double c = size / 2, r = size / 2 - size * 0.035;
    auto point = [&](double clockwiseDegrees, double radius) {
        double a = clockwiseDegrees * std::numbers::pi / 180;
        return num(c + radius * std::sin(a)) + "," + num(c - radius * std::cos(a));
    };
    std::ostringstream out;
    for (int s = 0; s < 12; ++s) {
        bool gems = prizes[s].rfind("gems:", 0) == 0;
        // Without a colon find gives npos, and npos + 1 is 0, so a bare "500" is kept whole and
        // counts as coins.
        std::string amount = prizes[s].substr(prizes[s].find(':') + 1);
        // Sector 0 runs from -30 to 0 with its middle at -15, sector 1 from -60 to -30. The arc
        // below is drawn clockwise, which is why it starts at the smaller angle.
        double from = -30.0 * s - 30, to = -30.0 * s, mid = -30.0 * s - 15;
        std::string fill = gems ? "url(#gem)" : (s % 2 ? "url(#sa)" : "url(#sb)");
        out << "<path d=\"M" << num(c) << "," << num(c) << " L" << point(from, r) << " A" << num(r) << "," << num(r)
            << " 0 0 1 " << point(to, r) << " Z\" fill=\"" << fill << "\" stroke=\"#ffe79a\" stroke-width=\""
            << num(size * 0.008) << "\"/>";
        // The label is laid out straight above the centre and then turned to the middle of its
        // sector. The template has to define the url(#...) paints and the text classes used here.
        out << "<g transform=\"rotate(" << num(mid) << " " << num(c) << " " << num(c) << ")\">"
            << "<text class=\"amt\" x=\"" << num(c) << "\" y=\"" << num(c - r * 0.70) << "\">" << amount << "</text>"
            << "<text class=\"kind\" x=\"" << num(c) << "\" y=\"" << num(c - r * 0.52) << "\">"
            << (gems ? "GEMS" : "COINS") << "</text>"
            << "<circle cx=\"" << num(c) << "\" cy=\"" << num(c - r * 0.36) << "\" r=\"" << num(r * 0.065)
            << "\" fill=\"" << (gems ? "url(#jewel)" : "url(#coin)") << "\" stroke=\"#7a4a00\" stroke-width=\""
            << num(size * 0.004) << "\"/></g>";
    }
    params["H"] = num(size);
    params["SECTORS"] = out.str();
    return true;
}

// A 5 x 3 grid with the cells of the payline lit in its colour and its path drawn
// through their centres, as the pay table shows it.
bool PictureMaker::addLine(Params& params) const {
    int index = static_cast<int>(paramNumber(params, "LINE", 0));
    if (index < 1 || index > static_cast<int>(paylines_.size())) {
        engine::log("PictureMaker::addLine has no payline %d (of %zu)", index, paylines_.size());
        return false;
    }
    const PaylineShape& line = paylines_[index - 1];
    double w = paramNumber(params, "W", 230), h = paramNumber(params, "H", 140);
    // The margin is taken from the width on all four sides. At 230 x 140 it is 9.2, a cell is
    // 42.32 by 40.53, and a path on the middle row starts at 30.36,70.00.
    double pad = w * 0.04, cw = (w - 2 * pad) / 5, ch = (h - 2 * pad) / 3;
    char colour[16];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", line.red, line.green, line.blue);
    std::ostringstream cells, path;
    for (int reel = 0; reel < 5; ++reel) {
        for (int row = 0; row < 3; ++row) {
            bool lit = line.rows[reel] == row;
            cells << "<rect x=\"" << num(pad + reel * cw + cw * 0.06) << "\" y=\"" << num(pad + row * ch + ch * 0.08)
                  << "\" width=\"" << num(cw * 0.88) << "\" height=\"" << num(ch * 0.84) << "\" rx=\"" << num(ch * 0.18)
                  << "\" fill=\"" << (lit ? std::string(colour) : std::string("#2b1f55")) << "\" fill-opacity=\""
                  << (lit ? "0.95" : "1") << "\" stroke=\"" << (lit ? "#ffffff" : "#4a3c86") << "\" stroke-width=\""
                  << num(ch * 0.05) << "\"/>";
        }
        path << (reel ? " L" : "M") << num(pad + reel * cw + cw / 2) << "," << num(pad + line.rows[reel] * ch + ch / 2);
    }
    params["CELLS"] = cells.str();
    params["PATH"] = path.str();
    params["COLOR"] = colour;
    params["LW"] = num(ch * 0.16);
    return true;
}

// Piece k (1 to 9, row by row from the top left) of the 3 x 3 treasure map: each
// piece picture covers the whole board and shows only its own ninth.
bool PictureMaker::addPatch(Params& params) const {
    int piece = static_cast<int>(paramNumber(params, "PIECE", 0));
    if (piece < 1 || piece > 9) {
        engine::log("PictureMaker::addPatch needs PIECE 1..9");
        return false;
    }
    double w = paramNumber(params, "W", 180), h = paramNumber(params, "H", 180);
    double mx = w * paramNumber(params, "MAPX", 0.1), my = h * paramNumber(params, "MAPY", 0.12);
    double mw = w - 2 * mx, mh = h * paramNumber(params, "MAPH", 0.7);
    double pw = mw / 3, ph = mh / 3;
    // PIECE=5 at 180 x 180 is column 1, row 1 counted from 0: the map starts at 18, 21.6 and a
    // piece is 48 by 42, so PX is 66.00 and PY is 63.60.
    params["PX"] = num(mx + ((piece - 1) % 3) * pw);
    params["PY"] = num(my + ((piece - 1) / 3) * ph);
    params["PW"] = num(pw);
    params["PH"] = num(ph);
    params["MX"] = num(mx);
    params["MY"] = num(my);
    params["MW"] = num(mw);
    params["MH"] = num(mh);
    return true;
}

}  // namespace assetgen
