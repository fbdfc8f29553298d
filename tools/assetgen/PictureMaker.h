#pragma once
// Turns a picture entry into pixels: fills its template (sizes, words, motifs, and
// the fragments drawn from data: glyph rows, wheel sectors, payline shapes, map
// pieces) and renders it.
//
// Parameters every entry may use: W and H (pixels), MOTIF / MOTIF2 (placed through
// BODY / BODY2), WORD (its font size FS fitted to the picture unless given), and
// gen=glyphs|wheel|line|patch for the data-drawn pictures.
#include <memory>
#include <string>
#include <vector>

#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/Raster.h"
#include "tools/assetgen/TemplateLibrary.h"

namespace assetgen {

// A payline: the row (0 top, 2 bottom) on each of the five reels, and its colour.
struct PaylineShape {
    int rows[5] = {1, 1, 1, 1, 1};
    int red = 255, green = 255, blue = 255;
};

class PictureMaker {
public:
    PictureMaker(const TemplateLibrary& library, std::vector<PaylineShape> paylines)
        : library_(library), paylines_(std::move(paylines)) {}

    // The picture, or nullptr with a log line.
    std::unique_ptr<Raster> make(const PictureEntry& entry) const;
    // The filled SVG text (for the contact sheet and for checks), or empty.
    std::string svgFor(const PictureEntry& entry) const;

private:
    bool addGenerated(Params& params) const;
    bool addGlyphs(Params& params) const;
    bool addWheel(Params& params) const;
    bool addLine(Params& params) const;
    bool addPatch(Params& params) const;

    const TemplateLibrary& library_;
    std::vector<PaylineShape> paylines_;
};

}  // namespace assetgen
